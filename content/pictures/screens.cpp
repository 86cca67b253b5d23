/*
 * Paints the game's seven full-screen background pictures with cairo and writes them out as JPEG
 * files, one parallel job per picture. WriteScreens first fills the shared Regions map with the
 * places where the game will draw its own texts, then starts the jobs, which only read it. A
 * painter builds its scene from back to front, darkens the corners, calms the areas under the
 * texts and paints its captions last, so that these stay sharp. The finished picture is measured,
 * and one with a caption or busy detail in the wrong place is reported by an exception instead of
 * being written.
 */
#include "screens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>
#include <map>
#include <stdexcept>
#include <vector>

#include "canvas.h"
#include "scenery.h"
#include "screentexts.h"

namespace content {

static constexpr double W = ScreenPictureWidth, H = ScreenPictureHeight;

// A picture being painted and the captions painted into it so far.
struct screenpaint {
  canvas Cv{ScreenCanvasWidth, ScreenCanvasHeight};
  std::vector<paintedcaption> Captions;
};

// Draws a title or label and records the rectangle its outline and shadow cover.
static void PaintCaption(screenpaint& sp, const std::string& text, double x, double y,
                         const titlestyle& st) {
  // The text is drawn first and then laid out a second time as a path, only to measure it. The
  // stroke is centred on the letter edge, so a line width of twice OutlineWidth reaches
  // OutlineWidth outside the letters: 2.5 gives a 5 px stroke, 2.5 px beyond the edge. Text put on
  // the picture by other means, such as the digits on the map, is not recorded.
  cairo_t* cr = sp.Cv.Cr;
  DrawTitleText(cr, text, x, y, st);
  cairo_save(cr);
  cairo_reset_clip(cr);
  SelectFont(cr, st.Family, true, st.Size);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text.c_str());
  cairo_set_line_width(cr, st.OutlineWidth * 2);
  double x0, y0, x1, y1;
  cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
  // The current path is not part of what cairo_save keeps, so it must be emptied by hand;
  // otherwise the next fill or stroke would draw these letters again.
  cairo_new_path(cr);
  cairo_restore(cr);
  // The shadow falls to the right and down, so only the right and bottom edges grow by its offset.
  sp.Captions.push_back({text, {x0, y0, x1 + st.ShadowOffset, y1 + st.ShadowOffset}});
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

// Calms the picture under the screen's own texts (not under the panels, which the screens
// darken themselves): a soft-edged shade that blurs and darkens what lies there, so outlined
// text at size 1.0 reads on it.
static void CalmTextRegions(canvas& cv, const std::string& picture, double darken) {
  // Works in three stages: a mask that is 1 around the texts and fades to 0, a blurred copy of the
  // whole picture, and a blend of the two by the mask. The picture must have an entry in Regions,
  // or at() throws. Call it once the scene is complete and before any caption, since it would blur
  // and darken a caption lying in its way.
  const int w = int(W), h = int(H);
  std::vector<float> mask(size_t(w) * h, 0.0f);
  for (const textregion& r : Regions.at(picture)) {
    // These two groups lie on panels. RestlessTextRegions names the same two when it picks its
    // limits, so a change to one list belongs in the other too.
    if (r.Group == "menu rows" || r.Group == "item picture") continue;
    for (int y = std::max(0, int(r.Rect.Y0) - 6); y < std::min(h, int(r.Rect.Y1) + 6); ++y)
      for (int x = std::max(0, int(r.Rect.X0) - 10); x < std::min(w, int(r.Rect.X1) + 10); ++x)
        mask[size_t(y) * w + x] = 1.0f;
  }
  // Soft edges: a few box blurs of the mask.
  auto blur = [&](std::vector<float>& m, int rad) {
    // Box blur in two passes, first along the rows into t, then down the columns back into m. The
    // sum is divided by the number of samples that fall inside the picture, so values do not sink
    // towards 0 at its border; n is at least 1, because the pixel itself counts. The vector must
    // hold exactly w * h values.
    std::vector<float> t(m.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float s = 0;
        int n = 0;
        for (int k = -rad; k <= rad; ++k)
          if (x + k >= 0 && x + k < w) s += m[size_t(y) * w + x + k], ++n;
        t[size_t(y) * w + x] = s / n;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float s = 0;
        int n = 0;
        for (int k = -rad; k <= rad; ++k)
          if (y + k >= 0 && y + k < h) s += t[size_t(y + k) * w + x], ++n;
        m[size_t(y) * w + x] = s / n;
      }
  };
  // Three passes of radius 8 spread the edge over 24 px to each side, so the mask is a full 1 only
  // at points more than that far inside a marked area; in a narrow one it stays below 1 even in
  // the middle.
  for (int i = 0; i < 3; ++i) blur(mask, 8);
  // The picture blurred, to blend in where the mask is.
  cairo_surface_flush(cv.Surface);
  const int stride = cairo_image_surface_get_stride(cv.Surface);
  unsigned char* d = cairo_image_surface_get_data(cv.Surface);
  std::vector<float> px(size_t(w) * h * 3), soft;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pixel is one 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7,
      // so channel c = 0, 1, 2 is shifted down by 16, 8, 0. The write-back below uses the same
      // shifts.
      const uint32_t p = reinterpret_cast<uint32_t*>(d + y * stride)[x];
      for (int c = 0; c < 3; ++c)
        px[(size_t(y) * w + x) * 3 + c] = float((p >> (16 - 8 * c)) & 255);
    }
  soft = px;
  // The blur works on one value per pixel, so each colour channel is taken out, blurred twice with
  // radius 3 and put back. px keeps the sharp picture for the blend.
  for (int c = 0; c < 3; ++c) {
    std::vector<float> ch(size_t(w) * h);
    for (size_t i = 0; i < ch.size(); ++i) ch[i] = soft[i * 3 + c];
    for (int i = 0; i < 2; ++i) blur(ch, 3);
    for (size_t i = 0; i < ch.size(); ++i) soft[i * 3 + c] = ch[i];
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float m = mask[size_t(y) * w + x];
      // Pixels the mask does not reach keep their exact value.
      if (m <= 0) continue;
      uint32_t out = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const size_t i = (size_t(y) * w + x) * 3 + c;
        // The mask steers both the blend and the darkening. With darken 0.3 an evenly coloured
        // area of value 200 becomes 140 where m is 1 and 170 where m is 0.5. Adding 0.5 after the
        // clamp rounds to nearest and cannot overflow the byte, as 255.5 is cut to 255.
        const float v = (px[i] * (1 - m) + soft[i] * m) * (1 - float(darken) * m);
        out |= uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f) << (16 - 8 * c);
      }
      reinterpret_cast<uint32_t*>(d + y * stride)[x] = out;
    }
  cairo_surface_mark_dirty(cv.Surface);
}

// Belongs after the whole scene and before the captions, so that the corners darken every layer
// but not the lettering.
static void Frame(canvas& cv, picturerng& rng) {
  (void)rng;
  PaintVignette(cv.Cr, W, H, 0.55);
}

// The pattern the other valley scenes follow too: valley, props, foreground plants, Frame,
// CalmTextRegions, captions. Later calls cover earlier ones, so the hero stands in front of the
// grass and the ferns in front of the ground.
static void MainMenu(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("mainmenu");
  // The values are matched to the fields of valleystyle by position, with those of its sky in the
  // inner braces; GroundY is left out and keeps its default of 372. Reordering the fields in the
  // header would move these numbers and colours to other parts of the scene.
  valleystyle v{{Hex(0x2A4A8A), Hex(0xF4B070), 250, 255, 18, Hex(0xFFD890), 5, 0.3, Hex(0xFFE0C0)},
                Hex(0x6A7A9A),
                Hex(0x4A6A6A),
                Hex(0xF0C090),
                0.35,
                600,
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
  // a framing palm and the lit path to the temple, on the right: the top-10 lists and the
  // credits take the left, the menu and setup panels the upper right
  PaintPalm(cr, 770, 470, 230, -0.2, Hex(0x0C1A10));
  // The path narrows from 230 px at the bottom edge to 26 px at y 372, the ground line of the
  // valley, which makes it run into the distance.
  cairo_move_to(cr, 470, H);
  cairo_line_to(cr, 566, 372);
  cairo_line_to(cr, 592, 372);
  cairo_line_to(cr, 700, H);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xB09060), 0.55);
  cairo_fill(cr);
  PaintGrass(cr, rng, 0, W, 376, H, 260, Hex(0x4A6A2A));
  PaintHero(cr, 430, 432, 70, 0, true);
  // The base line lies 6 px below the picture, so the foot of the fronds is cut off by the edge.
  PaintFerns(cr, rng, -20, 120, H + 6, 110, Hex(0x12301A), Hex(0x4A7A30));
  Frame(cv, rng);
  CalmTextRegions(cv, "mainmenu.jpg", 0.35);
  // The logo in the lower right, under the setup screen's panel and clear of every text.
  titlestyle st;
  st.Size = 48;
  st.OutlineWidth = 4;
  st.ShadowOffset = 4;
  // Title and subtitle have fixed places, so they go straight to PaintCaption and not through
  // Caption, which right-aligns a single label. Both are still recorded for the check in
  // WriteScreens.
  PaintCaption(sp, "Tarnwick", 520, 408, st);
  titlestyle sub;
  sub.Size = 16;
  sub.OutlineWidth = 2;
  sub.ShadowOffset = 2;
  sub.Top = Hex(0xFFF0D0);
  sub.Bottom = Hex(0xE0C090);
  PaintCaption(sp, "The Heritage of the Kings", 528, 436, sub);
}

// The glow goes down before the tent, the logs and the hero, so it lights the scene behind them
// and does not wash over them.
static void ChooseCharacter(screenpaint& sp) {
  canvas& cv = sp.Cv;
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
  // The gradient runs from dark at the left to light at the right, the side of the tent that faces
  // the fire at x 250.
  cairo_pattern_t* g = cairo_pattern_create_linear(60, 0, 210, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.35, 0.3, 0.2);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.65, 0.4);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // The context holds its own reference to the pattern from cairo_set_source on, so ours is given
  // up here.
  cairo_pattern_destroy(g);
  cairo_move_to(cr, 130, 300);
  cairo_line_to(cr, 118, 420);
  cairo_line_to(cr, 146, 420);
  cairo_close_path(cr);
  SetColour(cr, Hex(0x1A1008));
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {  // fire logs and flame
    cairo_move_to(cr, 230 + i * 8, 428);
    // The logs lean together: their feet lie 8 px apart from x 230 to 262, their tops 3 px apart
    // from 244 to 256. All five lines form one path and are stroked once, below.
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
  CalmTextRegions(cv, "choosecharacter.jpg", 0.3);
  Caption(sp, "The Expedition Camp", 24);
}

// The hut is built up in layers: wall, boards, opening, lamp glow, guns, roof, counter. The
// counter comes after the opening and covers its lower edge, from y 360 on.
static void Shopping(screenpaint& sp) {
  canvas& cv = sp.Cv;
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
  // Board joints every 14 px from x 40 to 236; the wall ends at 250.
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
    // The barrel and the thicker piece at its left end overlap in one path; both rectangles run
    // the same way round, so the overlap is filled too. The guns get shorter downwards: 110, 90
    // and 70 px.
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
    // Each straw's upper end is pulled towards the ridge at x 140, to 0.6 of its distance: one
    // that starts at x 14 ends at 64.4.
    cairo_line_to(cr, 140 + (x - 140) * 0.6, 222);
  }
  cairo_stroke(cr);
  cairo_rectangle(cr, 50, 360, 180, 18);  // counter
  SetColour(cr, Hex(0x6A4020));
  cairo_fill(cr);
  PaintStoneBlock(cr, 262, 380, 50, 40, Hex(0x8A6A40));
  // Stands on the first crate: 346 + 34 is 380, the top of the one below.
  PaintStoneBlock(cr, 280, 346, 36, 34, Hex(0x9A7A48));
  PaintChest(cr, 170, 392, 44, true);
  PaintGrass(cr, rng, 0, W, 376, H, 200, Hex(0x5A7A2A));
  PaintHero(cr, 350, 436, 80, 0, true);
  PaintFerns(cr, rng, 380, 520, H + 6, 120, Hex(0x14281A), Hex(0x7A9A40));
  PaintTorch(cr, 40, 240, 22);
  PaintPalm(cr, 790, 460, 250, -0.2, Hex(0x0C1A10));
  Frame(cv, rng);
  CalmTextRegions(cv, "shopping.jpg", 0.3);
  Caption(sp, "Trading Post", 24);
}

// The one picture without the valley. Everything on the map is placed relative to its corner (mx,
// my), so the sheet can be moved as a whole. Its shadow is drawn before it and shows only at the
// right and the bottom.
static void ChooseLevel(screenpaint& sp) {
  canvas& cv = sp.Cv;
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
  // The outer radius is 0.6 * 748, about 449 px, while the corners lie about 427 px from the
  // centre, so the paper keeps darkening all the way to them.
  cairo_pattern_t* g =
      cairo_pattern_create_radial(mx + mw / 2, my + mh / 2, 50, mx + mw / 2, my + mh / 2, mw * 0.6);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.86, 0.68);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.7, 0.56, 0.36);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  AddGrain(cv.Surface, int(mx), int(my), int(mw), int(mh), 0.25, 92, 4.0);
  // coast and rivers
  cairo_move_to(cr, mx, my + 335);
  // The two waves add up to at most 32 px, so the shoreline stays between 303 and 367 px below the
  // map's top and clear of its lower edge at 410.
  for (double x = 0; x <= mw; x += 12)
    cairo_line_to(cr, mx + x, my + 335 + 20 * std::sin(x * 0.02) + 12 * std::sin(x * 0.07));
  cairo_line_to(cr, mx + mw, my + mh);
  cairo_line_to(cr, mx, my + mh);
  cairo_close_path(cr);
  SetColour(cr, Hex(0x5A8AA0), 0.45);
  cairo_fill(cr);
  // the eight areas along the route
  // (kept out of the fastest times at the upper left and the level panel at the right)
  const double px[8] = {70, 150, 240, 190, 290, 370, 330, 395};
  const double py[8] = {300, 250, 290, 200, 165, 240, 130, 115};
  SetColour(cr, Hex(0x8A1A10), 0.85);
  cairo_set_line_width(cr, 2.2);
  const double dash[] = {6, 5};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, mx + px[0], my + py[0]);
  for (int i = 1; i < 8; ++i) cairo_line_to(cr, mx + px[i], my + py[i]);
  cairo_stroke(cr);
  // Dashes off again; the setting would otherwise carry over to the later strokes, the jungle
  // marks and the card's gilt edge.
  cairo_set_dash(cr, nullptr, 0, 0);
  for (int i = 0; i < 8; ++i) {
    PaintPyramid(cr, mx + px[i], my + py[i] + 6, 30, 26, 4, Hex(0x8A6A40), Hex(0x4A3418), 0);
    cairo_arc(cr, mx + px[i], my + py[i] + 12, 9, 0, 2 * M_PI);
    SetColour(cr, Hex(0x8A1A10));
    cairo_fill(cr);
    SelectFont(cr, "DejaVu Serif", true, 11);
    // One digit and its terminator, '1' to '8'. This works for up to nine areas; a tenth would
    // need a longer text.
    char n[2] = {char('1' + i), 0};
    cairo_move_to(cr, mx + px[i] - 3.5, my + py[i] + 16);
    cairo_set_source_rgb(cr, 1, 0.95, 0.8);
    cairo_show_text(cr, n);
  }
  for (int i = 0; i < 30; ++i) {  // jungle marks
    double x = mx + rng.Range(40, 400), y = my + rng.Range(150, 330);
    cairo_arc(cr, x, y, 3, M_PI, 2 * M_PI);
    SetColour(cr, Hex(0x3A5A2A), 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  // compass rose
  double cx = mx + 520, cy = my + 340;
  // Each arm is a triangle from a tip 34 px out, to a point 8 px out and 45 degrees further round,
  // and back to the centre.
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
  // The map's legend: a dark leather card under the fastest times, its gilt edge outside them.
  for (const textregion& r : Regions.at("chooselevel.jpg")) {
    if (r.Group != "fastest times") continue;
    const double x0 = r.Rect.X0 - 12, y0 = r.Rect.Y0 - 10, x1 = r.Rect.X1 + 12, y1 = r.Rect.Y1 + 10;
    cairo_rectangle(cr, x0 + 5, y0 + 6, x1 - x0, y1 - y0);
    SetColour(cr, {0, 0, 0}, 0.35);
    cairo_fill(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_pattern_t* lg = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(lg, 0, 0.30, 0.19, 0.11);
    cairo_pattern_add_color_stop_rgb(lg, 1, 0.22, 0.13, 0.07);
    cairo_set_source(cr, lg);
    cairo_fill(cr);
    cairo_pattern_destroy(lg);
    AddGrain(cv.Surface, int(x0), int(y0), int(x1 - x0), int(y1 - y0), 0.12, 93, 3.0);
    cairo_rectangle(cr, x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6);
    SetColour(cr, Hex(0xC89A40), 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  PaintVignette(cr, W, H, 0.6);
  // A lighter shade than the other pictures get, 0.1 against at least 0.3, as the card already
  // gives the fastest times a dark ground.
  CalmTextRegions(cv, "chooselevel.jpg", 0.1);
  Caption(sp, "The Road to the Kings' Heritage", 20);
}

static void Completed(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("completed");
  valleystyle v{{Hex(0x3A5AAA), Hex(0xFFD070), 640, 215, 24, Hex(0xFFF0A0), 4, 0.35, Hex(0xFFF0C0)},
                Hex(0x8A8AA0),
                Hex(0x5A7A5A),
                Hex(0xFFE0A0),
                0.4,
                250,
                300,
                120,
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
  // Gold, chest and hero overlap, so their order sets the depth: the hero stands in front of the
  // pile.
  PaintGoldPile(cr, rng, 190, 440, 200, 60);
  PaintChest(cr, 320, 404, 60, true);
  PaintHero(cr, 250, 430, 86, 1);
  PaintPalm(cr, 30, 460, 260, 0.18, Hex(0x0C1A10));
  PaintFerns(cr, rng, 600, 820, H + 6, 150, Hex(0x14281A), Hex(0x7A9A40));
  Frame(cv, rng);
  CalmTextRegions(cv, "completed.jpg", 0.3);
  Caption(sp, "Level Completed!", 26);
}

static void Escape(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("escape");
  valleystyle v{{Hex(0x060A1E), Hex(0x24365A), 700, 215, 18, Hex(0xD0E0FF), 3, 0.2, Hex(0xA0B0D0)},
                Hex(0x1A2440),
                Hex(0x101A2A),
                Hex(0x3A4A6A),
                0.35,
                330,
                300,
                120,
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
  // The stars are painted over the finished valley, so their centres stop at y 180 to leave the
  // lower scene unspeckled. Each is filled by itself because each has its own opacity.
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
  CalmTextRegions(cv, "escape.jpg", 0.3);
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

static void Funeral(screenpaint& sp) {
  canvas& cv = sp.Cv;
  picturerng rng("funeral");
  valleystyle v{{Hex(0x3A4048), Hex(0x8A9098), 0, 0, 0, Hex(0), 8, 0.35, Hex(0x5A6068)},
                Hex(0x5A6068),
                Hex(0x40484A),
                Hex(0x8A9098),
                0.45,
                450,
                240,
                120,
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
  // on the right: the game over screen's "Main Menu" row lies over the lower left
  cairo_save(cr);
  cairo_translate(cr, 200 + kGraveX, 420);
  cairo_scale(cr, 90, 24);
  cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Hex(0x3A2A1A));
  cairo_fill(cr);
  cairo_rectangle(cr, 194 + kGraveX, 300, 12, 112);
  cairo_rectangle(cr, 166 + kGraveX, 326, 68, 11);
  SetColour(cr, Hex(0x5A4028));
  cairo_fill(cr);
  cairo_move_to(cr, 200 + kGraveX, 338);  // the scarf
  cairo_curve_to(cr, 214 + kGraveX, 350, 218 + kGraveX, 370, 212 + kGraveX, 390);
  cairo_set_line_width(cr, 5);
  SetColour(cr, Hex(0xA02018));
  cairo_stroke(cr);
  cairo_save(cr);  // the hat on top
  cairo_translate(cr, 200 + kGraveX, 300);
  cairo_scale(cr, 1, 0.3);
  cairo_arc(cr, 0, 0, 22, 0, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Hex(0x6A5030));
  cairo_fill(cr);
  // The crown is filled with the brim's colour, since cairo_fill uses up the path but leaves the
  // source set.
  cairo_move_to(cr, 188 + kGraveX, 300);
  cairo_curve_to(cr, 188 + kGraveX, 284, 212 + kGraveX, 284, 212 + kGraveX, 300);
  cairo_close_path(cr);
  cairo_fill(cr);
  PaintStoneBlock(cr, 300 + kGraveX, 400, 40, 24, Hex(0x6A6A60));
  PaintPalm(cr, 40, 460, 240, 0.12, Hex(0x0A100C));
  // rain
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < 260; ++i) {
    double x = rng.Range(-40, W), y = rng.Range(0, H);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 5, y + 18);
    // Opacity differs from drop to drop, so each needs a stroke of its own. The rain comes after
    // the whole scene and falls in front of it.
    cairo_set_source_rgba(cr, 0.8, 0.85, 0.9, rng.Range(0.15, 0.35));
    cairo_stroke(cr);
  }
  Frame(cv, rng);
  CalmTextRegions(cv, "funeral.jpg", 0.3);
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

void WriteScreens(const std::string& dir,
                  std::map<std::string, std::vector<paintedcaption>>* captions) {
  struct {
    const char* file;
    void (*paint)(screenpaint&);
  } screens[] = {{"mainmenu.jpg", MainMenu},   {"choosecharacter.jpg", ChooseCharacter},
                 {"shopping.jpg", Shopping},   {"chooselevel.jpg", ChooseLevel},
                 {"completed.jpg", Completed}, {"escape.jpg", Escape},
                 {"funeral.jpg", Funeral}};
  // All entries must be in place before the first job starts: the jobs read the map without a
  // lock, which holds only as long as nobody writes to it. For the same reason two calls of
  // WriteScreens must not overlap.
  for (auto& s : screens) Regions[s.file] = TextRegions(s.file);
  std::vector<std::future<std::vector<paintedcaption>>> jobs;
  for (auto& s : screens)
    jobs.push_back(std::async(std::launch::async, [&dir, s] {
      screenpaint sp;
      canvas& cv = sp.Cv;
      cairo_save(cv.Cr);
      // The clip keeps the painters, whose plants and rain run past the edges, off the canvas
      // outside the picture.
      cairo_rectangle(cv.Cr, 0, 0, W, H);
      cairo_clip(cv.Cr);
      s.paint(sp);
      cairo_restore(cv.Cr);
      std::vector<std::string> faults = CaptionsOverTexts(s.file, Regions.at(s.file), sp.Captions);
      // Measured with shade and captions in place, but before the padding and the JPEG coding.
      for (std::string& f : RestlessTextRegions(s.file, Regions.at(s.file), ToRgba(cv.Surface)))
        faults.push_back(f);
      if (!faults.empty()) {
        std::string all = "screen picture:";
        for (const std::string& f : faults) all += "\n  " + f;
        throw std::runtime_error(all);
      }
      PadCanvas(cv);
      WriteJpeg(cv.Surface, dir + "/" + s.file, 92);
      return sp.Captions;
    }));
  std::map<std::string, std::vector<paintedcaption>> found;
  // get() rethrows what a job threw, so the first failing picture in table order is the one
  // reported. Other pictures may have been written by then, and *captions is left as it was.
  for (size_t i = 0; i < jobs.size(); ++i) found[screens[i].file] = jobs[i].get();
  if (captions) *captions = std::move(found);
}

}  // namespace content
