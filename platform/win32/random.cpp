/*
 * Steps one 32-bit seed for whole and floating draws alike, so mixing them changes what follows; a
 * replaced source serves Random alone.
 */
#include "platform/win32/random.h"

#include "platform/win32/clock.h"

uint32_t RandSeed = 0;

namespace {
std::function<int32_t(int32_t)> g_source;

uint32_t Next() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed;
}
}  // namespace

void Randomize() {
  int64_t c = 0;
  QueryPerformanceCounter(&c);
  RandSeed = uint32_t(c) ^ uint32_t(uint64_t(c) >> 32);
}

int32_t Random(int32_t n) {
  if (g_source) return g_source(n);
  uint32_t r = Next();
  // Tested after the draw, so n <= 0 still advances the seed.
  if (n <= 0) return 0;
  // The high half of the 64-bit product scales the draw: n = 6 and r = 0x80000000 give 3.
  return int32_t((uint64_t(r) * uint32_t(n)) >> 32);
}

double RandomFloat() { return Next() / 4294967296.0; }

void SetRandomSource(std::function<int32_t(int32_t)> source) { g_source = std::move(source); }
