#pragma once
// The bitmap font picture gfx/testfont.png: 91 glyphs for the characters 32 to 122, white on
// transparent, each in the box the game cuts for it.
#include <string>
#include <vector>

#include "canvas.h"
#include "engine/text.h"

namespace content {

// The boxes are the engine's own FontGlyphs, the table the game cuts the glyphs by.

constexpr int FontPictureWidth = 256, FontPictureHeight = 128;

// The font picture, drawn (the screens' checks draw their texts with it).
rgbaimage DrawFontPicture();
// Draws the font, checks it (below) and writes it; a failed check throws and writes nothing.
void WriteFontPicture(const std::string& path);

// The glyph pairs a reader must tell apart at size 1.0 on a 1024 x 768 screen (the 3-pixel boxes
// of I, l and ! are 2 pixels wide there, the 5-pixel box of 1 is 3).
struct glyphpair {
  char A, B;
};
extern const std::vector<glyphpair> LookAlikes;
// How many pixels two look-alikes must differ in on that screen (see GlyphDifference).
constexpr int LookAlikeThreshold = 4;
// How much narrower the body of 0 is than the round O on that screen, in pixels (see BodyWidth),
// so that a zero among letters reads as a digit.
constexpr double NarrowerZero = 2.0;

// What the player sees of glyph c: its box of the font picture drawn as the game draws a glyph
// at size 1.0 on a 1024 x 768 screen (scaled by 0.64 with linear filtering), as coverage 0..1
// per screen pixel, row by row.
struct seenglyph {
  int Width = 0, Height = 0;
  std::vector<double> Ink;
};
seenglyph SeenGlyph(const rgbaimage& font, char c);
// How many screen pixels tell two seen glyphs apart: a pixel shows ink when the glyph covers at
// least half of it, and the count is the smallest over every sideways shift (the tops stay
// level, as the game draws them).
int GlyphDifference(const rgbaimage& font, char a, char b);
// How wide a seen glyph looks: the sum over its columns of the column's greatest coverage, so a
// column the glyph only grazes counts in part.
double BodyWidth(const seenglyph& g);

// The font picture's checks; each returns the faults it found, empty when the font is sound.
// Every glyph, drawn alone without the box's clip, has all its ink inside its box.
std::vector<std::string> GlyphsOutsideTheirBoxes();
// Every look-alike pair differs by at least LookAlikeThreshold, and 0 is at least NarrowerZero
// narrower than O.
std::vector<std::string> LookAlikesTooClose(const rgbaimage& font);

}  // namespace content
