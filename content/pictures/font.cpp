#include "font.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"

namespace content {

const glyphbox FontGlyphBoxes[91] = {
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

// One face at one size: DejaVu Sans Bold, 19.5 pixels tall, drawn a little narrower so the
// letters fit the boxes. The tallest glyph's top sits on the boxes' top line; all glyphs share
// one baseline, so a text reads straight although the game places every glyph by its top.
static constexpr double kFontHeight = 19.5, kFontWidth = 15.0;

static void LifeIcon(cairo_t* cr, const glyphbox& b) {
  // A heart filling the box, with a one-pixel soft edge from the antialiasing.
  double cx = b.Left + b.Width / 2.0, top = b.Top + 2.0, w = b.Width - 2.0, h = b.Height - 3.0;
  cairo_move_to(cr, cx, top + h);
  cairo_curve_to(cr, cx - w * 0.15, top + h * 0.78, cx - w * 0.5, top + h * 0.55, cx - w * 0.5,
                 top + h * 0.28);
  cairo_curve_to(cr, cx - w * 0.5, top - h * 0.05, cx - w * 0.08, top - h * 0.08, cx,
                 top + h * 0.2);
  cairo_curve_to(cr, cx + w * 0.08, top - h * 0.08, cx + w * 0.5, top - h * 0.05, cx + w * 0.5,
                 top + h * 0.28);
  cairo_curve_to(cr, cx + w * 0.5, top + h * 0.55, cx + w * 0.15, top + h * 0.78, cx, top + h);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_fill(cr);
}

void WriteFontPicture(const std::string& path) {
  canvas cv(FontPictureWidth, FontPictureHeight);
  cairo_t* cr = cv.Cr;
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  SelectFont(cr, "DejaVu Sans", true, kFontHeight);
  cairo_matrix_t fm;
  cairo_matrix_init_scale(&fm, kFontWidth, kFontHeight);
  cairo_set_font_matrix(cr, &fm);
  // The top of the tallest glyph decides the baseline.
  double top = 0;
  for (int c = 33; c <= 122; ++c) {
    char s[2] = {char(c), 0};
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    if (c != '^' && c != '`' && FontGlyphBoxes[c - 32].Width > 1) top = std::min(top, e.y_bearing);
  }
  double baseline = -top;
  for (int c = 33; c <= 122; ++c) {
    const glyphbox& b = FontGlyphBoxes[c - 32];
    if (b.Width <= 1) continue;  // "$", "&" and "@" have no room for a glyph
    cairo_save(cr);
    cairo_rectangle(cr, b.Left, b.Top, b.Width, b.Height);
    cairo_clip(cr);
    if (c == '^') {
      LifeIcon(cr, b);
    } else {
      char s[2] = {char(c), 0};
      cairo_text_extents_t e;
      cairo_text_extents(cr, s, &e);
      // Centre the ink in the box; a glyph wider than its box is drawn narrower to fit.
      double squeeze = e.width > b.Width - 0.5 ? (b.Width - 0.5) / e.width : 1.0;
      double inkLeft = b.Left + (b.Width - e.width * squeeze) / 2;
      // The grave accent reaches a little higher than the rest; it moves down to the line.
      double drop = std::max(0.0, -(baseline + e.y_bearing));
      cairo_translate(cr, inkLeft, b.Top + baseline + drop);
      cairo_scale(cr, squeeze, 1);
      cairo_move_to(cr, -e.x_bearing, 0);
      cairo_set_source_rgba(cr, 1, 1, 1, 1);
      cairo_show_text(cr, s);
    }
    cairo_restore(cr);
  }
  rgbaimage img = ToRgba(cv.Surface);
  // White everywhere, so filtering at the soft edges never pulls in a dark fringe.
  for (size_t i = 0; i < img.Pixels.size(); i += 4)
    img.Pixels[i] = img.Pixels[i + 1] = img.Pixels[i + 2] = 255;
  WritePng(img, path);
}

}  // namespace content
