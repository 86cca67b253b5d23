/*
 * Turns a missing element into an exception, and a caught exception into a message.
 */
#include "flow/savetext.h"

#include <exception>

#include "platform/win32/errors.h"
#include "platform/win32/files.h"

tnode* NeedChild(const tnode* node, const char* name, int32_t index) {
  tnode* child = node->FindChild(name, index);
  if (!child) throw EMissingElement{};
  return child;
}

std::string SaveFailureText(const std::string& file) {
  try {
    // Rethrows the exception being handled to learn its type; with none active, this calls
    // std::terminate.
    throw;
  } catch (const EInOutError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return "Cannot save " + ResolvePath(file) + ": " + e.what();
  } catch (...) {
    return "Cannot save " + ResolvePath(file) + ": an unknown error";
  }
}
