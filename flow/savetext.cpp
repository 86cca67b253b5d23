/*
 * Turns FindChild's null into an exception, so readers need no check.
 */
#include "flow/savetext.h"

tnode* NeedChild(const tnode* node, const char* name, int32_t index) {
  tnode* child = node->FindChild(name, index);
  if (!child) throw EMissingElement{};
  return child;
}
