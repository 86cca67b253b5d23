// The picture decoder textures are made from, on arbitrary bytes: libpng for what starts with
// the PNG signature, libjpeg for everything else (the seeds hold both kinds).
#include "platform/d3d8/picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  if (DecodePicture(data, size, 2048, &w, &h, &rgba) &&
      rgba.size() != static_cast<size_t>(w) * h * 4)
    __builtin_trap();
  return 0;
}
