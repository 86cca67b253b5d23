#pragma once
// Pascal's 32-bit integers wrap on overflow; C++ signed overflow is undefined. Every change
// the game makes to a 32-bit value from a file (score, lives, money, energy) goes through these.
#include <cstdint>

constexpr int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
constexpr int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
constexpr int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
constexpr int32_t WrapNeg(int32_t a) { return int32_t(0u - uint32_t(a)); }
// The low 32 bits of a 64-bit value, as an integer read from a file keeps them.
constexpr int32_t Low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// A 16-bit counter's wrap.
constexpr int16_t Wrap16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }
