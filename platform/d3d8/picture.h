#pragma once
// Decoding of the picture files textures are made from.
#include <cstddef>
#include <vector>

// Decodes a PNG or JPEG held in memory into RGBA bytes, top row first. False (and nothing
// stored) for anything else, a damaged file, or a picture wider or higher than maxSide.
bool DecodePicture(const unsigned char* data, size_t size, int maxSide, int* width, int* height,
                   std::vector<unsigned char>* rgba);
