#include "font.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"

namespace content {


// One face at one size: DejaVu Sans Bold, 19.5 pixels tall, drawn a little narrower so the
// letters fit the boxes. The tallest glyph's top sits on the boxes' top line; all glyphs share
// one baseline, so a text reads straight although the game places every glyph by its top.
static constexpr double kFontHeight = 19.5, kFontWidth = 15.0;

static void LifeIcon(cairo_t* cr, const tglyphrect& b) {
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
    if (c != '^' && c != '`' && FontGlyphs[c - 32].Width > 1) top = std::min(top, e.y_bearing);
  }
  double baseline = -top;
  for (int c = 33; c <= 122; ++c) {
    const tglyphrect& b = FontGlyphs[c - 32];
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
