#include "screens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <vector>

#include "canvas.h"
#include "scenery.h"

namespace content {

static constexpr double W = ScreenPictureWidth, H = ScreenPictureHeight;

static void Frame(canvas& cv, picturerng& rng) {
  (void)rng;
  PaintVignette(cv.Cr, W, H, 0.55);
}

// Small label in the picture's lower left.
static void Caption(cairo_t* cr, const char* text, double size = 26) {
  titlestyle st;
  st.Size = size;
  st.OutlineWidth = 2.5;
  st.ShadowOffset = 3;
  DrawTitleText(cr, text, 24, 24 + size, st);
}

static void MainMenu(canvas& cv) {
  picturerng rng("mainmenu");
  valleystyle v{{Hex(0x2A4A8A), Hex(0xF4B070), 250, 255, 18, Hex(0xFFD890), 5, 0.3, Hex(0xFFE0C0)},
                Hex(0x6A7A9A),
                Hex(0x4A6A6A),
                Hex(0xF0C090),
                0.35,
                270,
                300,
                170,
                Hex(0xD8B078),
                Hex(0x7A5A48),
                Hex(0x3A5A3A),
                Hex(0x23402A),
                Hex(0x12241A),
                Hex(0xFFD080),
                0.35,
                Hex(0x6A5030),
                Hex(0x8A7A48)};
  PaintValley(cv.Cr, cv.Surface, rng, v, 11);
  cairo_t* cr = cv.Cr;
  // framing palms and the lit path to the temple
  PaintPalm(cr, 40, 460, 260, 0.18, Hex(0x0C1A10));
  PaintPalm(cr, 730, 460, 230, -0.2, Hex(0x0C1A10));
  cairo_move_to(cr, 170, H);
  cairo_line_to(cr, 236, 372);
  cairo_line_to(cr, 262, 372);
  cairo_line_to(cr, 380, H);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xB09060), 0.55);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i)
    PaintStoneBlock(cr, 190 + i * 30 + (i % 2) * 6, 410 + (i % 3) * 8, 26, 14, Hex(0x9A8A70));
  PaintGrass(cr, rng, 0, W, 376, H, 260, Hex(0x4A6A2A));
  PaintHero(cr, 300, 428, 78, 0, true);
  PaintFerns(cr, rng, -20, 150, H + 6, 150, Hex(0x12301A), Hex(0x6A9A40));
  PaintFerns(cr, rng, 620, 820, H + 6, 150, Hex(0x12301A), Hex(0x6A9A40));
  Frame(cv, rng);
  titlestyle st;
  // Small enough to end left of the menu panel the main menu lays over the right.
  st.Size = 72;
  st.OutlineWidth = 5;
  st.ShadowOffset = 6;
  DrawTitleText(cr, "Tarnwick", 32, 104, st);
  titlestyle sub;
  sub.Size = 20;
  sub.OutlineWidth = 2;
  sub.ShadowOffset = 2;
  sub.Top = Hex(0xFFF0D0);
  sub.Bottom = Hex(0xE0C090);
  DrawTitleText(cr, "The Heritage of the Kings", 40, 142, sub);
}

static void ChooseCharacter(canvas& cv) {
  picturerng rng("choosecharacter");
  valleystyle v{{Hex(0x1A1A4A), Hex(0xD06A40), 620, 290, 14, Hex(0xFF9050), 3, 0.25, Hex(0xFFB090)},
                Hex(0x4A3A5A),
                Hex(0x2A2A3A),
                Hex(0xC07060),
                0.3,
                560,
                240,
                170,
                Hex(0x9A6A5A),
                Hex(0x3A2A30),
                Hex(0x2A2A2A),
                Hex(0x1A2018),
                Hex(0x0A100C),
                Hex(0xFF9060),
                0.25,
                Hex(0x2A1A10),
                Hex(0x4A3020)};
  PaintValley(cv.Cr, cv.Surface, rng, v, 23);
  cairo_t* cr = cv.Cr;
  // the base camp: a tent and a fire, the hero beside it
  PaintGlow(cr, 250, 400, 220, Hex(0xFF8030), 0.45);
  cairo_move_to(cr, 60, 420);
  cairo_line_to(cr, 130, 300);
  cairo_line_to(cr, 210, 420);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(60, 0, 210, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.35, 0.3, 0.2);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.65, 0.4);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_move_to(cr, 130, 300);
  cairo_line_to(cr, 118, 420);
  cairo_line_to(cr, 146, 420);
  cairo_close_path(cr);
  SetColour(cr, Hex(0x1A1008));
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {  // fire logs and flame
    cairo_move_to(cr, 230 + i * 8, 428);
    cairo_line_to(cr, 250 + (i - 2) * 3, 412);
  }
  cairo_set_line_width(cr, 4);
  SetColour(cr, Hex(0x3A2010));
  cairo_stroke(cr);
  PaintTorch(cr, 250, 420, 30);
  PaintHero(cr, 320, 434, 84, 0, true);
  PaintChest(cr, 360, 412, 36, false);
  PaintFerns(cr, rng, 380, 560, H + 6, 130, Hex(0x0A140C), Hex(0x3A4A20));
  PaintPalm(cr, 20, 460, 250, 0.2, Hex(0x080C08));
  Frame(cv, rng);
  Caption(cr, "The Expedition Camp");
}

static void Shopping(canvas& cv) {
  picturerng rng("shopping");
  valleystyle v{{Hex(0x3A7ACA), Hex(0xE8E0B0), 120, 80, 16, Hex(0xFFF0B0), 5, 0.5, Hex(0xFFFFFF)},
                Hex(0x7A9AAA),
                Hex(0x5A7A5A),
                Hex(0xE0E0C0),
                0.3,
                640,
                260,
                180,
                Hex(0xE0C8A0),
                Hex(0x8A7058),
                Hex(0x4A7A3A),
                Hex(0x2A5A2A),
                Hex(0x163018),
                Hex(0xFFF0A0),
                0.3,
                Hex(0x7A5A30),
                Hex(0xA08A50)};
  PaintValley(cv.Cr, cv.Surface, rng, v, 37);
  cairo_t* cr = cv.Cr;
  // the trading post: a hut with a thatched roof, a counter, crates and hung guns
  cairo_rectangle(cr, 30, 250, 220, 170);
  cairo_pattern_t* g = cairo_pattern_create_linear(30, 0, 250, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.36, 0.18);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.3, 0.18, 0.08);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, Hex(0x2A1808), 0.7);
  cairo_set_line_width(cr, 1.5);
  for (double x = 40; x < 250; x += 14) {
    cairo_move_to(cr, x, 250);
    cairo_line_to(cr, x, 420);
  }
  cairo_stroke(cr);
  cairo_rectangle(cr, 60, 290, 160, 80);  // the dark opening
  SetColour(cr, Hex(0x180C04));
  cairo_fill(cr);
  PaintGlow(cr, 140, 300, 70, Hex(0xFFB050), 0.5);
  for (int i = 0; i < 3; ++i) {  // guns on the back wall
    double y = 305 + i * 20;
    cairo_rectangle(cr, 80, y, 110 - i * 20, 5);
    cairo_rectangle(cr, 80, y, 14, 10);
    SetColour(cr, Hex(0x5A5048));
    cairo_fill(cr);
  }
  cairo_move_to(cr, 10, 262);  // thatched roof
  cairo_line_to(cr, 140, 200);
  cairo_line_to(cr, 272, 262);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xC09A50));
  cairo_fill(cr);
  SetColour(cr, Hex(0x7A5A28), 0.8);
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < 40; ++i) {
    double x = 14 + i * 6.4;
    cairo_move_to(cr, x, 262);
    cairo_line_to(cr, 140 + (x - 140) * 0.6, 222);
  }
  cairo_stroke(cr);
  cairo_rectangle(cr, 50, 360, 180, 18);  // counter
  SetColour(cr, Hex(0x6A4020));
  cairo_fill(cr);
  PaintStoneBlock(cr, 262, 380, 50, 40, Hex(0x8A6A40));
  PaintStoneBlock(cr, 280, 346, 36, 34, Hex(0x9A7A48));
  PaintChest(cr, 170, 392, 44, true);
  PaintGrass(cr, rng, 0, W, 376, H, 200, Hex(0x5A7A2A));
  PaintHero(cr, 350, 436, 80, 0, true);
  PaintFerns(cr, rng, 380, 520, H + 6, 120, Hex(0x14281A), Hex(0x7A9A40));
  PaintTorch(cr, 40, 240, 22);
  PaintPalm(cr, 790, 460, 250, -0.2, Hex(0x0C1A10));
  Frame(cv, rng);
  Caption(cr, "Trading Post");
}

static void ChooseLevel(canvas& cv) {
  picturerng rng("chooselevel");
  cairo_t* cr = cv.Cr;
  // a map of the land on the expedition table
  cairo_rectangle(cr, 0, 0, W, H);
  SetColour(cr, Hex(0x4A2A14));
  cairo_fill(cr);
  AddGrain(cv.Surface, 0, 0, int(W), int(H), 0.5, 91, 6.0);
  double mx = 26, my = 20, mw = 748, mh = 410;
  cairo_rectangle(cr, mx + 8, my + 10, mw, mh);
  SetColour(cr, {0, 0, 0}, 0.5);
  cairo_fill(cr);
  cairo_rectangle(cr, mx, my, mw, mh);
  cairo_pattern_t* g =
      cairo_pattern_create_radial(mx + mw / 2, my + mh / 2, 50, mx + mw / 2, my + mh / 2, mw * 0.6);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.86, 0.68);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.7, 0.56, 0.36);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  AddGrain(cv.Surface, int(mx), int(my), int(mw), int(mh), 0.25, 92, 4.0);
  // coast and rivers
  cairo_move_to(cr, mx, my + 300);
  for (double x = 0; x <= mw; x += 12)
    cairo_line_to(cr, mx + x, my + 300 + 30 * std::sin(x * 0.02) + 12 * std::sin(x * 0.07));
  cairo_line_to(cr, mx + mw, my + mh);
  cairo_line_to(cr, mx, my + mh);
  cairo_close_path(cr);
  SetColour(cr, Hex(0x5A8AA0), 0.45);
  cairo_fill(cr);
  // the eight areas along the route
  const double px[8] = {90, 170, 250, 180, 300, 380, 330, 420};
  const double py[8] = {300, 240, 280, 150, 110, 170, 70, 60};
  SetColour(cr, Hex(0x8A1A10), 0.85);
  cairo_set_line_width(cr, 2.2);
  const double dash[] = {6, 5};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, mx + px[0], my + py[0]);
  for (int i = 1; i < 8; ++i) cairo_line_to(cr, mx + px[i], my + py[i]);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  for (int i = 0; i < 8; ++i) {
    PaintPyramid(cr, mx + px[i], my + py[i] + 6, 30, 26, 4, Hex(0x8A6A40), Hex(0x4A3418), 0);
    cairo_arc(cr, mx + px[i], my + py[i] + 12, 9, 0, 2 * M_PI);
    SetColour(cr, Hex(0x8A1A10));
    cairo_fill(cr);
    SelectFont(cr, "DejaVu Serif", true, 11);
    char n[2] = {char('1' + i), 0};
    cairo_move_to(cr, mx + px[i] - 3.5, my + py[i] + 16);
    cairo_set_source_rgb(cr, 1, 0.95, 0.8);
    cairo_show_text(cr, n);
  }
  for (int i = 0; i < 30; ++i) {  // jungle marks
    double x = mx + rng.Range(40, 460), y = my + rng.Range(40, 330);
    cairo_arc(cr, x, y, 3, M_PI, 2 * M_PI);
    SetColour(cr, Hex(0x3A5A2A), 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  // compass rose
  double cx = mx + 70, cy = my + 70;
  for (int i = 0; i < 4; ++i) {
    double a = i * M_PI / 2;
    cairo_move_to(cr, cx + std::cos(a) * 34, cy + std::sin(a) * 34);
    cairo_line_to(cr, cx + std::cos(a + M_PI / 4) * 8, cy + std::sin(a + M_PI / 4) * 8);
    cairo_line_to(cr, cx, cy);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x3A2010));
    cairo_fill(cr);
  }
  PaintFret(cr, mx + 6, my + mh - 22, mw - 12, 14, Hex(0x7A4A20));
  PaintFret(cr, mx + 6, my + 8, mw - 12, 14, Hex(0x7A4A20));
  PaintVignette(cr, W, H, 0.6);
  Caption(cr, "The Road to the Kings' Heritage", 22);
}

static void Completed(canvas& cv) {
  picturerng rng("completed");
  valleystyle v{{Hex(0x3A5AAA), Hex(0xFFD070), 250, 190, 26, Hex(0xFFF0A0), 4, 0.35, Hex(0xFFF0C0)},
                Hex(0x8A8AA0),
                Hex(0x5A7A5A),
                Hex(0xFFE0A0),
                0.4,
                250,
                360,
                250,
                Hex(0xF0D090),
                Hex(0x8A6A40),
                Hex(0x4A6A3A),
                Hex(0x2A4A2A),
                Hex(0x14281A),
                Hex(0xFFE080),
                0.5,
                Hex(0x7A6030),
                Hex(0x9A8A48)};
  PaintValley(cv.Cr, cv.Surface, rng, v, 47);
  cairo_t* cr = cv.Cr;
  PaintGrass(cr, rng, 0, W, 376, H, 220, Hex(0x5A7A2A));
  PaintGoldPile(cr, rng, 190, 440, 200, 60);
  PaintChest(cr, 320, 404, 60, true);
  PaintHero(cr, 250, 430, 86, 1);
  PaintPalm(cr, 30, 460, 260, 0.18, Hex(0x0C1A10));
  PaintFerns(cr, rng, 600, 820, H + 6, 150, Hex(0x14281A), Hex(0x7A9A40));
  Frame(cv, rng);
  Caption(cr, "Level Completed!", 30);
}

static void Escape(canvas& cv) {
  picturerng rng("escape");
  valleystyle v{{Hex(0x060A1E), Hex(0x24365A), 560, 90, 20, Hex(0xD0E0FF), 3, 0.2, Hex(0xA0B0D0)},
                Hex(0x1A2440),
                Hex(0x101A2A),
                Hex(0x3A4A6A),
                0.35,
                330,
                320,
                230,
                Hex(0x5A6A8A),
                Hex(0x1A2030),
                Hex(0x0E1A22),
                Hex(0x0A1218),
                Hex(0x04080A),
                Hex(0x90B0E0),
                0.25,
                Hex(0x141820),
                Hex(0x28303A)};
  PaintValley(cv.Cr, cv.Surface, rng, v, 59);
  cairo_t* cr = cv.Cr;
  for (int i = 0; i < 60; ++i) {  // stars
    cairo_arc(cr, rng.Range(0, W), rng.Range(0, 180), rng.Range(0.4, 1.2), 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, rng.Range(0.4, 0.9));
    cairo_fill(cr);
  }
  PaintTorch(cr, 290, 250, 20);  // torches at the temple door behind him
  PaintTorch(cr, 370, 250, 20);
  PaintHero(cr, 170, 436, 84, 2, true);
  PaintFerns(cr, rng, 240, 420, H + 6, 130, Hex(0x04080A), Hex(0x1A2A3A));
  PaintPalm(cr, 760, 460, 240, -0.2, Hex(0x020406));
  PaintFerns(cr, rng, -30, 90, H + 6, 150, Hex(0x04080A), Hex(0x1A2A3A));
  Frame(cv, rng);
  titlestyle st;
  st.Size = 26;
  st.OutlineWidth = 2.5;
  st.ShadowOffset = 3;
  st.Top = Hex(0xD8E4FF);
  st.Bottom = Hex(0x7A90C0);
  st.Outline = Hex(0x080C18);
  DrawTitleText(cr, "Retreat!", 24, 50, st);
}

static void Funeral(canvas& cv) {
  picturerng rng("funeral");
  valleystyle v{{Hex(0x3A4048), Hex(0x8A9098), 0, 0, 0, Hex(0), 8, 0.35, Hex(0x5A6068)},
                Hex(0x5A6068),
                Hex(0x40484A),
                Hex(0x8A9098),
                0.45,
                560,
                280,
                200,
                Hex(0x7A7A70),
                Hex(0x3A3A38),
                Hex(0x2A342A),
                Hex(0x1A241C),
                Hex(0x0C140E),
                Hex(0),
                0,
                Hex(0x2A2A20),
                Hex(0x4A4A3A)};
  PaintValley(cv.Cr, cv.Surface, rng, v, 71);
  cairo_t* cr = cv.Cr;
  // a grave mound with a wooden cross, the hat and the red scarf on it
  cairo_save(cr);
  cairo_translate(cr, 200, 420);
  cairo_scale(cr, 90, 24);
  cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Hex(0x3A2A1A));
  cairo_fill(cr);
  cairo_rectangle(cr, 194, 300, 12, 112);
  cairo_rectangle(cr, 166, 326, 68, 11);
  SetColour(cr, Hex(0x5A4028));
  cairo_fill(cr);
  cairo_move_to(cr, 200, 338);  // the scarf
  cairo_curve_to(cr, 214, 350, 218, 370, 212, 390);
  cairo_set_line_width(cr, 5);
  SetColour(cr, Hex(0xA02018));
  cairo_stroke(cr);
  cairo_save(cr);  // the hat on top
  cairo_translate(cr, 200, 300);
  cairo_scale(cr, 1, 0.3);
  cairo_arc(cr, 0, 0, 22, 0, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Hex(0x6A5030));
  cairo_fill(cr);
  cairo_move_to(cr, 188, 300);
  cairo_curve_to(cr, 188, 284, 212, 284, 212, 300);
  cairo_close_path(cr);
  cairo_fill(cr);
  PaintStoneBlock(cr, 300, 400, 40, 24, Hex(0x6A6A60));
  PaintPalm(cr, 40, 460, 240, 0.12, Hex(0x0A100C));
  // rain
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < 260; ++i) {
    double x = rng.Range(-40, W), y = rng.Range(0, H);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 5, y + 18);
    cairo_set_source_rgba(cr, 0.8, 0.85, 0.9, rng.Range(0.15, 0.35));
    cairo_stroke(cr);
  }
  Frame(cv, rng);
  titlestyle st;
  st.Size = 26;
  st.OutlineWidth = 2.5;
  st.ShadowOffset = 3;
  st.Top = Hex(0xE0E0E0);
  st.Bottom = Hex(0x8A8A8A);
  st.Outline = Hex(0x101010);
  DrawTitleText(cr, "Game Over", 24, 50, st);
}

// The picture fills the top-left 800 x 450; its last column and row are carried out to the
// canvas edge so that filtering at the picture's border reads the picture's own colours.
static void PadCanvas(canvas& cv) {
  cairo_surface_flush(cv.Surface);
  int stride = cairo_image_surface_get_stride(cv.Surface);
  unsigned char* d = cairo_image_surface_get_data(cv.Surface);
  for (int y = 0; y < ScreenCanvasHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(d + std::min(y, ScreenPictureHeight - 1) * stride);
    uint32_t* out = reinterpret_cast<uint32_t*>(d + y * stride);
    for (int x = 0; x < ScreenCanvasWidth; ++x)
      if (x >= ScreenPictureWidth || y >= ScreenPictureHeight)
        out[x] = row[std::min(x, ScreenPictureWidth - 1)] | 0xFF000000u;
  }
  cairo_surface_mark_dirty(cv.Surface);
}

void WriteScreens(const std::string& dir) {
  struct {
    const char* file;
    void (*paint)(canvas&);
  } screens[] = {{"mainmenu.jpg", MainMenu},   {"choosecharacter.jpg", ChooseCharacter},
                 {"shopping.jpg", Shopping},   {"chooselevel.jpg", ChooseLevel},
                 {"completed.jpg", Completed}, {"escape.jpg", Escape},
                 {"funeral.jpg", Funeral}};
  std::vector<std::future<void>> jobs;
  for (auto& s : screens)
    jobs.push_back(std::async(std::launch::async, [&dir, s] {
      canvas cv(ScreenCanvasWidth, ScreenCanvasHeight);
      cairo_save(cv.Cr);
      cairo_rectangle(cv.Cr, 0, 0, W, H);
      cairo_clip(cv.Cr);
      s.paint(cv);
      cairo_restore(cv.Cr);
      PadCanvas(cv);
      WriteJpeg(cv.Surface, dir + "/" + s.file, 92);
    }));
  for (auto& j : jobs) j.get();
}

}  // namespace content
