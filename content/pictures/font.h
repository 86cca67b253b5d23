#pragma once
// The bitmap font picture gfx/testfont.png: 91 glyphs for the characters 32 to 122, white on
// transparent, each in the box the game cuts for it.
#include <string>

#include "engine/text.h"

namespace content {

// The boxes are the engine's own FontGlyphs, the table the game cuts the glyphs by.

constexpr int FontPictureWidth = 256, FontPictureHeight = 128;

void WriteFontPicture(const std::string& path);

}  // namespace content
