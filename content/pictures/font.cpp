#include "font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace content {

// One face at one size: DejaVu Sans Bold, 17.5 pixels to the em, drawn narrower (15 pixels
// across) so the letters fit the boxes. The tallest glyph's top sits on the boxes' top line and
// all glyphs share one baseline, so a text reads straight although the game places every glyph
// by its top. At this size the capitals leave room under the baseline for the tail of Q inside
// their 16-row boxes; J, whose hook reaches deepest, is drawn a little shorter from its top.
static constexpr double kFontHeight = 17.5, kFontWidth = 15.0;
// The face's J is narrow and its box wide; drawn this much wider, its hook tells it from I.
static constexpr double kWideJ = 1.3;
// Room kept free at a box's edges for the soft edge of the antialiasing.
static constexpr double kEdge = 0.25;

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

static void SelectGlyphFace(cairo_t* cr) {
  SelectFont(cr, "DejaVu Sans", true, kFontHeight);
  cairo_matrix_t fm;
  cairo_matrix_init_scale(&fm, kFontWidth, kFontHeight);
  cairo_set_font_matrix(cr, &fm);
}

// The ink of glyph c drawn at the origin, taken from its outline (the font's own extents are
// rounded and can be a fraction of a pixel short).
struct inkbox {
  double X, Y, Width, Height;
};
static inkbox Ink(cairo_t* cr, int c) {
  char s[2] = {char(c), 0};
  cairo_save(cr);
  cairo_reset_clip(cr);  // the extents are cut by a clip
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, s);
  double x0, y0, x1, y1;
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  cairo_new_path(cr);
  cairo_restore(cr);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The baseline's distance below the boxes' top line: the top of the tallest glyph, a soft
// edge below the line.
static double Baseline(cairo_t* cr) {
  double top = 0;
  for (int c = 33; c <= 122; ++c)
    if (c != '^' && c != '`' && FontGlyphs[c - 32].Width > 1) top = std::min(top, Ink(cr, c).Y);
  return kEdge - top;
}

// The glyphs the face's own shapes leave too alike once the game draws them small (a 3-pixel
// box is 2 screen pixels wide at size 1.0 on 1024 x 768): drawn here from strokes placed on the
// texels that survive that scaling. Coordinates are the box's own, its top line at 0; top is
// where the face puts the glyph's top, base the shared baseline. Returns false for the others.
static bool DrawTellingGlyph(cairo_t* cr, int c, const tglyphrect& b, double top, double base) {
  const double l = kEdge, r = b.Width - kEdge;
  cairo_save(cr);
  cairo_translate(cr, b.Left, b.Top);
  cairo_new_path(cr);
  switch (c) {
    case '1':  // a stem with a long flag to the left and a foot both ways
      cairo_rectangle(cr, 1.4, top, 1.75, base - top);
      cairo_move_to(cr, 3.0, top);
      cairo_line_to(cr, 1.4, top);
      cairo_line_to(cr, l, top + 1.4);
      cairo_line_to(cr, l, top + 4.9);
      cairo_line_to(cr, 1.4, top + 3.2);
      cairo_close_path(cr);
      cairo_rectangle(cr, l, base - 1.8, r - l, 1.8);
      break;
    case 'l':  // light, with a tail to the right (I is a full-width bar)
      cairo_move_to(cr, l, top);
      cairo_line_to(cr, 1.35, top);
      cairo_line_to(cr, 1.35, base - 3.0);
      cairo_curve_to(cr, 1.35, base - 2.2, 1.9, base - 2.6, b.Width, base - 2.8);
      cairo_line_to(cr, b.Width, base);
      cairo_curve_to(cr, 1.3, base + 0.1, l, base - 0.6, l, base - 2.0);
      cairo_close_path(cr);
      break;
    case '!':  // the bar stops well above the dot
      cairo_move_to(cr, l, top);
      cairo_line_to(cr, r, top);
      cairo_line_to(cr, r - 0.3, base - 4.7);
      cairo_line_to(cr, l + 0.3, base - 4.7);
      cairo_close_path(cr);
      cairo_rectangle(cr, l, base - 2.5, r - l, 2.5);
      break;
    case '0': {  // an upright oval, narrower than the round O
      const double cx = b.Width / 2.0, cy = (top + base) / 2.0, ry = (base - top) / 2.0 + 0.2;
      const double rx = 3.5;
      EllipsePath(cr, cx, cy, rx, ry);
      cairo_new_sub_path(cr);
      EllipsePath(cr, cx, cy, rx - 2.5, ry - 2.2, true);
      break;
    }
    default:
      cairo_restore(cr);
      return false;
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

// Draws glyph c into its box. A glyph wider than its box is drawn narrower, one that reaches
// below its box (the tail of Q, the hook of J) is drawn shorter from its top down, so every
// glyph is whole inside its box; the tops stay on the line.
static void DrawGlyph(cairo_t* cr, int c, double baseline) {
  const tglyphrect& b = FontGlyphs[c - 32];
  if (c == '^') {
    LifeIcon(cr, b);
    return;
  }
  char s[2] = {char(c), 0};
  const inkbox e = Ink(cr, c);
  if (DrawTellingGlyph(cr, c, b, std::max(kEdge, baseline + e.Y), baseline)) return;
  const double room = b.Width - 2 * kEdge;
  double squeeze = e.Width > room ? room / e.Width : 1.0;
  if (c == 'J') squeeze = std::min(kWideJ, room / e.Width);
  const double inkLeft = b.Left + (b.Width - e.Width * squeeze) / 2;
  // The grave accent reaches a little higher than the rest; it moves down to the line.
  const double floor = b.Top + b.Height - kEdge;
  double inkTop = b.Top + std::max(kEdge, baseline + e.Y);
  // A glyph wholly under the baseline that the box cuts (the underscore) moves up into it.
  if (e.Y > 0 && inkTop + e.Height > floor) inkTop = std::max(b.Top + kEdge, floor - e.Height);
  const double shorten = inkTop + e.Height > floor ? (floor - inkTop) / e.Height : 1.0;
  cairo_save(cr);
  cairo_translate(cr, inkLeft, inkTop);
  cairo_scale(cr, squeeze, shorten);
  // Filled as a path: the glyph cache would place the glyph to a quarter pixel only.
  cairo_new_path(cr);
  cairo_move_to(cr, -e.X, -e.Y);
  cairo_text_path(cr, s);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

static bool Drawn(int c) { return c != 32 && FontGlyphs[c - 32].Width > 1; }

std::vector<std::string> GlyphsOutsideTheirBoxes() {
  // Each glyph alone on a picture of its own, without any clip: ink outside the box is a
  // glyph the box would cut.
  std::vector<std::string> faults;
  canvas cv(FontPictureWidth + 64, FontPictureHeight + 64);
  SelectGlyphFace(cv.Cr);
  const double baseline = Baseline(cv.Cr);
  for (int c = 33; c <= 122; ++c) {
    if (!Drawn(c)) continue;
    cairo_save(cv.Cr);
    cairo_set_operator(cv.Cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cv.Cr);
    cairo_restore(cv.Cr);
    cairo_save(cv.Cr);
    cairo_translate(cv.Cr, 32, 32);
    DrawGlyph(cv.Cr, c, baseline);
    cairo_restore(cv.Cr);
    rgbaimage img = ToRgba(cv.Surface);
    const tglyphrect& b = FontGlyphs[c - 32];
    int outside = 0;
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x) {
        const bool in = x >= b.Left + 32 && x < b.Left + 32 + b.Width && y >= b.Top + 32 &&
                        y < b.Top + 32 + b.Height;
        if (!in && img.At(x, y)[3] > 0) ++outside;
      }
    if (outside > 0)
      faults.push_back(std::string("glyph '") + char(c) + "' has " + std::to_string(outside) +
                       " pixels of ink outside its box");
  }
  return faults;
}

const std::vector<glyphpair> LookAlikes = {{'1', 'L'}, {'O', 'Q'}, {'I', 'J'}, {'0', 'O'},
                                           {'1', 'I'}, {'1', '!'}, {'1', 'l'}, {'I', 'l'}};

seenglyph SeenGlyph(const rgbaimage& font, char c) {
  const tglyphrect& b = FontGlyphs[c - 32];
  const double s = 1024.0 / 1600.0;
  seenglyph g;
  // A pixel is drawn when its centre lies inside the scaled box.
  g.Width = int(std::ceil(b.Width * s - 0.5));
  g.Height = int(std::ceil(b.Height * s - 0.5));
  g.Ink.assign(size_t(g.Width) * g.Height, 0.0);
  auto alpha = [&](int x, int y) {
    x = std::clamp(x, 0, font.Width - 1);
    y = std::clamp(y, 0, font.Height - 1);
    return font.At(x, y)[3] / 255.0;
  };
  for (int j = 0; j < g.Height; ++j)
    for (int i = 0; i < g.Width; ++i) {
      // Where the linear filter reads, in picture pixels (texel centres at half pixels).
      double u = b.Left + (i + 0.5) / s - 0.5, v = b.Top + (j + 0.5) / s - 0.5;
      int x0 = int(std::floor(u)), y0 = int(std::floor(v));
      double fx = u - x0, fy = v - y0;
      g.Ink[size_t(j) * g.Width + i] =
          (alpha(x0, y0) * (1 - fx) + alpha(x0 + 1, y0) * fx) * (1 - fy) +
          (alpha(x0, y0 + 1) * (1 - fx) + alpha(x0 + 1, y0 + 1) * fx) * fy;
    }
  return g;
}

int GlyphDifference(const rgbaimage& font, char a, char b) {
  const seenglyph ga = SeenGlyph(font, a), gb = SeenGlyph(font, b);
  const int h = std::max(ga.Height, gb.Height);
  // A screen pixel shows ink when the glyph covers at least half of it.
  auto ink = [](const seenglyph& g, int x, int y) {
    return x >= 0 && y >= 0 && x < g.Width && y < g.Height && g.Ink[size_t(y) * g.Width + x] >= 0.5;
  };
  int best = INT32_MAX;
  for (int dx = -gb.Width; dx <= ga.Width; ++dx) {
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = std::min(0, dx); x < std::max(ga.Width, dx + gb.Width); ++x)
        differ += ink(ga, x, y) != ink(gb, x - dx, y);
    best = std::min(best, differ);
  }
  return best;
}

double BodyWidth(const seenglyph& g) {
  double width = 0;
  for (int x = 0; x < g.Width; ++x) {
    double column = 0;
    for (int y = 0; y < g.Height; ++y) column = std::max(column, g.Ink[size_t(y) * g.Width + x]);
    width += column;
  }
  return width;
}

// How much narrower 0 looks than O.
static double ZeroNarrowing(const rgbaimage& font) {
  return BodyWidth(SeenGlyph(font, 'O')) - BodyWidth(SeenGlyph(font, '0'));
}

std::vector<std::string> LookAlikesTooClose(const rgbaimage& font) {
  std::vector<std::string> faults;
  for (const glyphpair& p : LookAlikes) {
    const int d = GlyphDifference(font, p.A, p.B);
    if (d < LookAlikeThreshold)
      faults.push_back(std::string("'") + p.A + "' and '" + p.B + "' differ in " +
                       std::to_string(d) + " pixels at size 1.0 on 1024 x 768 (at least " +
                       std::to_string(LookAlikeThreshold) + ")");
  }
  const double narrower = ZeroNarrowing(font);
  if (narrower < NarrowerZero) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "'0' is %.2f pixels narrower than 'O' at size 1.0 on 1024 x 768 (at least %.1f)",
                  narrower, NarrowerZero);
    faults.push_back(line);
  }
  return faults;
}

rgbaimage DrawFontPicture() {
  canvas cv(FontPictureWidth, FontPictureHeight);
  cairo_t* cr = cv.Cr;
  SelectGlyphFace(cr);
  const double baseline = Baseline(cr);
  for (int c = 33; c <= 122; ++c) {
    if (!Drawn(c)) continue;  // "$", "&" and "@" have no room for a glyph
    const tglyphrect& b = FontGlyphs[c - 32];
    // The clip only keeps a neighbour's soft edge out; the check below proves nothing is cut.
    cairo_save(cr);
    cairo_rectangle(cr, b.Left, b.Top, b.Width, b.Height);
    cairo_clip(cr);
    DrawGlyph(cr, c, baseline);
    cairo_restore(cr);
  }
  rgbaimage img = ToRgba(cv.Surface);
  // White everywhere, so filtering at the soft edges never pulls in a dark fringe.
  for (size_t i = 0; i < img.Pixels.size(); i += 4)
    img.Pixels[i] = img.Pixels[i + 1] = img.Pixels[i + 2] = 255;
  return img;
}

void WriteFontPicture(const std::string& path) {
  const rgbaimage img = DrawFontPicture();
  std::vector<std::string> faults = GlyphsOutsideTheirBoxes();
  for (std::string& f : LookAlikesTooClose(img)) faults.push_back(f);
  for (const glyphpair& p : LookAlikes)
    std::printf("font: '%c' and '%c' differ in %d pixels at size 1.0 on 1024 x 768\n", p.A, p.B,
                GlyphDifference(img, p.A, p.B));
  std::printf("font: '0' is %.2f pixels narrower than 'O' at size 1.0 on 1024 x 768\n",
              ZeroNarrowing(img));
  if (!faults.empty()) {
    std::string all = "font picture:";
    for (const std::string& f : faults) all += "\n  " + f;
    throw std::runtime_error(all);
  }
  WritePng(img, path);
}

}  // namespace content
