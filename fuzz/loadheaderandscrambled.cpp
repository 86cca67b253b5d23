// LoadHeaderAndScrambled on any file content: a tree or nil, never a crash or a leak.
#include <cstdint>

#include "engine/xmlparser.h"
#include "fuzztemp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = FuzzFile("loadheaderandscrambled.dat", data, size);
  tnode::FreeTree(LoadHeaderAndScrambled(path));
  return 0;
}
