/*
 * Draws four square picture sheets and saves each as a PNG, with the scenes, captions, bubbles and
 * sound words of a comic story packed side by side. One table gives every piece its picture
 * number, sheet and rectangle, and the drawing helpers look their place up there by number. Scenes
 * are painted in panel coordinates from their own corner, while lettering is placed in sheet
 * pixels. Each sheet has its own canvas and its own thread, and the threads share just the
 * constant table and ink colour from here, so the painters they call must not change common state.
 */
#include "story.h"

#include <cmath>
#include <future>
#include <sstream>
#include <vector>

#include "canvas.h"
#include "scenery.h"

namespace content {

// Each row holds the picture number, the sheet it lies on, then left, top, width and height in
// sheet pixels. The sheet number must agree with the painter that draws the piece, because the
// drawing helpers read the rectangle and don't check the sheet. Numbers 25 and 32 have no row, so
// from 26 on a picture's number is no longer its index.
const storypiece StoryPieces[33] = {
    {0, 1, 0, 0, 1024, 512},     {1, 2, 809, 533, 178, 19},   {2, 2, 0, 0, 350, 512},
    {3, 2, 809, 553, 189, 78},   {4, 2, 809, 632, 130, 56},   {5, 2, 366, 0, 292, 512},
    {6, 2, 674, 0, 350, 512},    {7, 2, 0, 512, 446, 512},    {8, 2, 462, 512, 346, 248},
    {9, 2, 462, 776, 346, 248},  {10, 2, 809, 689, 62, 43},   {11, 2, 913, 745, 107, 47},
    {12, 3, 0, 0, 298, 614},     {13, 2, 809, 744, 103, 45},  {14, 3, 314, 0, 298, 614},
    {15, 2, 874, 689, 122, 55},  {16, 3, 628, 0, 396, 614},   {17, 2, 813, 793, 202, 107},
    {18, 3, 0, 614, 298, 410},   {19, 3, 314, 614, 298, 410}, {20, 2, 809, 901, 102, 49},
    {21, 3, 628, 614, 396, 197}, {22, 3, 628, 827, 396, 197}, {23, 2, 814, 951, 190, 24},
    {24, 2, 810, 976, 213, 24},  {26, 1, 0, 512, 1024, 512},  {27, 4, 0, 0, 504, 504},
    {28, 4, 520, 0, 504, 504},   {29, 4, 0, 520, 1024, 504},  {30, 2, 957, 645, 66, 24},
    {31, 2, 915, 905, 89, 43},   {33, 2, 353, 20, 2, 2},      {34, 2, 354, 2, 2, 2},
};

// Searches by picture number, since the index differs after the gaps: picture 26 is at index 25.
static const storypiece& Piece(int picture) {
  for (auto& p : StoryPieces)
    if (p.Picture == picture) return p;
  // An unknown number gets the rectangle of picture 0, so a mistyped one draws over that area
  // without any error.
  return StoryPieces[0];
}

static const rgb kInk = Hex(0x1A120C);

// ---- panels ------------------------------------------------------------------------------

// Runs a scene painter inside the piece's rectangle (origin at its corner, clipped), then
// grains it a little and draws the ink border inside the rectangle.
template <class F>
static void Panel(canvas& cv, int picture, F paint) {
  const storypiece& p = Piece(picture);
  cairo_t* cr = cv.Cr;
  cairo_save(cr);
  // Clipping lets a painter run past its panel, which many do on purpose with figures and leaves,
  // without touching the neighbouring pieces. cairo_clip also uses up the path, so the painter
  // starts with an empty one.
  cairo_rectangle(cr, p.Left, p.Top, p.Width, p.Height);
  cairo_clip(cr);
  cairo_translate(cr, p.Left, p.Top);
  paint(cr, double(p.Width), double(p.Height));
  // Ends the clip and the shift, so the grain and the border below work in sheet coordinates
  // again. Cairo doesn't save the path with the rest of the state: a painter must fill or stroke
  // what it builds, or the remains would be inked with the border.
  cairo_restore(cr);
  // The seed follows the picture number, so panels get different seeds. The grain comes before the
  // border and leaves the ink plain.
  AddGrain(cv.Surface, p.Left, p.Top, p.Width, p.Height, 0.08, 1000u + picture);
  // A line is centred on its path, so an inset of half its width keeps it inside. For picture 2,
  // 350 wide from x 0, the path runs at 1.5 and 348.5 and the ink covers 0 to 3 and 347 to 350.
  cairo_rectangle(cr, p.Left + 1.5, p.Top + 1.5, p.Width - 3, p.Height - 3);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

// The valley scene scaled to cover a w x h panel, with its point (fx, fy) of the 800 x 450
// scene at the panel's centre.
static void ValleyIn(cairo_t* cr, double w, double h, const valleystyle& v, uint32_t seed,
                     double fx, double fy, double zoom = 1.0) {
  // The larger of the two ratios makes the scene cover both directions. A 1024 x 512 panel gives
  // 1.28 and 1.138, so the scene is drawn at 1.28, as 1024 x 576. A zoom below 1 could leave part
  // of the panel bare.
  double s = std::max(w / 800, h / 450) * zoom;
  // The wanted point goes to the centre only as far as the scene still reaches both edges. With fy
  // 230 in the 1024 x 512 panel, oy is 256 - 294.4 = -38.4, inside the allowed -64 to 0. Across
  // there is no slack, so ox is 0 whatever fx is.
  double ox = std::min(0.0, std::max(w - 800 * s, w / 2 - fx * s));
  double oy = std::min(0.0, std::max(h - 450 * s, h / 2 - fy * s));
  cairo_save(cr);
  cairo_translate(cr, ox, oy);
  cairo_scale(cr, s, s);
  // The seed both names the random stream and goes on to PaintValley, so a panel with its own seed
  // gets its own scene.
  picturerng rng("story valley " + std::to_string(seed));
  PaintValley(cr, nullptr, rng, v, seed);
  cairo_restore(cr);
}

// The values go in by position, the inner braces first for the sky. A field added or moved in the
// style types shifts them, and where the types still match the compiler won't notice, so all three
// palettes here have to be changed together.
static valleystyle DayValley() {
  return {{Hex(0x3A7ACA), Hex(0xF0E0B8), 640, 70, 14, Hex(0xFFF0B0), 5, 0.55, Hex(0xFFFFFF)},
          Hex(0x7A9AAA),
          Hex(0x5A7A5A),
          Hex(0xE8E4CC),
          0.3,
          300,
          330,
          220,
          Hex(0xE0C8A0),
          Hex(0x8A7058),
          Hex(0x4A7A3A),
          Hex(0x2A5A2A),
          Hex(0x163018),
          Hex(0xFFF0A0),
          0.3,
          Hex(0x7A5A30),
          Hex(0xA08A50)};
}

static valleystyle DuskValley() {
  return {{Hex(0x2A2A6A), Hex(0xF09050), 600, 250, 18, Hex(0xFFB060), 4, 0.3, Hex(0xFFC0A0)},
          Hex(0x6A5A7A),
          Hex(0x3A4A4A),
          Hex(0xE0A080),
          0.35,
          420,
          420,
          300,
          Hex(0xD8A070),
          Hex(0x5A3A38),
          Hex(0x2A3A2A),
          Hex(0x1A2A1C),
          Hex(0x0C160E),
          Hex(0xFFA060),
          0.35,
          Hex(0x4A3020),
          Hex(0x6A5030)};
}

static valleystyle SunsetValley() {
  return {{Hex(0x4A2A6A), Hex(0xFFB060), 560, 300, 30, Hex(0xFFD080), 6, 0.35, Hex(0xFFD0B0)},
          Hex(0x8A5A7A),
          Hex(0x5A4A5A),
          Hex(0xFFC090),
          0.4,
          200,
          240,
          160,
          Hex(0xE0A070),
          Hex(0x6A4040),
          Hex(0x3A3A30),
          Hex(0x262A20),
          Hex(0x101410),
          Hex(0xFFB060),
          0.4,
          Hex(0x4A3020),
          Hex(0x6A5030)};
}

// light scales the wall's brightness, from 1 for a day scene down to the 0.35 used for the night
// one.
static void JungleWall(cairo_t* cr, double w, double h, uint32_t seed, double light) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.30 * light, 0.45 * light, 0.25 * light);
  // The bottom colour doesn't follow light. At 0.35 the top is still the brighter end, with green
  // 0.16 against 0.10, but below about 0.22 the green would turn round and the wall would get
  // lighter downwards.
  cairo_pattern_add_color_stop_rgb(g, 1, 0.04, 0.10, 0.05);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  picturerng rng("jungle wall " + std::to_string(seed));
  // Painted from back to front: the layers start at 0.15, 0.37, 0.59 and 0.81 of the height, and
  // the share of dark green rises from 0.3 to 0.96, so the nearest leaves are the darkest.
  for (int layer = 0; layer < 4; ++layer) {
    double y = h * (0.15 + 0.22 * layer);
    rgb c = Mix(Hex(0x3A6A30), Hex(0x081208), 0.3 + layer * 0.22);
    c = Mix(Hex(0x000000), c, light);
    PaintJungle(cr, rng, -20, w + 20, y, h + 50, 20 + layer * 8, c, Hex(0xC0FF90), 0.25 * light);
  }
  // vines
  for (int i = 0; i < 6; ++i) {
    // x is drawn in a statement of its own and the curve call draws just one more number, so the
    // order of the random numbers doesn't depend on how the compiler evaluates arguments.
    double x = rng.Range(0, w);
    cairo_move_to(cr, x, 0);
    cairo_curve_to(cr, x + 10, h * 0.3, x - 14, h * 0.5, x + rng.Range(-20, 20), h * 0.7);
    cairo_set_line_width(cr, 2.5);
    SetColour(cr, Mix(Hex(0x000000), Hex(0x2A4A20), light));
    cairo_stroke(cr);
  }
}

static void Parchment(cairo_t* cr, double x, double y, double w, double h) {
  cairo_rectangle(cr, x, y, w, h);
  // The outer radius is 0.7 of the longer side, close to the half diagonal of a square sheet
  // (0.707), so the darkest tone falls near the corners.
  cairo_pattern_t* g = cairo_pattern_create_radial(x + w / 2, y + h / 2, 10, x + w / 2, y + h / 2,
                                                   std::max(w, h) * 0.7);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.94, 0.87, 0.68);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.68, 0.54, 0.34);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // Drops this function's own reference; the context holds another for as long as the pattern is
  // its source.
  cairo_pattern_destroy(g);
}

static void MapPanel(cairo_t* cr, double w, double h) {
  cairo_set_source_rgb(cr, 0.28, 0.16, 0.08);
  cairo_paint(cr);
  cairo_save(cr);
  // From here to the restore, the origin is the panel's centre and everything tilts with the
  // sheet, which reaches 0.42 w and 0.4 h either way. The drawing must stay within those limits to
  // remain on the parchment.
  cairo_translate(cr, w / 2, h / 2);
  cairo_rotate(cr, -0.06);
  Parchment(cr, -w * 0.42, -h * 0.4, w * 0.84, h * 0.8);
  // coast, river, route
  cairo_move_to(cr, -w * 0.42, h * 0.2);
  // The coast starts and ends exactly on the sheet's side edges, and the lines after it follow the
  // bottom edge, so the water stops where the parchment does.
  cairo_curve_to(cr, -w * 0.1, h * 0.1, w * 0.1, h * 0.32, w * 0.42, h * 0.22);
  cairo_line_to(cr, w * 0.42, h * 0.4);
  cairo_line_to(cr, -w * 0.42, h * 0.4);
  cairo_close_path(cr);
  SetColour(cr, Hex(0x5A8AA0), 0.45);
  cairo_fill(cr);
  cairo_move_to(cr, -w * 0.3, h * 0.15);
  cairo_curve_to(cr, -w * 0.2, 0, w * 0.2, -h * 0.05, w * 0.05, -h * 0.25);
  SetColour(cr, Hex(0x8A1A10), 0.9);
  cairo_set_line_width(cr, 3);
  const double dash[] = {8, 6};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_stroke(cr);
  // Dashes stay set until they are changed. Without this the X below would be broken up like the
  // route.
  cairo_set_dash(cr, nullptr, 0, 0);
  // Offsets from the centre as fractions of the panel's size. The first entry names its type so
  // that the bare pairs after it can take the same one.
  for (auto [px, py] : {std::pair{-0.2, 0.05}, {0.18, 0.0}, {-0.05, -0.15}})
    PaintPyramid(cr, w * px, h * py, 40, 34, 4, Hex(0x8A6A40), Hex(0x4A3418), 0);
  // The route ends at 0.05 w, -0.25 h. The X sits 0.02 h above that, about 10 pixels in the 512
  // high panel, so moving one means moving the other.
  double xx = w * 0.05, xy = -h * 0.27;  // the X
  cairo_move_to(cr, xx - 14, xy - 14);
  cairo_line_to(cr, xx + 14, xy + 14);
  cairo_move_to(cr, xx + 14, xy - 14);
  cairo_line_to(cr, xx - 14, xy + 14);
  cairo_set_line_width(cr, 6);
  SetColour(cr, Hex(0xA01A10));
  cairo_stroke(cr);
  PaintFret(cr, -w * 0.4, -h * 0.38, w * 0.8, 12, Hex(0x7A4A20));
  cairo_restore(cr);
  // a thumb on the map's corner
  cairo_save(cr);
  cairo_translate(cr, w * 0.82, h * 0.86);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, 1, 0.6);
  cairo_arc(cr, 0, 0, 30, 0, 2 * M_PI);
  // The path keeps the shape it was given under the squeeze, so the circle remains a tilted
  // ellipse, 30 by 18 in radius, after the restore.
  cairo_restore(cr);
  SetColour(cr, Hex(0xD9A070));
  cairo_fill(cr);
}

// Builds one closed shape: from the outer top corner down a ragged inner edge in steps of 12
// pixels, then back along the outer side. left selects which of x0 and x1 is the outer side.
static void Cliff(cairo_t* cr, double x0, double x1, double h, bool left, uint32_t seed) {
  cairo_move_to(cr, left ? x0 : x1, 0);
  for (double y = 0; y <= h; y += 12) {
    double n = FractalNoise(y / 60, seed, seed, 4);
    // The face takes 0.6 of the width plus up to 0.4 more with the noise. With x0 0, x1 134 and
    // noise 0.5 the left edge lies at 0.8 x 134 = 107; the right cliff measures the same distance
    // back from x1.
    double x = left ? x0 + (x1 - x0) * (0.6 + 0.4 * n) : x1 - (x1 - x0) * (0.6 + 0.4 * n);
    cairo_line_to(cr, x, y);
  }
  cairo_line_to(cr, left ? x0 : x1, h);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
  // The stops change ends with the side, so the dark tone is at the outer edge and the lighter
  // rock faces the gap.
  cairo_pattern_add_color_stop_rgb(g, left ? 0 : 1, 0.12, 0.12, 0.1);
  cairo_pattern_add_color_stop_rgb(g, left ? 1 : 0, 0.45, 0.42, 0.34);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

static void Steps(cairo_t* cr, double x0, double y0, double x1, double y1, int n, double w, rgb c) {
  for (int i = 0; i < n; ++i) {
    // f stops one step short of 1, because each block hangs down from its y. With 12 steps from
    // 307 to 614 the last begins at 588.4 and is 26.6 high, just reaching the end. The extra pixel
    // of height closes the seams between blocks.
    double f = double(i) / n;
    double x = x0 + (x1 - x0) * f, y = y0 + (y1 - y0) * f;
    // Width grows from 0.6 of w at the far end towards full size at the near one, and the shading
    // fades with it, which gives the stair its depth.
    double sw = w * (0.6 + 0.4 * f);
    PaintStoneBlock(cr, x - sw / 2, y, sw, (y1 - y0) / n + 1, Mix(c, {0, 0, 0}, 0.3 * (1 - f)));
  }
}

static void Column(cairo_t* cr, double x, double top, double bottom, double w, rgb lit, rgb shade) {
  cairo_rectangle(cr, x - w / 2, top, w, bottom - top);
  cairo_pattern_t* g = cairo_pattern_create_linear(x - w / 2, 0, x + w / 2, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, lit.R, lit.G, lit.B);
  cairo_pattern_add_color_stop_rgb(g, 1, shade.R, shade.G, shade.B);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The capital stands above top, while the base ends exactly at bottom. A caller must leave 0.3 w
  // of room over the column and can pass the floor line as bottom.
  PaintStoneBlock(cr, x - w * 0.7, top - w * 0.3, w * 1.4, w * 0.3, lit);
  PaintStoneBlock(cr, x - w * 0.7, bottom - w * 0.25, w * 1.4, w * 0.25, shade);
  PaintFret(cr, x - w / 2, top + 4, w, w * 0.3, Hex(0xE0B040));
}

static void LightShaft(cairo_t* cr, double x0, double w0, double x1, double w1, double h,
                       double alpha) {
  // x0 and w0 are the left edge and width at the top, x1 and w1 those at height h. The light fades
  // to nothing at h, so the beam has no hard lower edge.
  cairo_move_to(cr, x0, 0);
  cairo_line_to(cr, x0 + w0, 0);
  cairo_line_to(cr, x1 + w1, h);
  cairo_line_to(cr, x1, h);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.8, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.95, 0.8, 0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

static void PaintPanels1(canvas& cv) {
  Panel(cv, 0, [](cairo_t* cr, double w, double h) {  // the plane over the jungle
    ValleyIn(cr, w, h, DayValley(), 101, 400, 230);
    // ValleyIn has restored its own scaling by now, so the plane is placed in panel pixels and not
    // in the 800 x 450 scene.
    PaintPlane(cr, 360, 170, 300, -0.08);
  });
  Panel(cv, 26, [](cairo_t* cr, double w, double h) {  // the first temple
    // At 1.28 the point's height, 200, lands exactly on the panel's middle at 256, so the scene's
    // top edge meets the panel's top with no shift.
    ValleyIn(cr, w, h, DuskValley(), 102, 420, 200, 1.0);
    PaintTorch(cr, 330, 300, 40);
    PaintTorch(cr, 510, 300, 40);
    PaintHero(cr, 240, h - 40, 150, 0, false);
  });
}

static void PaintPanels2(canvas& cv) {
  Panel(cv, 2, [](cairo_t* cr, double w, double h) {  // the hero in the cockpit, with the map
    picturerng rng("cockpit");
    skystyle sky{Hex(0x3A7ACA), Hex(0xE8E8D8), 0, 0, 0, Hex(0), 6, 0.6, Hex(0xFFFFFF)};
    PaintSky(cr, rng, w, h, sky);
    // His foot line is far below the panel: 1.8 h less a height of 1.5 h puts the top of the
    // figure at 0.3 h. The clip cuts him off, and the rim painted next hides him from about 0.75 h
    // down.
    PaintHero(cr, w * 0.58, h * 1.8, h * 1.5, 0, false);
    cairo_move_to(cr, -10, h * 0.78);  // the cockpit's rim
    cairo_curve_to(cr, w * 0.3, h * 0.72, w * 0.7, h * 0.72, w + 10, h * 0.78);
    cairo_line_to(cr, w + 10, h);
    cairo_line_to(cr, -10, h);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xA0301C));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, w * 0.55, h * 0.78);
    cairo_rotate(cr, 0.15);
    Parchment(cr, -80, -50, 160, 90);
    cairo_restore(cr);
  });
  Panel(cv, 5, [](cairo_t* cr, double w, double h) { MapPanel(cr, w, h); });
  Panel(cv, 6, [](cairo_t* cr, double w, double h) {  // down into the valley
    ValleyIn(cr, w, h, DayValley(), 103, 330, 220);
    PaintPlane(cr, w * 0.6, h * 0.2, 110, 0.35);
  });
  Panel(cv, 7, [](cairo_t* cr, double w, double h) {  // on foot through the jungle
    JungleWall(cr, w, h, 7, 1.0);
    LightShaft(cr, w * 0.3, 40, w * 0.45, 90, h, 0.25);
    PaintHero(cr, w * 0.48, h * 0.9, h * 0.5, 2, false);
    // A separate stream for the front leaves, so changes to the wall's random numbers don't move
    // them. They come after the hero to stand in front of his feet.
    picturerng rng("jungle front 7");
    PaintJungle(cr, rng, -20, w + 20, h * 0.93, h + 60, 30, Hex(0x040A04));
  });
  Panel(cv, 8, [](cairo_t* cr, double w, double h) {  // eyes in the dark
    JungleWall(cr, w, h, 8, 0.35);
    for (auto [x, y] : {std::pair{0.3, 0.55}, {0.7, 0.45}}) {
      // Two eyes, 9 pixels either side of each pair's centre. The glow goes down first, then a
      // circle of radius 4 squeezed to half its height.
      for (double dx : {-9.0, 9.0}) {
        PaintGlow(cr, w * x + dx, h * y, 14, Hex(0xFF3010), 0.7);
        cairo_save(cr);
        cairo_translate(cr, w * x + dx, h * y);
        cairo_scale(cr, 1, 0.5);
        cairo_arc(cr, 0, 0, 4, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColour(cr, Hex(0xFFE080));
        cairo_fill(cr);
      }
    }
  });
  Panel(cv, 9, [](cairo_t* cr, double w, double h) {  // the hero draws his pistol
    JungleWall(cr, w, h, 9, 0.8);
    PaintHero(cr, w * 0.35, h * 1.5, h * 1.5, 2, false);
    // Follows the hero's numbers in the line above: 1.5 h - 0.72 x 1.5 h is 0.42 h, a height 72%
    // up the figure, and the barrel's lower edge lies there. A change to his size or foot line has
    // to be made here too.
    cairo_rectangle(cr, w * 0.35 + 30, h * 1.5 - 1.5 * 0.72 * h - 10, 40, 10);
    SetColour(cr, Hex(0x2A2A2E));
    cairo_fill(cr);
  });
  // The plain patches: black across the whole gutter around them.
  cairo_rectangle(cv.Cr, 350, 0, 16, 40);
  // The block fills x 350 to 366, between pictures 2 and 5, and surrounds the 2 x 2 pieces 33 and
  // 34 at (353, 20) and (354, 2). They bypass Panel, whose 3 pixel border and grain would swamp
  // pieces so small.
  cairo_set_source_rgb(cv.Cr, 0, 0, 0);
  cairo_fill(cv.Cr);
}

static void PaintPanels3(canvas& cv) {
  Panel(cv, 12, [](cairo_t* cr, double w, double h) {  // the gorge: the valley's entrance
    picturerng rng("gorge");
    skystyle sky{Hex(0x4A8ACA), Hex(0xF0E8C8), w / 2, h * 0.25, 10, Hex(0xFFF0C0), 2,
                 0.5,           Hex(0xFFFFFF)};
    PaintSky(cr, rng, w, h, sky);
    PaintPyramid(cr, w / 2, h * 0.45, 90, 70, 5, Hex(0xD0B890), Hex(0x8A7058), 0);
    PaintJungle(cr, rng, 0, w, h * 0.45, h, 10, Hex(0x3A6A3A));
    Steps(cr, w / 2, h * 0.5, w / 2, h, 12, 160, Hex(0xA09070));
    // The cliffs come after the stairs and cover their sides. With noise between 0 and 1 the gap
    // is 0.1 w to 0.46 w, which is 30 to 137 of the panel's 298 pixels, while the lowest step is
    // about 155 wide.
    Cliff(cr, 0, w * 0.45, h, true, 12);
    Cliff(cr, w * 0.55, w, h, false, 13);
    PaintJungle(cr, rng, -20, w * 0.3, h * 0.05, h * 0.2, 18, Hex(0x1A3A1A));
    PaintJungle(cr, rng, w * 0.7, w + 20, h * 0.08, h * 0.22, 18, Hex(0x1A3A1A));
  });
  Panel(cv, 14, [](cairo_t* cr, double w, double h) {  // down the old steps
    JungleWall(cr, w, h, 14, 0.9);
    Steps(cr, w * 0.3, h * 0.2, w * 0.6, h, 14, 150, Hex(0xB0A080));
    PaintHero(cr, w * 0.45, h * 0.62, 150, 0, false);
  });
  Panel(cv, 16, [](cairo_t* cr, double w, double h) {  // the valley of the pyramids
    valleystyle v = DayValley();  // a lower pyramid: the caption covers the panel's top
    // v is a fresh copy, so the other daylight panels keep the taller pyramid.
    v.PyramidH = 150;
    v.PyramidW = 270;
    ValleyIn(cr, w, h, v, 104, 330, 260);
  });
  Panel(cv, 18, [](cairo_t* cr, double w, double h) {  // checking the map at the ruins
    JungleWall(cr, w, h, 18, 0.9);
    // Three columns and two rows: i % 3 selects the column and i / 3 the row. Blocks 96 wide every
    // 100 pixels leave a 4 pixel joint.
    for (int i = 0; i < 6; ++i)
      PaintStoneBlock(cr, (i % 3) * 100 - 10, h * 0.7 + (i / 3) * 50, 96, 48, Hex(0x9A8A6A));
    PaintHero(cr, w * 0.5, h * 0.78, h * 0.6, 0, false);
    cairo_save(cr);
    // Half the hero's height (0.6 h) above his foot line (0.78 h) is 0.48 h, which places the map
    // at the middle of his body. It moves with those two numbers.
    cairo_translate(cr, w * 0.5 + 22, h * 0.78 - h * 0.6 * 0.5);
    cairo_rotate(cr, -0.2);
    Parchment(cr, 0, -30, 50, 34);
    cairo_restore(cr);
  });
  Panel(cv, 19, [](cairo_t* cr, double w, double h) {  // a stone serpent watches
    cairo_set_source_rgb(cr, 0.3, 0.32, 0.28);
    cairo_paint(cr);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 4; ++x)
        PaintStoneBlock(cr, x * 80 - (y % 2) * 40, y * 90, 80, 90, Hex(0x6A6A5A));
    PaintFret(cr, 0, 20, w, 30, Hex(0x2A6A4A));
    double cx = w / 2, cy = h * 0.58;  // serpent head
    cairo_move_to(cr, cx - 110, cy - 60);
    cairo_curve_to(cr, cx - 40, cy - 110, cx + 80, cy - 90, cx + 120, cy - 20);
    cairo_line_to(cr, cx + 120, cy + 40);
    cairo_curve_to(cr, cx + 40, cy + 70, cx - 60, cy + 80, cx - 110, cy + 40);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - 100, 0, cy + 80);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.5, 0.75, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.32, 0.2);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, cx - 20, cy - 40, 16, 0, 2 * M_PI);
    SetColour(cr, Hex(0xF0C040));
    cairo_fill(cr);
    cairo_arc(cr, cx - 20, cy - 40, 6, 0, 2 * M_PI);
    SetColour(cr, Hex(0x101010));
    cairo_fill(cr);
    // The five triangles gather in one path, which the single fill after the loop paints.
    for (int i = 0; i < 5; ++i) {  // fangs
      double x = cx - 90 + i * 45;
      cairo_move_to(cr, x, cy + 30);
      cairo_line_to(cr, x + 10, cy + 60);
      cairo_line_to(cr, x + 20, cy + 30);
      cairo_close_path(cr);
    }
    SetColour(cr, Hex(0xE8E0C8));
    cairo_fill(cr);
  });
  Panel(cv, 21, [](cairo_t* cr, double w, double h) {  // the temple towers over him
    cairo_set_source_rgb(cr, 0.5, 0.7, 0.9);
    cairo_paint(cr);
    // Wider and taller than the panel (515 x 357 against 396 x 197), so the clip crops it, and the
    // 40 pixel hero gives the scale.
    PaintPyramid(cr, w / 2, h + 120, w * 1.3, h + 160, 6, Hex(0xD8B880), Hex(0x7A5A40));
    PaintHero(cr, w / 2 - 60, h - 8, 40, 0, false);
  });
  Panel(cv, 22, [](cairo_t* cr, double w, double h) {  // a torch at the dark door
    cairo_set_source_rgb(cr, 0.35, 0.3, 0.24);
    cairo_paint(cr);
    // Odd rows move left by half a block for a brick pattern. Six blocks of 72 less that 36 come
    // to 396, exactly the panel's width, so a wider panel would need another column.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        PaintStoneBlock(cr, x * 72 - (y % 2) * 36, y * 52, 72, 52, Hex(0x8A7A5A));
    cairo_rectangle(cr, w * 0.5, h * 0.15, w * 0.3, h * 0.85);
    SetColour(cr, Hex(0x0A0604));
    cairo_fill(cr);
    PaintHero(cr, w * 0.3, h - 6, h * 0.8, 0, false);
    PaintTorch(cr, w * 0.3 + 22, h * 0.4, 24);
  });
}

static void PaintPanels4(canvas& cv) {
  Panel(cv, 27, [](cairo_t* cr, double w, double h) {  // the gold
    cairo_set_source_rgb(cr, 0.16, 0.1, 0.06);
    cairo_paint(cr);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x)
        PaintStoneBlock(cr, x * 80 - (y % 2) * 40, y * 60, 80, 60, Hex(0x4A3A28));
    LightShaft(cr, w * 0.35, 60, w * 0.3, 200, h, 0.35);
    picturerng rng("gold hoard");
    PaintGoldPile(cr, rng, w * 0.5, h * 0.95, w * 0.9, h * 0.35);
    // the gold idol
    double ix = w * 0.5, iy = h * 0.5;
    PaintGlow(cr, ix, iy, 120, Hex(0xFFD060), 0.5);
    cairo_rectangle(cr, ix - 30, iy - 20, 60, 90);
    // Cairo joins the arc to the rectangle's corner with a line, which doesn't show because the
    // path is filled and not stroked. Both shapes run the same way round, so their overlap at the
    // neck is filled too.
    cairo_arc(cr, ix, iy - 40, 28, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_linear(ix - 30, 0, ix + 30, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.92, 0.5);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.6, 0.4, 0.05);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, ix - 10, iy - 44, 5, 0, 2 * M_PI);
    cairo_arc(cr, ix + 10, iy - 44, 5, 0, 2 * M_PI);
    SetColour(cr, Hex(0x2A8A6A));
    cairo_fill(cr);
    PaintChest(cr, w * 0.72, h * 0.72, 90, true);
    PaintHero(cr, w * 0.22, h * 0.95, h * 0.5, 1, false);
  });
  Panel(cv, 28, [](cairo_t* cr, double w, double h) {  // the kings' hall
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.25, 0.22, 0.18);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.75, 0.7, 0.6);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 3; ++i) LightShaft(cr, 60 + i * 160, 30, 30 + i * 170, 70, h, 0.3);
    // Centres at 40, 181, 322 and 463 leave nearly equal margins in the 504 pixel panel. The
    // columns end at 0.86 h, where the floor begins; the floor is painted later and covers the
    // lower ends of the light shafts.
    for (int i = 0; i < 4; ++i)
      Column(cr, 40 + i * 141, 60, h * 0.86, 44, Hex(0xF0EAD8), Hex(0x9A9080));
    cairo_rectangle(cr, 0, h * 0.86, w, h * 0.14);  // floor
    SetColour(cr, Hex(0xE0D8C0));
    cairo_fill(cr);
    PaintFret(cr, 0, h * 0.86, w, 16, Hex(0x2AA0A0));
    // the throne
    cairo_rectangle(cr, w / 2 - 50, h * 0.5, 100, h * 0.36);
    cairo_rectangle(cr, w / 2 - 70, h * 0.68, 140, 30);
    SetColour(cr, Hex(0xE0B040));
    cairo_fill(cr);
    cairo_rectangle(cr, w / 2 - 30, h * 0.55, 60, 50);
    SetColour(cr, Hex(0x2AA0A0));
    cairo_fill(cr);
    PaintHero(cr, w / 2 + 90, h * 0.93, h * 0.3, 0, true);
  });
  Panel(cv, 29, [](cairo_t* cr, double w, double h) {  // the flight home
    ValleyIn(cr, w, h, SunsetValley(), 105, 400, 220);
    PaintPlane(cr, w * 0.42, h * 0.35, 240, -0.12);
  });
}

// ---- captions, bubbles and sound words --------------------------------------------------

static std::vector<std::string> Lines(const std::string& text) {
  // A '|' in the text starts a new line. An empty text gives no lines, and a '|' at the very end
  // adds no empty one.
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line, '|')) out.push_back(line);
  return out;
}

// The text, centred in the box, in the largest size up to maxSize that fits.
static void CentredText(cairo_t* cr, const std::string& text, double x, double y, double w,
                        double h, const char* family, bool bold, bool italic, double maxSize,
                        rgb colour) {
  auto lines = Lines(text);
  double size = maxSize;
  // Tries sizes in steps of half a point until the widest line and the whole stack both fit. In
  // picture 20's bubble the box is 26.7 high: two lines need 27.6 at size 12 but 26.45 at 11.5, so
  // 11.5 is the most the height allows.
  for (; size > 5; size -= 0.5) {
    SelectFont(cr, family, bold, size, italic);
    double widest = 0;
    for (auto& l : lines) widest = std::max(widest, TextAdvance(cr, l));
    if (widest <= w && lines.size() * size * 1.15 <= h) break;
  }
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double lh = size * 1.15, top = y + (h - lh * lines.size()) / 2;
  SetColour(cr, colour);
  for (size_t i = 0; i < lines.size(); ++i) {
    double lw = TextAdvance(cr, lines[i]);
    // Centres the span from ascent to descent within the row, and not the baseline, so the letters
    // don't sit too high or too low.
    cairo_move_to(cr, x + (w - lw) / 2, top + lh * i + (lh + fe.ascent - fe.descent) / 2);
    cairo_show_text(cr, lines[i].c_str());
  }
}

static void Caption(canvas& cv, int picture, const std::string& text) {
  const storypiece& p = Piece(picture);
  cairo_t* cr = cv.Cr;
  cairo_rectangle(cr, p.Left, p.Top, p.Width, p.Height);
  SetColour(cr, Hex(0xF6E7A8));
  cairo_fill(cr);
  cairo_rectangle(cr, p.Left + 0.75, p.Top + 0.75, p.Width - 1.5, p.Height - 1.5);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // The text box is narrower than the frame by 4 pixels on each side, which keeps the letters off
  // the ink line.
  CentredText(cr, text, p.Left + 4, p.Top + 1, p.Width - 8, p.Height - 2, "DejaVu Serif", true,
              true, 15, Hex(0x2A1A0A));
}

static void Bubble(canvas& cv, int picture, const std::string& text, bool tailLeft) {
  const storypiece& p = Piece(picture);
  cairo_t* cr = cv.Cr;
  // The ellipse is centred at 0.42 of the height to leave room below for the tail. Picture 4 is 56
  // high from 632: the ellipse ends at 677.5 and the tail's tip at 686.5.
  double cx = p.Left + p.Width / 2.0, cy = p.Top + p.Height * 0.42;
  double rx = p.Width / 2.0 - 2, ry = p.Height * 0.42 - 1.5;
  EllipsePath(cr, cx, cy, rx, ry);
  double tx = tailLeft ? p.Left + p.Width * 0.25 : p.Left + p.Width * 0.7;
  cairo_move_to(cr, tx - 6, cy + ry * 0.8);
  cairo_line_to(cr, tx + (tailLeft ? -10 : 10), p.Top + p.Height - 1.5);
  cairo_line_to(cr, tx + 8, cy + ry * 0.8);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  // The path of ellipse and tail is dropped and the ellipse built anew, so the ink line follows
  // the ellipse alone.
  cairo_new_path(cr);
  EllipsePath(cr, cx, cy, rx, ry);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  CentredText(cr, text, cx - rx * 0.78, cy - ry * 0.7, rx * 1.56, ry * 1.4, "DejaVu Sans", true,
              false, 13, kInk);
}

static void SoundWord(canvas& cv, int picture, const std::string& text, rgb top, rgb bottom) {
  const storypiece& p = Piece(picture);
  cairo_t* cr = cv.Cr;
  cairo_save(cr);
  // The word is tilted and has a shadow, and the clip keeps both from spilling into the next
  // piece.
  cairo_rectangle(cr, p.Left, p.Top, p.Width, p.Height);
  cairo_clip(cr);
  titlestyle st;
  st.Family = "DejaVu Sans";
  st.Top = top;
  st.Bottom = bottom;
  st.Outline = kInk;
  st.OutlineWidth = 2;
  st.ShadowOffset = 2;
  for (st.Size = p.Height * 0.8; st.Size > 6; st.Size -= 1) {
    SelectFont(cr, st.Family, true, st.Size);
    if (TextAdvance(cr, text) <= p.Width - 10) break;
  }
  // The loop can also end on its size limit, after a last step down with no font chosen for it.
  // Selecting again makes the width measured below match the size handed to DrawTitleText.
  SelectFont(cr, st.Family, true, st.Size);
  double adv = TextAdvance(cr, text);
  // With the origin at the piece's centre the word turns about its own middle. The baseline then
  // goes 0.36 of the size lower, about half the height of a capital.
  cairo_translate(cr, p.Left + p.Width / 2.0, p.Top + p.Height / 2.0);
  cairo_rotate(cr, -0.08);
  DrawTitleText(cr, text, -adv / 2, st.Size * 0.36, st);
  cairo_restore(cr);
}

// All the pieces named here lie on sheet 2, so this must run on that canvas; on another the words
// would land on whatever is at the same place. A longer text shrinks to fit its box.
static void PaintWords(canvas& cv) {
  Caption(cv, 1, "Somewhere over the jungle, 1934...");
  Caption(cv, 3, "An old map from a harbour|bar promised the lost|gold of the ancient kings.");
  Bubble(cv, 4, "There! The|valley!", false);
  SoundWord(cv, 10, "?!", Hex(0xFFFFFF), Hex(0xC0C0C0));
  SoundWord(cv, 11, "SNAP!", Hex(0xFFF080), Hex(0xE05010));
  Caption(cv, 13, "The Lost|Valley");
  Bubble(cv, 15, "Steps... cut|by hand!", true);
  Caption(cv, 17, "Beyond the gorge lay|the valley of the pyramids,|untouched for centuries.");
  Bubble(cv, 20, "Who carved|you?", false);
  Caption(cv, 23, "The first temple was waiting.");
  Caption(cv, 24, "And so the hunt began...");
  Caption(cv, 30, "The End");
  Caption(cv, 31, "Home, rich|at last.");
}

static void WriteStoryPage(const std::string& dir, int file) {
  {
    // Every sheet starts on a canvas of its own, which is what lets the four calls run at the same
    // time.
    canvas cv(StoryPageSize, StoryPageSize);
    switch (file) {
      case 1:
        PaintPanels1(cv);
        break;
      case 2:
        PaintPanels2(cv);
        PaintWords(cv);
        break;
      case 3:
        PaintPanels3(cv);
        break;
      case 4:
        PaintPanels4(cv);
        break;
    }
    WritePng(cv.Surface, dir + "/intro" + std::to_string(file) + ".png");
  }
}

void WriteStoryPages(const std::string& dir) {
  // The pages share nothing, so they are drawn side by side.
  std::vector<std::future<void>> pages;
  // std::async copies dir into each task. The launch policy is given because the default would
  // allow the work to be put off until get and then run one sheet after another.
  for (int file = 1; file <= 4; ++file)
    pages.push_back(std::async(std::launch::async, WriteStoryPage, dir, file));
  // get waits for its sheet and passes on an exception thrown while drawing it. If one does throw,
  // the destructors of the remaining futures still wait for their threads before the caller sees
  // it.
  for (auto& p : pages) p.get();
}

}  // namespace content
