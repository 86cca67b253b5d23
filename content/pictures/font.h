#pragma once
// The bitmap font picture gfx/testfont.png: 91 glyphs for the characters 32 to 122, white on
// transparent, each in the box the game cuts for it.
#include <string>

namespace content {

struct glyphbox {
  int Left, Top, Width, Height;
};
// The boxes the game's font table cuts, one per character from 32 to 122.
extern const glyphbox FontGlyphBoxes[91];

constexpr int FontPictureWidth = 256, FontPictureHeight = 128;

void WriteFontPicture(const std::string& path);

}  // namespace content
