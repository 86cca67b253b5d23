/*
 * Draws strings as rows of scaled sprites and converts layout units to pixels. BuildFont appends
 * the glyphs to a sprite list and records where they begin; from then on a character is found by
 * adding its distance from the space to that base. FontSprites must be the list BuildFont filled,
 * because the indices mean nothing in another one. The public drawing functions all end in
 * DrawLine, which moves a pen along the line and differs between them only in the spacing it is
 * given.
 */
#include "engine/text.h"

#include <cmath>

#include "engine/wrapint.h"
#include "platform/win32/clock.h"

float LayoutScaleX = 1.0f;
float LayoutScaleY = 1.0f;
int32_t FontBase = 0;
td2dsprites* FontSprites = nullptr;

// Position is meaning here: entry c - 32 belongs to character c, so 'A' (65) is entry 33, {14, 20,
// 12, 16}. An entry inserted or removed shifts every later character.
const tglyphrect FontGlyphs[91] = {
    {1, 1, 5, 6},      {7, 1, 3, 16},     {11, 1, 7, 5},     {19, 1, 12, 16},   {32, 1, 1, 6},
    {34, 1, 14, 16},   {49, 1, 1, 6},     {51, 1, 3, 5},     {55, 1, 5, 18},    {61, 1, 5, 18},
    {67, 1, 9, 14},    {77, 1, 9, 14},    {87, 1, 3, 18},    {91, 1, 5, 11},    {97, 1, 3, 16},
    {101, 1, 6, 16},   {108, 1, 11, 16},  {120, 1, 5, 16},   {126, 1, 11, 16},  {138, 1, 11, 16},
    {150, 1, 11, 16},  {162, 1, 11, 16},  {174, 1, 11, 16},  {186, 1, 10, 16},  {197, 1, 11, 16},
    {209, 1, 11, 16},  {221, 1, 3, 16},   {225, 1, 3, 18},   {229, 1, 5, 15},   {235, 1, 5, 13},
    {241, 1, 5, 15},   {1, 20, 10, 16},   {12, 20, 1, 7},    {14, 20, 12, 16},  {27, 20, 12, 16},
    {40, 20, 12, 16},  {53, 20, 12, 16},  {66, 20, 12, 16},  {79, 20, 12, 16},  {92, 20, 12, 16},
    {105, 20, 12, 16}, {118, 20, 3, 16},  {122, 20, 11, 16}, {134, 20, 12, 16}, {147, 20, 11, 16},
    {159, 20, 15, 16}, {175, 20, 12, 16}, {188, 20, 12, 16}, {201, 20, 12, 16}, {214, 20, 12, 16},
    {227, 20, 12, 16}, {240, 20, 12, 16}, {1, 37, 11, 16},   {13, 37, 12, 16},  {26, 37, 12, 16},
    {39, 37, 15, 16},  {55, 37, 12, 16},  {68, 37, 12, 16},  {81, 37, 12, 16},  {94, 37, 5, 18},
    {100, 37, 6, 16},  {107, 37, 5, 18},  {113, 37, 17, 16}, {131, 37, 12, 16}, {144, 37, 3, 5},
    {148, 37, 12, 16}, {161, 37, 12, 16}, {174, 37, 12, 16}, {187, 37, 12, 16}, {200, 37, 12, 16},
    {213, 37, 8, 20},  {222, 37, 12, 20}, {235, 37, 12, 16}, {248, 37, 3, 16},  {1, 58, 7, 20},
    {9, 58, 12, 16},   {22, 58, 3, 16},   {26, 58, 15, 16},  {42, 58, 12, 16},  {55, 58, 12, 16},
    {68, 58, 12, 20},  {81, 58, 12, 20},  {94, 58, 6, 16},   {101, 58, 12, 16}, {114, 58, 7, 16},
    {122, 58, 12, 16}, {135, 58, 12, 16}, {148, 58, 15, 16}, {164, 58, 12, 16}, {177, 58, 12, 20},
    {190, 58, 12, 16},
};

namespace {

// The integer nearest to v, an exact half going to the even one.
int32_t Nearest(double v) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(v);
  // Written as negated comparisons so that a NaN fails the first one and returns INT32_MIN;
  // casting a NaN or an out-of-range double to int32_t would be undefined.
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (!(r < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// A glyph sprite's width, 0 for an index the sprite list does not hold.
int32_t GlyphWidth(int32_t index) {
  if (!FontSprites || index < 0 || index >= static_cast<int32_t>(FontSprites->Items.size()))
    return 0;
  return FontSprites->Items[static_cast<size_t>(index)]->Width;
}

void DrawLine(int32_t x, int32_t y, const std::string& text, int32_t alpha, uint32_t colour,
              int32_t base, bool cursor, float size, int32_t spacing) {
  // The axes scale separately: at size 1.0 a 1024 x 768 display gives 0.64 on both, while a
  // display of another shape stretches the glyphs.
  const float sx = static_cast<float>(ScreenWidth / 1600.0 * size);
  const float sy = static_cast<float>(ScreenHeight / 1200.0 * size);
  bool mark = false;
  if (cursor) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    mark = now.wMilliseconds < 500;
  }
  int32_t advance = 0;
  // Glyphs only move right while the scale is not negative, so one that starts at the screen's
  // right edge or beyond, and every one after it, could not be seen: a line far longer than the
  // screen costs no more than one that fills it.
  auto glyph = [&](unsigned char c) {
    // Returning true means carry on with the next character, false means the rest of the line is
    // out of sight.
    if (c < 32 || c > 122) return true;
    // The sum is taken in 64 bits so that a large x cannot wrap negative and pass as visible. With
    // a negative scale the pen may move left, so the line is not cut short.
    if (sx >= 0 && int64_t{x} + advance >= ScreenWidth) return false;
    const int32_t index = WrapAdd(base, c - 32);
    if (c != 32 && FontSprites)
      FontSprites->DrawScaled(index, alpha, static_cast<float>(WrapAdd(x, advance)),
                              static_cast<float>(y), colour, sx, sy);
    // Each advance is rounded by itself, which keeps the pen on whole pixels: a 12-pixel glyph at
    // scale 0.64 is 7.68, rounded to 8, plus spacing 1 moves the pen by 9.
    advance =
        WrapAdd(advance, WrapAdd(Nearest(GlyphWidth(index) * static_cast<double>(sx)), spacing));
    return true;
  };
  for (unsigned char c : text)
    if (!glyph(c)) return;
  // Reached only when no glyph of the text hit the right edge; the mark then passes the same edge
  // test.
  if (mark) glyph('*');
}

}  // namespace

void BuildFont(td2dsprites& sprites) {
  for (int i = 0; i < 91; ++i) {
    const tglyphrect& g = FontGlyphs[i];
    const int32_t index = sprites.AddSprite(FontPicture, g.Left, g.Top, g.Width, g.Height, false);
    // Only the first index is kept, so the 91 sprites must be added in one unbroken run.
    if (i == 0) FontBase = index;
  }
}

// At a scale of 0.64, 885 becomes 566.4 and so 566.
int32_t ScaleX(int32_t a) { return Nearest(a * static_cast<double>(LayoutScaleX)); }

int32_t ScaleY(int32_t a) { return Nearest(a * static_cast<double>(LayoutScaleY)); }

// Works from ScreenHeight itself, not LayoutScaleY: 530 on a 768-row display is 407040 / 600 =
// 678.4, so row 678.
int32_t ScaleY600(int32_t a) { return Nearest(WrapMul(a, ScreenHeight) / 600.0); }

void DrawText(int32_t x, int32_t y, const std::string& text, int32_t alpha, uint32_t colour,
              int32_t base, bool cursor, float size) {
  DrawLine(x, y, text, alpha, colour, base, cursor, size, 1);
}

void DrawTextSpaced(int32_t x, int32_t y, const std::string& text, int32_t alpha, uint32_t colour,
                    int32_t base, bool cursor, float size) {
  DrawLine(x, y, text, alpha, colour, base, cursor, size, 3);
}

// Skips the same characters as DrawLine and adds the spacing of 3 that DrawTextSpaced passes.
// DrawText uses 1, so its lines come out 2 pixels narrower per counted character.
int32_t TextWidth(const std::string& text, int32_t base, float size) {
  int32_t width = 0;
  for (unsigned char c : text) {
    if (c < 32 || c > 122) continue;
    const int32_t w = GlyphWidth(WrapAdd(base, c - 32));
    width =
        WrapAdd(width, WrapAdd(Nearest(w * static_cast<double>(ScreenWidth) / 1600.0 * size), 3));
  }
  return width;
}

void DrawOutlinedText(int32_t x, int32_t y, const std::string& text, int32_t alpha, uint32_t colour,
                      int32_t base, bool cursor, float size, uint32_t outlineColour) {
  static const int32_t offsets[8][2] = {{-1, -1}, {-1, 1}, {1, 1},  {1, -1},
                                        {-1, 0},  {1, 0},  {0, -1}, {0, 1}};
  for (const auto& o : offsets)
    DrawTextSpaced(WrapAdd(x, o[0]), WrapAdd(y, o[1]), text, alpha, outlineColour, base, cursor,
                   size);
  // Must come last, or the outline passes would cover the text.
  DrawTextSpaced(x, y, text, alpha, colour, base, cursor, size);
}

void DrawTitle(const std::string& text) {
  DrawOutlinedText(ScaleX(0), ScaleY(100), text, 255, 0xB04000, FontBase, false, 2.0f, 0x000000);
}
