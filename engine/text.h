#pragma once
// Bitmap-font text and the screen layout: every screen is laid out in a virtual 1600 x 1200
// space scaled to the display on each axis, and every text is drawn with one 91-glyph font
// (characters 32 to 122) whose glyphs are consecutive sprites of one sprite list.
#include <cstdint>
#include <string>

#include "engine/object3d.h"
#include "engine/settings.h"  // ScreenWidth, ScreenHeight: the display mode in use

// ScreenWidth / 1600 and ScreenHeight / 1200, set once by the game flow at its start (1.0
// until then).
extern float LayoutScaleX, LayoutScaleY;
// Sprite index of the glyph of character 32 (space); character c is FontBase + c - 32.
extern int32_t FontBase;
// The sprite list the glyphs are drawn from and measured in (the game form's list); the game
// flow sets it when it makes that list. Text draws nothing and measures glyphs as 0 wide while
// it is nil.
extern td2dsprites* FontSprites;

// One glyph's rectangle in the font picture, in pixels.
struct tglyphrect {
  int32_t Left, Top, Width, Height;
};
// The glyphs of characters 32 to 122 in "gfx\testfont.png", in code order.
extern const tglyphrect FontGlyphs[91];
constexpr const char* FontPicture = "gfx\\testfont.png";

// Adds the 91 glyph sprites of FontGlyphs to sprites in code order (consecutive indices, one
// shared texture) and sets FontBase to the first one's index.
void BuildFont(td2dsprites& sprites);

// Layout units to pixels: nearest(a x LayoutScaleX) and nearest(a x LayoutScaleY), halves to even.
int32_t ScaleX(int32_t a);
int32_t ScaleY(int32_t a);
// Rows in a virtual height of 600: nearest((a x ScreenHeight) / 600), the product in 32 bits.
int32_t ScaleY600(int32_t a);

// Draws text with its top-left corner at pixel (x, y), each glyph tinted by colour 0xRRGGBB and
// faded by alpha 0..255, 1 pixel between glyphs. size 1.0 keeps the glyphs' pixel size on a
// 1600 x 1200 display. Characters outside 32..122 take no room; a space advances without
// drawing; with cursor a "*" follows during the first half of every second. Drawing stops at
// the first glyph that would start at or past the screen's right edge (ScreenWidth), where
// nothing of it could be seen. base is the sprite index of the space glyph (callers pass
// FontBase).
void DrawText(int32_t x, int32_t y, const std::string& text, int32_t alpha, uint32_t colour,
              int32_t base, bool cursor, float size);
// The same with 3 pixels between glyphs.
void DrawTextSpaced(int32_t x, int32_t y, const std::string& text, int32_t alpha, uint32_t colour,
                    int32_t base, bool cursor, float size);
// The width in pixels DrawTextSpaced covers for text, the last glyph's 3 pixels included and
// the cursor never counted.
int32_t TextWidth(const std::string& text, int32_t base, float size);
// DrawTextSpaced with a one-pixel outline: eight passes in the outline colour around (x, y),
// then the text itself in colour on top.
void DrawOutlinedText(int32_t x, int32_t y, const std::string& text, int32_t alpha, uint32_t colour,
                      int32_t base, bool cursor, float size, uint32_t outlineColour);
// A screen title: outlined text at (ScaleX(0), ScaleY(100)), colour 0xB04000, size 2.0, black
// outline.
void DrawTitle(const std::string& text);
