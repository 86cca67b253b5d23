// LoadScrambled on any file content: a tree or nil, never a crash or a leak;
// a document past the parser's limits is a file that cannot be read.
#include <cstdint>
#include <cstdlib>

#include "engine/xmlparser.h"
#include "fuzztemp.h"
#include "platform/win32/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = FuzzFile("loadscrambled.dat", data, size);
  try {
    tnode::FreeTree(LoadScrambled(path, PlayerFileCap));
  } catch (const EInOutError& e) {
    // Only a document past the parser's limits is refused, and the refusal names the file.
    if (std::string(e.what()).find(path) == std::string::npos) abort();
  }
  return 0;
}
