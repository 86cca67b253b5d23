#pragma once
// The one uniform generator of the whole game (the runtime library's Random), seeded once
// from the clock by Randomize. Tests seed it with RandSeed or replace its source.
#include <cstdint>
#include <functional>

// Current seed; the generator is a 32-bit linear congruential one over it.
extern uint32_t RandSeed;

// Seeds the generator from the clock.
void Randomize();
// 0 .. n-1 for n > 0; 0 for n <= 0.
int32_t Random(int32_t n);
// Uniform in [0, 1).
double RandomFloat();

// Test hook: every draw of Random(n) returns source(n) instead (empty restores the generator).
void SetRandomSource(std::function<int32_t(int32_t)> source);
