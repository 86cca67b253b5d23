#include "screens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "canvas.h"
#include "font.h"
#include "scenery.h"
#include "screensheet.h"
#include "screentexts.h"

namespace content {

static constexpr double W = ScreenPictureWidth, H = ScreenPictureHeight;

// A picture being painted, the captions painted into it so far and what was found under them.
struct screenpaint {
  canvas Cv{ScreenCanvasWidth, ScreenCanvasHeight};
  std::vector<paintedcaption> Captions;
  std::vector<std::string> Faults;
};

// Draws a title or label and records the rectangle its outline and shadow cover; a plate in the
// scene under it (PlateUnder) is a fault.
static void PaintCaption(screenpaint& sp, const std::string& text, double x, double y,
                         const titlestyle& st) {
  cairo_t* cr = sp.Cv.Cr;
  cairo_save(cr);
  cairo_reset_clip(cr);
  SelectFont(cr, st.Family, true, st.Size);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text.c_str());
  cairo_set_line_width(cr, st.OutlineWidth * 2);
  double x0, y0, x1, y1;
  cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
  cairo_new_path(cr);
  cairo_restore(cr);
  const picrect rect{x0, y0, x1 + st.ShadowOffset, y1 + st.ShadowOffset};
  const std::string plate = PlateUnder(ToRgba(sp.Cv.Surface), rect);
  if (!plate.empty()) sp.Faults.push_back("\"" + text + "\" stands on " + plate);
  DrawTitleText(cr, text, x, y, st);
  sp.Captions.push_back({text, rect});
}

// The screens draw their texts over the left part and their row lists on a panel at the right,
// from the top down; labels go to the lower right, under every panel and clear of every text.
static void Caption(screenpaint& sp, const char* text, double size = 26, titlestyle st = {}) {
  // Size, outline and shadow are overwritten whatever the caller put in st; a passed style counts
  // for its other fields, such as the colours. The width is measured with the font that will be
  // drawn, so the text ends 24 px from the right edge however long it is, with its baseline 18 px
  // above the bottom.
  st.Size = size;
  st.OutlineWidth = 2.5;
  st.ShadowOffset = 3;
  cairo_save(sp.Cv.Cr);
  SelectFont(sp.Cv.Cr, st.Family, true, size);
  const double w = TextAdvance(sp.Cv.Cr, text);
  cairo_restore(sp.Cv.Cr);
  PaintCaption(sp, text, W - 24 - w, H - 18, st);
}

// Each picture's text regions, worked out before the pictures are painted in parallel (they
// set the game's layout globals, one display mode at a time).
static std::map<std::string, std::vector<textregion>> Regions;

// Belongs after the whole scene and before the captions, so that the corners darken every layer
// but not the lettering.
static void Frame(canvas& cv, picturerng& rng) {
  (void)rng;
  PaintVignette(cv.Cr, W, H, 0.55);
}

// The moon over the night: its disc and a halo of the given reach.
static void PaintMoon(cairo_t* cr, double x, double y, double r, double halo) {
  PaintGlow(cr, x, y, halo, Hex(0x7080B0), 0.3);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  SetColour(cr, Hex(0xE4E8E0));
  cairo_fill(cr);
  cairo_arc(cr, x + r * 0.3, y - r * 0.2, r * 0.25, 0, 2 * M_PI);
  cairo_arc(cr, x - r * 0.3, y + r * 0.35, r * 0.18, 0, 2 * M_PI);
  SetColour(cr, Hex(0xC4C8C4));
  cairo_fill(cr);
}

// Night over the valley: the moon rises behind the great pyramid, the sky and the jungle keep
// dark and calm where the menu's lists (left) and the setup screen's key rows (right) lie; the
// camp fire, the hero and the logo light the foot of the picture.
static void MainMenu(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("mainmenu");
  cairo_t* cr = cv.Cr;
  PaintSky(cr, rng, W, 340, {Hex(0x05071A), Hex(0x20243E), 0, 0, 0, Hex(0), 0});
  cairo_rectangle(cr, 0, 339, W, H - 339);
  SetColour(cr, Hex(0x20243E));
  cairo_fill(cr);
  PaintStars(cr, rng, 0, 0, W, 240, 120, 0.8);
  PaintMoon(cr, 392, 268, 15, 150);  // between the lists and the panel
  PaintRidge(cr, 11, W, H, 320, 46, 0.6, Hex(0x111528));
  PaintPyramid(cr, 640, 322, 110, 54, 6, Hex(0x1A1E34), Hex(0x101322), 0);
  PaintHaze(cr, W, 280, 350, Hex(0x283058), 0.25);
  PaintPyramid(cr, 240, 356, 230, 98, 7, Hex(0x3A4060), Hex(0x1A1C30));
  PaintGlow(cr, 240, 266, 10, Hex(0xFF9040), 0.4);  // a lamp in the temple's doorway
  PaintJungle(cr, rng, 0, W, 342, H, 16, Hex(0x0A1014));
  PaintJungle(cr, rng, 0, W, 364, H, 22, Hex(0x060B0C), Hex(0x4A5A88), 0.25);
  PaintGround(cr, cv.Surface, W, H, 402, Hex(0x2A2018), Hex(0x100E0E), 11);
  PaintCampfire(cr, 476, 436, 26);
  PaintTinted(cr, Hex(0x080A18), 0.45, [&] { PaintHero(cr, 428, 442, 74, 0, false); });
  PaintFerns(cr, rng, -20, 150, H + 6, 90, Hex(0x040806), Hex(0x142018));
  PaintPalm(cr, 778, 470, 250, -0.2, Hex(0x030506));
  Frame(cv, rng);
  // The logo in the lower right, under the setup screen's panel and clear of every text.
  titlestyle st;
  st.Size = 44;
  st.OutlineWidth = 4;
  st.ShadowOffset = 4;
  PaintCaption(sp, "Tarnwick", 548, 424, st);
  titlestyle sub;
  sub.Size = 15;
  sub.OutlineWidth = 2;
  sub.ShadowOffset = 2;
  sub.Top = Hex(0xFFF0D0);
  sub.Bottom = Hex(0xE0C090);
  PaintCaption(sp, "The Heritage of the Kings", 552, 444, sub);
}

// Fills the polygon through the points (x, y, x, y, ...) in one colour.
static void FillShape(cairo_t* cr, std::initializer_list<double> xy, rgb c) {
  const double* p = xy.begin();
  cairo_move_to(cr, p[0], p[1]);
  for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr, p[i], p[i + 1]);
  cairo_close_path(cr);
  SetColour(cr, c);
  cairo_fill(cr);
}

// A sky darkening from the horizon up: stops of (y, colour) from the top down, filled down to
// the picture's foot.
static void PaintSkyBands(cairo_t* cr, std::initializer_list<std::pair<double, rgb>> stops) {
  const double last = (stops.end() - 1)->first;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, last);
  for (const auto& [y, c] : stops) cairo_pattern_add_color_stop_rgb(g, y / last, c.R, c.G, c.B);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// The expedition's camp at nightfall: the status panel and the player list lie on the darkening
// sky, the last of the sunset glows low behind the far pyramid, the tent and the fire light the
// lower left.
static void ChooseCharacter(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("choosecharacter");
  cairo_t* cr = cv.Cr;
  PaintSkyBands(
      cr, {{0, Hex(0x06061A)}, {150, Hex(0x140F2C)}, {250, Hex(0x2C1A38)}, {330, Hex(0x7A3A38)}});
  PaintStars(cr, rng, 0, 0, W, 160, 60, 0.6);
  PaintRidge(cr, 23, W, H, 316, 40, 0.5, Hex(0x1E1424));
  PaintPyramid(cr, 372, 318, 130, 84, 7, Hex(0x4A3040), Hex(0x24161E), 0);
  PaintRidge(cr, 26, W, H, 336, 22, 0.3, Hex(0x140E16));
  PaintJungle(cr, rng, 0, W, 346, H, 18, Hex(0x0C0C0E), Hex(0xA05040), 0.2);
  PaintGround(cr, cv.Surface, W, H, 392, Hex(0x3A2418), Hex(0x140E0C), 23);
  // the tent, its canvas lit from within
  PaintGlow(cr, 250, 410, 200, Hex(0xFF8030), 0.3);
  cairo_move_to(cr, 60, 420);
  cairo_line_to(cr, 135, 292);
  cairo_line_to(cr, 215, 420);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(60, 0, 215, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.32, 0.24, 0.16);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.82, 0.58, 0.32);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  FillShape(cr, {135, 292, 122, 420, 150, 420}, Hex(0x1A1008));  // the door
  PaintCampfire(cr, 256, 424, 22);
  PaintTinted(cr, Hex(0x1A0C10), 0.35, [&] {
    PaintHero(cr, 322, 436, 84, 0, true);
    PaintChest(cr, 364, 414, 36, false);
  });
  PaintFerns(cr, rng, 400, 580, H + 6, 120, Hex(0x060806), Hex(0x2A2418));
  PaintPalm(cr, 18, 462, 220, 0.2, Hex(0x040406));
  Frame(cv, rng);
  Caption(sp, "The Expedition Camp", 24);
}

// Inside the trading post by lamplight: the status panel, the item's picture and the goods
// list lie on the back wall in shade; the lamp hangs between them and lights the counter, the
// gun rack and the hero below.
static void Shopping(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("shopping");
  cairo_t* cr = cv.Cr;
  // the back wall, mottled adobe in shade
  cairo_rectangle(cr, 0, 0, W, H);
  SetColour(cr, Hex(0x22180F));
  cairo_fill(cr);
  AddGrain(cv.Surface, 0, 0, int(W), 330, 0.5, 37, 40.0);
  AddGrain(cv.Surface, 0, 0, int(W), 330, 0.12, 38, 6.0);
  // the lamp's light on the wall and the floor
  const double lx = 352, ly = 196;
  PaintGlow(cr, lx, ly + 60, 300, Hex(0xFF9A40), 0.2);
  // the gun rack on the wall, lit from the left
  for (int i = 0; i < 3; ++i) {
    const double y = 262 + i * 18, x = 500 + i * 8;
    cairo_rectangle(cr, x, y, 190 - i * 30, 4);
    cairo_rectangle(cr, x + 6, y + 2, 22, 7);
    SetColour(cr, Hex(0x4A4038));
    cairo_fill(cr);
    cairo_rectangle(cr, x + 120 - i * 30, y - 1, 44, 6);
    SetColour(cr, Hex(0x5A3418));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 488, 256, 6, 64);
  cairo_rectangle(cr, 700, 256, 6, 64);
  SetColour(cr, Hex(0x2A1A0C));
  cairo_fill(cr);
  // the counter
  cairo_rectangle(cr, 0, 336, 470, 14);
  SetColour(cr, Hex(0x7A5028));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 350, 460, 100);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 350, 0, 450);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.30, 0.18, 0.09);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.14, 0.08, 0.04);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, Hex(0x140A04), 0.6);
  cairo_set_line_width(cr, 1.5);
  for (double x = 22; x < 460; x += 36) {
    cairo_move_to(cr, x, 352);
    cairo_line_to(cr, x, 450);
  }
  cairo_stroke(cr);
  // the floor
  cairo_rectangle(cr, 460, 420, W - 460, 30);
  SetColour(cr, Hex(0x2A1A10));
  cairo_fill(cr);
  // goods on the counter: boxes of rounds, a rifle, the strongbox
  PaintCrate(cr, 40, 300, 58, 36, Hex(0x5A6A30), "9 mm");
  PaintCrate(cr, 112, 310, 50, 26, Hex(0x3A5A7A), "SMG");
  PaintCrate(cr, 176, 312, 44, 24, Hex(0x7A3A2A), "7.62");
  // a rifle laid on the counter
  FillShape(cr, {236, 330, 330, 326, 330, 330, 236, 334}, Hex(0x3A3A3E));
  FillShape(cr, {300, 327, 350, 324, 356, 334, 300, 334}, Hex(0x7A4420));
  PaintChest(cr, 384, 314, 40, true);
  // the hero among the crates and barrels by the door
  PaintBarrel(cr, 486, 424, 40, 58, Hex(0x6A4424));
  PaintTinted(cr, Hex(0x1A0C06), 0.3, [&] { PaintHero(cr, 548, 440, 96, 0, true); });
  PaintCrate(cr, 600, 380, 56, 42, Hex(0x6A4A28), "");
  PaintCrate(cr, 608, 342, 42, 34, Hex(0x7A5A30), "");
  // the lamp on its cord
  cairo_move_to(cr, lx, 0);
  cairo_line_to(cr, lx, ly - 16);
  SetColour(cr, Hex(0x100804));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  PaintGlow(cr, lx, ly, 60, Hex(0xFFC060), 0.6);
  FillShape(cr, {lx - 9, ly - 12, lx + 9, ly - 12, lx + 12, ly + 10, lx - 12, ly + 10},
            Hex(0xF8DCA0));
  cairo_rectangle(cr, lx - 13, ly + 10, 26, 4);
  cairo_rectangle(cr, lx - 8, ly - 16, 16, 4);
  SetColour(cr, Hex(0x2A1A0C));
  cairo_fill(cr);
  Frame(cv, rng);
  Caption(sp, "Trading Post", 24);
}

// The expedition's table by candlelight: the fastest times and the level list lie on the dark
// wood, the map of the land lies in the lamp's light at the lower left.
static void ChooseLevel(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("chooselevel");
  cairo_t* cr = cv.Cr;
  // the table: dark planks running away from the viewer, their seams clear of the lists' edges
  cairo_rectangle(cr, 0, 0, W, H);
  SetColour(cr, Hex(0x2A1A10));
  cairo_fill(cr);
  AddGrain(cv.Surface, 0, 0, int(W), int(H), 0.25, 91, 3.0);
  AddGrain(cv.Surface, 0, 0, int(W), int(H), 0.3, 92, 28.0);
  SetColour(cr, Hex(0x0E0804), 0.8);
  cairo_set_line_width(cr, 1.5);
  for (double x : {12.0, 150.0, 236.0, 372.0, 520.0, 612.0, 706.0, 790.0}) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x + 3, H);
  }
  cairo_stroke(cr);
  // the candle's light
  const double lx = 372, ly = 96;
  PaintGlow(cr, 250, 300, 330, Hex(0xFFA050), 0.22);
  PaintGlow(cr, lx, ly, 120, Hex(0xFFB060), 0.2);
  // the map, lying a little askew, with its shadow
  const double mx[4] = {34, 410, 418, 40}, my[4] = {168, 158, 432, 440};
  auto mapPath = [&](double dx, double dy) {
    cairo_move_to(cr, mx[0] + dx, my[0] + dy);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, mx[i] + dx, my[i] + dy);
    cairo_close_path(cr);
  };
  mapPath(6, 7);
  SetColour(cr, {0, 0, 0}, 0.45);
  cairo_fill(cr);
  cairo_save(cr);
  mapPath(0, 0);
  cairo_clip(cr);
  // map space: a 380 x 276 sheet turned with the paper
  cairo_translate(cr, mx[0], my[0]);
  cairo_rotate(cr, std::atan2(my[1] - my[0], mx[1] - mx[0]));
  const double mw = 380, mh = 276;
  cairo_pattern_t* g =
      cairo_pattern_create_radial(mw * 0.55, mh * 0.5, 30, mw * 0.55, mh * 0.5, mw * 0.62);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.88, 0.80, 0.60);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.62, 0.48, 0.30);
  cairo_rectangle(cr, -10, -10, mw + 20, mh + 20);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_move_to(cr, 0, 226);  // the coast and the sea
  for (double x = 0; x <= mw; x += 8)
    cairo_line_to(cr, x, 226 + 14 * std::sin(x * 0.03) + 8 * std::sin(x * 0.09));
  cairo_line_to(cr, mw, mh);
  cairo_line_to(cr, 0, mh);
  cairo_close_path(cr);
  SetColour(cr, Hex(0x5A8AA0), 0.45);
  cairo_fill(cr);
  for (int i = 0; i < 26; ++i) {  // jungle marks
    const double x = rng.Range(20, 360), y = rng.Range(60, 210);
    cairo_arc(cr, x, y, 2.5, M_PI, 2 * M_PI);
    SetColour(cr, Hex(0x3A5A2A), 0.6);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
  }
  // the eight areas along the route
  const double px[8] = {40, 92, 150, 120, 190, 250, 230, 320};
  const double py[8] = {196, 160, 186, 118, 92, 146, 60, 44};
  SetColour(cr, Hex(0x8A1A10), 0.85);
  cairo_set_line_width(cr, 2);
  const double dash[] = {5, 4};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, px[0], py[0]);
  for (int i = 1; i < 8; ++i) cairo_line_to(cr, px[i], py[i]);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  for (int i = 0; i < 8; ++i) {
    PaintPyramid(cr, px[i], py[i] + 5, 24, 21, 4, Hex(0x8A6A40), Hex(0x4A3418), 0);
    cairo_arc(cr, px[i], py[i] + 11, 7.5, 0, 2 * M_PI);
    SetColour(cr, Hex(0x8A1A10));
    cairo_fill(cr);
    SelectFont(cr, "DejaVu Serif", true, 9.5);
    char n[2] = {char('1' + i), 0};
    cairo_move_to(cr, px[i] - 3, py[i] + 14.5);
    cairo_set_source_rgb(cr, 1, 0.95, 0.8);
    cairo_show_text(cr, n);
  }
  PaintFret(cr, 6, mh - 18, mw - 12, 11, Hex(0x7A4A20));
  cairo_restore(cr);
  AddGrain(cv.Surface, 30, 150, 396, 296, 0.18, 93, 3.0);
  // on the table: the compass, the hat, the candle
  const double cx = 500, cy = 378;
  cairo_arc(cr, cx + 3, cy + 4, 30, 0, 2 * M_PI);
  SetColour(cr, {0, 0, 0}, 0.4);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 30, 0, 2 * M_PI);
  SetColour(cr, Hex(0x9A7A30));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 25, 0, 2 * M_PI);
  SetColour(cr, Hex(0xD8CCA8));
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) {
    const double a = i * M_PI / 2 + 0.3;
    cairo_move_to(cr, cx + std::cos(a) * 22, cy + std::sin(a) * 22);
    cairo_line_to(cr, cx + std::cos(a + M_PI / 4) * 5, cy + std::sin(a + M_PI / 4) * 5);
    cairo_line_to(cr, cx, cy);
    cairo_close_path(cr);
    SetColour(cr, i == 0 ? Hex(0x8A1A10) : Hex(0x3A2010));
    cairo_fill(cr);
  }
  cairo_save(cr);  // the hat, seen from above
  cairo_translate(cr, 700, 366);
  cairo_scale(cr, 1, 0.8);
  cairo_arc(cr, 4, 6, 46, 0, 2 * M_PI);
  SetColour(cr, {0, 0, 0}, 0.4);
  cairo_fill(cr);
  cairo_arc(cr, 0, 0, 46, 0, 2 * M_PI);
  SetColour(cr, Hex(0x5A4020));
  cairo_fill(cr);
  cairo_arc(cr, 0, 0, 28, 0, 2 * M_PI);
  SetColour(cr, Hex(0x7A5A30));
  cairo_fill(cr);
  cairo_arc(cr, 0, 0, 30, 0, 2 * M_PI);
  SetColour(cr, Hex(0x2A1A0C));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_restore(cr);
  // the candle, in the gap between the lists
  cairo_rectangle(cr, lx - 6, ly - 4, 12, 34);
  SetColour(cr, Hex(0xE8DCC0));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, lx, ly + 30);
  cairo_scale(cr, 1, 0.35);
  cairo_arc(cr, 0, 0, 16, 0, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Hex(0x6A5A40));
  cairo_fill(cr);
  PaintGlow(cr, lx, ly - 12, 26, Hex(0xFFD080), 0.7);
  cairo_move_to(cr, lx, ly - 4);
  cairo_curve_to(cr, lx - 5, ly - 10, lx - 1, ly - 18, lx, ly - 22);
  cairo_curve_to(cr, lx + 2, ly - 16, lx + 5, ly - 10, lx, ly - 4);
  SetColour(cr, Hex(0xFFF0B0));
  cairo_fill(cr);
  PaintVignette(cr, W, H, 0.6);
  Caption(sp, "The Road to the Kings' Heritage", 20);
}

// Stone blocks of a wall in rows (course tops from the top down), the joints staggered; the
// mortar is a shade darker than the stone. Rows and joints are placed clear of the screens'
// text regions' edges by the caller.
static void PaintBlockWall(canvas& cv, picturerng& rng, std::initializer_list<double> courses,
                           double blockW, rgb stone, uint32_t seed) {
  cairo_t* cr = cv.Cr;
  cairo_rectangle(cr, 0, 0, W, H);
  SetColour(cr, stone);
  cairo_fill(cr);
  AddGrain(cv.Surface, 0, 0, int(W), int(H), 0.35, seed, 18.0);
  AddGrain(cv.Surface, 0, 0, int(W), int(H), 0.15, seed + 1, 2.0);
  SetColour(cr, Mix(stone, {0, 0, 0}, 0.5), 0.9);
  cairo_set_line_width(cr, 1.5);
  double prev = 0;
  int row = 0;
  for (double y : courses) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, W, y);
    for (double x = (row % 2 ? blockW * 0.5 : 0) + rng.Range(-10, 10); x < W; x += blockW) {
      cairo_move_to(cr, x, prev);
      cairo_line_to(cr, x, y);
    }
    prev = y;
    ++row;
  }
  cairo_stroke(cr);
}

// The treasure chamber: the vault's wall in deep shade under the reward lines and the fastest
// times, the gold, the chest and the hero in the torchlight below.
static void Completed(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("completed");
  cairo_t* cr = cv.Cr;
  PaintBlockWall(cv, rng, {80, 114, 224, 262, 300, 338, 376}, 96, Hex(0x3A2C1E), 47);
  // the shade deepens upward into the vault
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 330);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.01, 0.01, 0.01, 0.93);
  cairo_pattern_add_color_stop_rgba(g, 0.55, 0.01, 0.01, 0.01, 0.82);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.01, 0.01, 0.01, 0.2);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // the floor
  cairo_rectangle(cr, 0, 392, W, H - 392);
  g = cairo_pattern_create_linear(0, 392, 0, H);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.16, 0.11, 0.07);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.34, 0.24, 0.14);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  PaintTorch(cr, 96, 292, 26);
  PaintTorch(cr, 640, 292, 26);
  // the golden mask of the kings on its stepped altar at the back
  const double ax = 560;
  for (int i = 0; i < 3; ++i) {
    const double w = 96 - i * 20, h = 14, y = 392 - (i + 1) * h;
    cairo_rectangle(cr, ax - w / 2, y, w, h);
    g = cairo_pattern_create_linear(ax - w / 2, 0, ax + w / 2, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.32, 0.22);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.16, 0.11, 0.08);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  PaintFret(cr, ax - 46, 380, 92, 10, Hex(0x2A1C10));
  PaintGlow(cr, ax, 318, 70, Hex(0xFFD070), 0.35);
  for (int i = 0; i < 5; ++i) {  // the plumes of the headdress
    const double a = -M_PI / 2 + (i - 2) * 0.42;
    cairo_save(cr);
    cairo_translate(cr, ax, 322);
    cairo_rotate(cr, a + M_PI / 2);
    cairo_scale(cr, 7, 30);
    cairo_arc(cr, 0, -1, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, i % 2 ? Hex(0x2A7A5A) : Hex(0x1A5A40));
    cairo_fill(cr);
  }
  cairo_move_to(cr, ax - 20, 298);  // the face
  cairo_line_to(cr, ax + 20, 298);
  cairo_curve_to(cr, ax + 22, 320, ax + 16, 336, ax, 344);
  cairo_curve_to(cr, ax - 16, 336, ax - 22, 320, ax - 20, 298);
  cairo_close_path(cr);
  g = cairo_pattern_create_linear(ax - 20, 0, ax + 20, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.88, 0.46);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.6, 0.38, 0.08);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  for (double sx : {-1.0, 1.0}) {  // ear spools
    cairo_arc(cr, ax + sx * 25, 318, 6, 0, 2 * M_PI);
    SetColour(cr, Hex(0xD8A830));
    cairo_fill(cr);
    cairo_arc(cr, ax + sx * 25, 318, 2.5, 0, 2 * M_PI);
    SetColour(cr, Hex(0x2A7A5A));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, ax - 13, 312, 9, 3);  // eyes and mouth
  cairo_rectangle(cr, ax + 4, 312, 9, 3);
  cairo_rectangle(cr, ax - 7, 330, 14, 3);
  SetColour(cr, Hex(0x3A1E08));
  cairo_fill(cr);
  PaintGoldPile(cr, rng, 190, 440, 220, 64);
  PaintChest(cr, 330, 404, 62, true);
  PaintTinted(cr, Hex(0x2A1404), 0.15, [&] { PaintHero(cr, 250, 432, 88, 1); });
  Frame(cv, rng);
  Caption(sp, "Level Completed!", 26);
}

// The retreat by night: the texts lie on the clear night sky, the torches at the temple's door
// and the moon low over the jungle behind the running hero.
static void Escape(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("escape");
  valleystyle v{{Hex(0x03050F), Hex(0x1E2C4C), 0, 0, 0, Hex(0), 0},
                Hex(0x161E36),
                Hex(0x0E1626),
                Hex(0x34425E),
                0.35,
                330,
                300,
                120,
                Hex(0x4A5878),
                Hex(0x181C2C),
                Hex(0x0C161E),
                Hex(0x081014),
                Hex(0x04080A),
                Hex(0x90B0E0),
                0.22,
                Hex(0x141820),
                Hex(0x28303A)};
  PaintValley(cv.Cr, cv.Surface, rng, v, 59);
  cairo_t* cr = cv.Cr;
  PaintStars(cr, rng, 0, 0, W, 200, 70, 0.7);
  PaintMoon(cr, 708, 232, 18, 110);  // behind the palm's crown
  PaintTorch(cr, 290, 250, 20);      // torches at the temple door behind him
  PaintTorch(cr, 370, 250, 20);
  PaintTinted(cr, Hex(0x060A18), 0.35, [&] { PaintHero(cr, 170, 436, 84, 2, true); });
  PaintFerns(cr, rng, 240, 420, H + 6, 130, Hex(0x04080A), Hex(0x1A2A3A));
  PaintPalm(cr, 760, 460, 240, -0.2, Hex(0x020406));
  PaintFerns(cr, rng, -30, 90, H + 6, 150, Hex(0x04080A), Hex(0x1A2A3A));
  Frame(cv, rng);
  titlestyle st;
  st.Top = Hex(0xD8E4FF);
  st.Bottom = Hex(0x7A90C0);
  st.Outline = Hex(0x080C18);
  Caption(sp, "Retreat!", 26, st);
}

// Added to every x of the grave group, whose own coordinates are laid out around x 200; the cross
// therefore stands at x 580. Change this value to move mound, cross, scarf, hat and stone
// together.
static constexpr double kGraveX = 380;

// The grave in the rain at night: a storm sky black above the texts, the rain showing where the
// last light falls, the hat and the scarf on the cross.
static void Funeral(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("funeral");
  valleystyle v{{Hex(0x040508), Hex(0x262E3C), 0, 0, 0, Hex(0), 0},
                Hex(0x2E3238),
                Hex(0x22262A),
                Hex(0x4A5058),
                0.4,
                450,
                240,
                120,
                Hex(0x4A4A46),
                Hex(0x242422),
                Hex(0x141A16),
                Hex(0x0C120E),
                Hex(0x060A08),
                Hex(0),
                0,
                Hex(0x22221C),
                Hex(0x3A3A30),
                412};
  PaintValley(cv.Cr, cv.Surface, rng, v, 71);
  cairo_t* cr = cv.Cr;
  // heavy clouds rolling low over the hills
  for (int i = 0; i < 14; ++i) {
    const double x = rng.Range(-40, W + 40), y = rng.Range(190, 250), r = rng.Range(30, 60);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 2.4, 0.7);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, Mix(Hex(0x262A34), Hex(0x343A3A), rng.Uniform()), 0.35);
    cairo_fill(cr);
  }
  // the jungle crowds in close, dark under the "Main Menu" row
  PaintJungle(cr, rng, 0, W, 258, H, 18, Hex(0x0E1810));
  PaintJungle(cr, rng, 0, W, 292, H, 24, Hex(0x08100A), Hex(0x50605C), 0.15);
  PaintGround(cr, cv.Surface, W, H, 412, Hex(0x403A2C), Hex(0x1A1C18), 71);
  // a grave mound with a wooden cross, the hat and the red scarf on it
  // on the right: the game over screen's "Main Menu" row lies over the lower left
  cairo_save(cr);
  cairo_translate(cr, 200 + kGraveX, 420);
  cairo_scale(cr, 90, 24);
  cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Hex(0x2A1E14));
  cairo_fill(cr);
  cairo_rectangle(cr, 194 + kGraveX, 300, 12, 112);
  cairo_rectangle(cr, 166 + kGraveX, 326, 68, 11);
  SetColour(cr, Hex(0x4A3420));
  cairo_fill(cr);
  cairo_move_to(cr, 200 + kGraveX, 338);  // the scarf
  cairo_curve_to(cr, 214 + kGraveX, 350, 218 + kGraveX, 370, 212 + kGraveX, 390);
  cairo_set_line_width(cr, 5);
  SetColour(cr, Hex(0x901C14));
  cairo_stroke(cr);
  cairo_save(cr);  // the hat on top
  cairo_translate(cr, 200 + kGraveX, 300);
  cairo_scale(cr, 1, 0.3);
  cairo_arc(cr, 0, 0, 22, 0, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Hex(0x5A4428));
  cairo_fill(cr);
  cairo_move_to(cr, 188 + kGraveX, 300);
  cairo_curve_to(cr, 188 + kGraveX, 284, 212 + kGraveX, 284, 212 + kGraveX, 300);
  cairo_close_path(cr);
  cairo_fill(cr);
  // a grave lantern, the one warm light in the rain
  PaintGlow(cr, 508, 404, 70, Hex(0xFF9A40), 0.35);
  cairo_rectangle(cr, 501, 396, 14, 18);
  SetColour(cr, Hex(0xFFD080), 0.9);
  cairo_fill(cr);
  cairo_rectangle(cr, 499, 392, 18, 4);
  cairo_rectangle(cr, 499, 414, 18, 3);
  SetColour(cr, Hex(0x1A1612));
  cairo_fill(cr);
  AddGrain(cv.Surface, 0, 240, int(W), 210, 0.35, 72, 5.0);
  PaintPalm(cr, 40, 460, 240, 0.12, Hex(0x060A08));
  // rain, showing only below the black of the storm
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < 300; ++i) {
    const double x = rng.Range(-40, W), y = rng.Range(150, H);
    const double shown = std::clamp((y - 150) / 150, 0.0, 1.0);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 5, y + 18);
    cairo_set_source_rgba(cr, 0.7, 0.75, 0.8, shown * rng.Range(0.1, 0.25));
    cairo_stroke(cr);
  }
  Frame(cv, rng);
  titlestyle st;
  st.Top = Hex(0xE0E0E0);
  st.Bottom = Hex(0x8A8A8A);
  st.Outline = Hex(0x101010);
  Caption(sp, "Game Over", 26, st);
}

// The picture fills the top-left 800 x 450; its last column and row are carried out to the
// canvas edge so that filtering at the picture's border reads the picture's own colours.
static void PadCanvas(canvas& cv) {
  cairo_surface_flush(cv.Surface);
  int stride = cairo_image_surface_get_stride(cv.Surface);
  unsigned char* d = cairo_image_surface_get_data(cv.Surface);
  for (int y = 0; y < ScreenCanvasHeight; ++y) {
    // The source row is the pixel's own row, or the last picture row for lines below it; the
    // column is held in the same way, so the corner beyond both edges repeats pixel (799, 449).
    // Only pixels outside the picture are written, so no source pixel changes on the way.
    uint32_t* row = reinterpret_cast<uint32_t*>(d + std::min(y, ScreenPictureHeight - 1) * stride);
    uint32_t* out = reinterpret_cast<uint32_t*>(d + y * stride);
    for (int x = 0; x < ScreenCanvasWidth; ++x)
      if (x >= ScreenPictureWidth || y >= ScreenPictureHeight)
        out[x] = row[std::min(x, ScreenPictureWidth - 1)] | 0xFF000000u;
  }
  cairo_surface_mark_dirty(cv.Surface);
}

// Mean brightness step from a pixel to its right and lower neighbours, on a scale of 0 to 2: an
// even area gives 0, a black and white chequerboard of single pixels gives 2. The loops stop one
// column and one row early because the neighbours are read as well. A rectangle that is empty or
// outside the picture gives 0.
double Busyness(const rgbaimage& img, const picrect& r) {
  auto lum = [&](int x, int y) {
    const uint8_t* p = img.At(x, y);
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
  };
  double sum = 0;
  int n = 0;
  for (int y = std::max(0, int(r.Y0)); y < std::min(ScreenPictureHeight - 1, int(r.Y1)); ++y)
    for (int x = std::max(0, int(r.X0)); x < std::min(ScreenPictureWidth - 1, int(r.X1)); ++x) {
      const double l = lum(x, y);
      sum += std::abs(lum(x + 1, y) - l) + std::abs(lum(x, y + 1) - l);
      ++n;
    }
  return n ? sum / n : 0;
}

// Returns one line per broken limit, so a region that is both busy and bright appears twice; an
// empty list means that all regions pass. Regions on panels have their own limit for detail and
// none for brightness. A value equal to its limit passes, and a region without pixels counts as
// dark and even.
std::vector<std::string> RestlessTextRegions(const std::string& picture,
                                             const std::vector<textregion>& regions,
                                             const rgbaimage& img) {
  std::vector<std::string> faults;
  for (const textregion& r : regions) {
    const bool panel = r.Group == "menu rows" || r.Group == "item picture";
    double lum = 0;
    int n = 0;
    for (int y = std::max(0, int(r.Rect.Y0)); y < std::min(ScreenPictureHeight, int(r.Rect.Y1));
         ++y)
      for (int x = std::max(0, int(r.Rect.X0)); x < std::min(ScreenPictureWidth, int(r.Rect.X1));
           ++x) {
        const uint8_t* p = img.At(x, y);
        lum += (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
        ++n;
      }
    lum = n ? lum / n : 0;
    const double busy = Busyness(img, r.Rect);
    char line[200];
    if (busy > (panel ? kBusyUnderPanel : kBusyUnderText)) {
      std::snprintf(line, sizeof line, "%s: the %s lie on busy detail (%.4f, at most %.4f)",
                    picture.c_str(), r.Group.c_str(), busy,
                    panel ? kBusyUnderPanel : kBusyUnderText);
      faults.push_back(line);
    }
    if (!panel && lum > kBrightUnderText) {
      std::snprintf(line, sizeof line, "%s: the %s lie on a bright part (%.3f, at most %.3f)",
                    picture.c_str(), r.Group.c_str(), lum, kBrightUnderText);
      faults.push_back(line);
    }
  }
  return faults;
}

std::string PlateUnder(const rgbaimage& img, const picrect& r) {
  const int x0 = std::max(0, int(r.X0)), x1 = std::min(ScreenPictureWidth - 1, int(r.X1));
  const int y0 = std::max(0, int(r.Y0)), y1 = std::min(ScreenPictureHeight - 1, int(r.Y1));
  auto lum = [&](int x, int y) {
    const uint8_t* p = img.At(x, y);
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
  };
  // The straight edges: runs of PlateEdgeRun pixels stepping the same way by PlateEdgeStep,
  // down a column (an upright edge between x and x + 1) or along a row (a flat one).
  struct run {
    int X, Y0, Y1;  // upright: column x, rows y0..y1; flat: row x, columns y0..y1
  };
  std::vector<run> upright, flat;
  auto collect = [&](bool down, std::vector<run>& out) {
    const int outerA = down ? x0 : y0, outerB = down ? x1 : y1;
    const int innerA = down ? y0 : x0, innerB = down ? y1 : x1;
    for (int o = outerA; o < outerB; ++o) {
      int start = innerA, sign = 0;
      for (int i = innerA; i <= innerB; ++i) {
        int s = 0;
        if (i < innerB) {
          const double d = down ? lum(o + 1, i) - lum(o, i) : lum(i, o + 1) - lum(i, o);
          s = d >= PlateEdgeStep ? 1 : d <= -PlateEdgeStep ? -1 : 0;
        }
        if (s != sign || i == innerB) {
          if (sign != 0 && i - start >= PlateEdgeRun) out.push_back({o, start, i - 1});
          start = i;
          sign = s;
        }
      }
    }
  };
  collect(true, upright);
  collect(false, flat);
  // A plate shows a corner: an upright edge and a flat one that meet at their ends.
  for (const run& u : upright)
    for (const run& f : flat) {
      const bool rowMeets = std::abs(f.X - u.Y0) <= 2 || std::abs(f.X - u.Y1) <= 2;
      const bool columnMeets = std::abs(u.X - f.Y0) <= 2 || std::abs(u.X - f.Y1) <= 2;
      if (rowMeets && columnMeets) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "a plate with a corner at %d,%d (straight edges of %d and %d pixels)", u.X,
                      f.X, u.Y1 - u.Y0 + 1, f.Y1 - f.Y0 + 1);
        return line;
      }
    }
  return "";
}

namespace {

// Brightness (luma, 0..1) of the 800 x 450 picture with running sums along its rows and down
// its columns, so a band's mean costs two lookups.
struct brightness {
  static constexpr int W = ScreenPictureWidth, H = ScreenPictureHeight;
  std::vector<double> Rows, Columns;  // Rows[y * (W + 1) + x]: sum of row y left of x
  explicit brightness(const rgbaimage& img)
      : Rows(size_t(H) * (W + 1)), Columns(size_t(W) * (H + 1)) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint8_t* p = img.At(x, y);
        const double l = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
        Rows[size_t(y) * (W + 1) + x + 1] = Rows[size_t(y) * (W + 1) + x] + l;
        Columns[size_t(x) * (H + 1) + y + 1] = Columns[size_t(x) * (H + 1) + y] + l;
      }
  }
  // Means over [a, b) of row y, or of column x.
  double Row(int y, int a, int b) const {
    return (Rows[size_t(y) * (W + 1) + b] - Rows[size_t(y) * (W + 1) + a]) / (b - a);
  }
  double Column(int x, int a, int b) const {
    return (Columns[size_t(x) * (H + 1) + b] - Columns[size_t(x) * (H + 1) + a]) / (b - a);
  }
};

}  // namespace

std::vector<regionedge> RegionEdges(const std::vector<textregion>& regions, const rgbaimage& img) {
  const brightness br(img);
  const int W = brightness::W, H = brightness::H, n = EdgeBand;
  double reference = 0;
  long count = 0;
  for (int y = 0; y < H; ++y)
    for (int x = n; x + n <= W; ++x, ++count)
      reference += std::abs(br.Row(y, x, x + n) - br.Row(y, x - n, x));
  for (int x = 0; x < W; ++x)
    for (int y = n; y + n <= H; ++y, ++count)
      reference += std::abs(br.Column(x, y, y + n) - br.Column(x, y - n, y));
  reference /= double(count);
  std::vector<regionedge> out;
  for (const textregion& r : regions) {
    const int x0 = int(std::lround(r.Rect.X0)), x1 = int(std::lround(r.Rect.X1));
    const int y0 = int(std::lround(r.Rect.Y0)), y1 = int(std::lround(r.Rect.Y1));
    double worst = 0;
    for (int d = -EdgeInside; d <= EdgeOutside; ++d) {
      // The four sides of the region grown by d; a side whose bands leave the picture is left
      // out (the picture's edge is no box edge).
      const int l = x0 - d, rt = x1 + d, t = y0 - d, b = y1 + d;
      // The mean step across column (upright) or row at, along [from, to); its sign tells
      // outside from inside, and only its size counts.
      auto across = [&](bool upright, int at, int from, int to) {
        if (at - n < 0 || at + n > (upright ? W : H) || to <= from) return;
        double sum = 0;
        for (int i = from; i < to; ++i)
          sum += upright ? br.Row(i, at, at + n) - br.Row(i, at - n, at)
                         : br.Column(i, at, at + n) - br.Column(i, at - n, at);
        worst = std::max(worst, std::abs(sum / (to - from)));
      };
      const int ya = std::max(t, 0), yb = std::min(b, H), xa = std::max(l, 0), xb = std::min(rt, W);
      across(true, l, ya, yb);
      across(true, rt, ya, yb);
      across(false, t, xa, xb);
      across(false, b, xa, xb);
    }
    out.push_back({r.Group, worst, reference});
  }
  return out;
}

std::vector<std::string> BoxedTextRegions(const std::string& picture,
                                          const std::vector<textregion>& regions,
                                          const rgbaimage& img) {
  std::vector<std::string> faults;
  for (const regionedge& e : RegionEdges(regions, img))
    if (e.Step > MostEdgeStep * e.Reference) {
      char line[200];
      std::snprintf(line, sizeof line,
                    "%s: the %s show as a box (a step of %.4f across their border, at most %.1f "
                    "x %.4f)",
                    picture.c_str(), e.Group.c_str(), e.Step, MostEdgeStep, e.Reference);
      faults.push_back(line);
    }
  return faults;
}

void WriteScreens(const std::string& dir,
                  std::map<std::string, std::vector<paintedcaption>>* captions) {
  struct {
    const char* file;
    void (*paint)(screenpaint&);
  } screens[] = {{"mainmenu.jpg", MainMenu},   {"choosecharacter.jpg", ChooseCharacter},
                 {"shopping.jpg", Shopping},   {"chooselevel.jpg", ChooseLevel},
                 {"completed.jpg", Completed}, {"escape.jpg", Escape},
                 {"funeral.jpg", Funeral}};
  for (auto& s : screens) Regions[s.file] = TextRegions(s.file);
  // Painted in parallel, each checked against its own text regions.
  struct painted {
    std::unique_ptr<screenpaint> Paint = std::make_unique<screenpaint>();
    std::vector<std::string> Faults;
    std::vector<regionedge> Edges;
  };
  std::vector<std::future<painted>> jobs;
  for (auto& s : screens)
    jobs.push_back(std::async(std::launch::async, [s] {
      painted p;
      canvas& cv = p.Paint->Cv;
      cairo_save(cv.Cr);
      cairo_rectangle(cv.Cr, 0, 0, W, H);
      cairo_clip(cv.Cr);
      s.paint(*p.Paint);
      cairo_restore(cv.Cr);
      PadCanvas(cv);
      const std::vector<textregion>& regions = Regions.at(s.file);
      const rgbaimage img = ToRgba(cv.Surface);
      p.Faults = CaptionsOverTexts(s.file, regions, p.Paint->Captions);
      for (std::string& f : p.Paint->Faults) p.Faults.push_back(std::string(s.file) + ": " + f);
      for (std::string& f : RestlessTextRegions(s.file, regions, img)) p.Faults.push_back(f);
      for (std::string& f : BoxedTextRegions(s.file, regions, img)) p.Faults.push_back(f);
      p.Edges = RegionEdges(regions, img);
      return p;
    }));
  std::vector<painted> done;
  for (auto& j : jobs) done.push_back(j.get());
  std::vector<std::string> faults;
  std::map<std::string, cairo_surface_t*> surfaces;
  for (size_t i = 0; i < done.size(); ++i) {
    for (const regionedge& e : done[i].Edges)
      std::printf("screen picture: %s, %s: border step %.2f of the picture's own (at most %.1f)\n",
                  screens[i].file, e.Group.c_str(), e.Step / e.Reference, MostEdgeStep);
    for (std::string& f : done[i].Faults) faults.push_back(f);
    surfaces[screens[i].file] = done[i].Paint->Cv.Surface;
  }
  // Every text against what lies under it, as the screens draw them (one thread: the text
  // routines work on the game's globals); the lowest of each frame is printed.
  rgbaimage fontImg = DrawFontPicture();
  cairo_surface_t* font = ToSurface(fontImg);
  std::map<std::string, textcontrast> lowest;
  std::vector<std::string> frames;
  for (const textcontrast& c : TextContrasts(font, surfaces)) {
    if (!lowest.count(c.Frame)) frames.push_back(c.Frame);
    if (!lowest.count(c.Frame) ||
        c.Ratio / c.Needed < lowest[c.Frame].Ratio / lowest[c.Frame].Needed)
      lowest[c.Frame] = c;
    if (c.Ratio < c.Needed) {
      char line[300];
      std::snprintf(line, sizeof line,
                    "%s: \"%s\" (%06X) stands out %.2f : 1 from what lies under it (%.3f) at "
                    "%d x %d, at least %.1f : 1",
                    c.Frame.c_str(), c.Text.c_str(), unsigned(c.Colour), c.Ratio, c.Under, c.Width,
                    c.Height, c.Needed);
      faults.push_back(line);
    }
  }
  cairo_surface_destroy(font);
  for (const std::string& f : frames) {
    const textcontrast& c = lowest[f];
    std::printf("screen contrast: %s: lowest %.2f : 1 (at least %.1f), \"%s\" at %d x %d\n",
                f.c_str(), c.Ratio, c.Needed, c.Text.c_str(), c.Width, c.Height);
  }
  if (!faults.empty()) {
    std::string all = "screen picture:";
    for (const std::string& f : faults) all += "\n  " + f;
    throw std::runtime_error(all);
  }
  std::map<std::string, std::vector<paintedcaption>> found;
  for (size_t i = 0; i < done.size(); ++i) {
    WriteJpeg(done[i].Paint->Cv.Surface, dir + "/" + screens[i].file, 92);
    found[screens[i].file] = std::move(done[i].Paint->Captions);
  }
  if (captions) *captions = std::move(found);
}

}  // namespace content
