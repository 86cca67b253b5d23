#pragma once
// Test and benchmark support: makes Ogg Vorbis files from samples, so that tests and benchmarks
// build exactly the sounds they need without vorbis headers of their own.
#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes frames (interleaved float, -1..1) as one Ogg Vorbis stream at the VBR quality given
// (-0.1..1.0), with the serial number given, so the same input gives the same bytes. Empty when
// the encoder refuses the channel count, rate or quality.
std::vector<uint8_t> EncodeOggVorbis(const float* frames, size_t count, int channels, int rate,
                                     float quality, uint32_t serial = 0x54726e77);
