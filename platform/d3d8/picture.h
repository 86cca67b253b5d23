#pragma once
// Decoding of the picture files textures are made from.
#include <cstddef>
#include <vector>

// The most pixels a picture may decode to: 4096 x 4096, 64 MB as RGBA, four times the game's
// largest picture (the 2048 x 2048 texture atlas). A file claiming more is refused from its
// header, before anything is allocated for its pixels.
constexpr size_t MaxPicturePixels = size_t(4096) * 4096;

// Decodes a PNG or JPEG held in memory into RGBA bytes, top row first. False (and nothing
// stored) for anything else, a damaged file (a JPEG whose data ends or stops early included),
// a picture wider or higher than maxSide, or one of more than MaxPicturePixels pixels.
bool DecodePicture(const unsigned char* data, size_t size, int maxSide, int* width, int* height,
                   std::vector<unsigned char>* rgba);
