/*
 * Builds the texture picture of one set on a cairo surface and hands out regions of it that do not
 * overlap. A textureatlas starts with the fixed pieces blocked; Reserve adds to that list, and
 * Paint gives a context confined to one rectangle. Painters registered by name wait in a map until
 * BuildTextureAtlas runs them after the fixed pieces, then converts, bleeds and writes the result.
 * The generator builds both sets at once on two threads, so a painter is called once per set and
 * the two calls may overlap in time.
 */
#include "atlas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <stdexcept>

#include "canvas.h"
#include "contact.h"
#include "generator.h"

namespace content {

// Both tables are function statics, so the returned reference stays valid and their first use is
// guarded when two threads build at once. The large table is not just the small one doubled: the
// start mark goes from x 513, width 47 to x 1027, width 93, and the white block stays 7 by 7. The
// white texel is the middle of its block: 514 + 3 = 517 and 766 + 3 = 769.
const atlaslayout& AtlasLayout(bool big) {
  static const atlaslayout small{1024,
                                 {{512, 256, 125, 80},
                                  {637, 336, 125, 80},
                                  {637, 256, 125, 80},
                                  {512, 416, 125, 80},
                                  {512, 336, 125, 80},
                                  {637, 416, 125, 80}},
                                 {513, 794, 47, 19},
                                 {517, 769, 1, 1},
                                 {514, 766, 7, 7}};
  static const atlaslayout large{2048,
                                 {{1024, 512, 250, 160},
                                  {1274, 672, 250, 160},
                                  {1274, 512, 250, 160},
                                  {1024, 832, 250, 160},
                                  {1024, 672, 250, 160},
                                  {1274, 832, 250, 160}},
                                 {1027, 1589, 93, 38},
                                 {1029, 1537, 1, 1},
                                 {1026, 1534, 7, 7}};
  return big ? large : small;
}

static atlasrect Grow(atlasrect r, int g) { return {r.X - g, r.Y - g, r.W + 2 * g, r.H + 2 * g}; }

// Blocks the six pictures as one rectangle, their bounding box. In the 1024 set that is 512, 256
// with size 250 by 240, and the gutter of 4 makes it 508, 252 with size 258 by 248. A new cairo
// image surface starts fully transparent, so what nobody paints stays empty.
textureatlas::textureatlas(bool big) : layout_(AtlasLayout(big)) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout_.Size, layout_.Size);
  int g = 4 * Scale();
  // The fixed pieces, each with a gutter that no model region may enter.
  atlasrect icons = layout_.ShopIcons[0];
  for (auto& r : layout_.ShopIcons) {
    // Take the far edges before moving X or Y: Right() and Bottom() are computed from them, so the
    // old extent would be lost.
    int right = std::max(icons.Right(), r.Right()), bottom = std::max(icons.Bottom(), r.Bottom());
    icons.X = std::min(icons.X, r.X);
    icons.Y = std::min(icons.Y, r.Y);
    icons.W = right - icons.X;
    icons.H = bottom - icons.Y;
  }
  taken_.push_back(Grow(icons, g));
  taken_.push_back(Grow(layout_.WhiteBlock, g));
  taken_.push_back(Grow(layout_.StartMark, g));
}

textureatlas::~textureatlas() { cairo_surface_destroy(surface_); }

// Tries the origin and four positions derived from each taken rectangle, and keeps the free one
// with the smallest y, then the smallest x. The rectangle with its gutter is recorded, the one
// without is returned. In a fresh 1024 atlas, 100 by 50 with gutter 4 needs 108 by 58: the first
// call returns 4, 4 and a second one 112, 4. The result depends on what was taken before, so a
// changed call order moves regions.
atlasrect textureatlas::Reserve(int w, int h, int gutter) {
  if (w <= 0 || h <= 0 || gutter < 0) throw std::runtime_error("atlas: bad region size");
  int W = w + 2 * gutter, H = h + 2 * gutter, S = layout_.Size;
  std::vector<std::pair<int, int>> cand{{0, 0}};
  for (auto& t : taken_) {
    cand.push_back({std::max(0, t.Right()), std::max(0, t.Y)});
    cand.push_back({std::max(0, t.X), std::max(0, t.Bottom())});
    cand.push_back({0, std::max(0, t.Bottom())});
    cand.push_back({std::max(0, t.Right()), 0});
  }
  bool found = false;
  atlasrect best;
  for (auto [x, y] : cand) {
    atlasrect r{x, y, W, H};
    if (r.Right() > S || r.Bottom() > S) continue;
    // A candidate no better than the best so far is dropped before the longer overlap test;
    // duplicates end here too.
    if (found && (y > best.Y || (y == best.Y && x >= best.X))) continue;
    bool free = true;
    for (auto& t : taken_)
      if (r.Overlaps(t)) {
        free = false;
        break;
      }
    if (free) {
      best = r;
      found = true;
    }
  }
  // Thrown before taken_ changes, so a failed call leaves the atlas as it was.
  if (!found) throw std::runtime_error("atlas: no room for a region");
  taken_.push_back(best);
  return {best.X + gutter, best.Y + gutter, w, h};
}

// The caller owns the context. The clip is set while coordinates are still those of the atlas; the
// shift after it, and whatever transform the caller adds, moves the drawing but not the clip.
cairo_t* textureatlas::Paint(const atlasrect& r) {
  cairo_t* cr = cairo_create(surface_);
  cairo_rectangle(cr, r.X, r.Y, r.W, r.H);
  cairo_clip(cr);
  cairo_translate(cr, r.X, r.Y);
  return cr;
}

// A function static, because registrations run during the static initialisation of other source
// files, in no fixed order between them; the map is made on the first call.
static std::map<std::string, AtlasPainterFn>& Painters() {
  static std::map<std::string, AtlasPainterFn> p;
  return p;
}

// A second registration under the same name replaces the first. The constant result lets
// TARNWICK_ATLAS_PAINTER make the call as the initialiser of a static.
bool RegisterAtlasPainter(const char* name, AtlasPainterFn fn) {
  Painters()[name] = std::move(fn);
  return true;
}

// ---- the shop pictures -------------------------------------------------------------------

// Fills the current path with a vertical metal gradient and a dark edge.
static void Metal(cairo_t* cr, double y0, double y1, rgb light, rgb dark) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, light.R, light.G, light.B);
  rgb mid = Mix(light, dark, 0.55);
  cairo_pattern_add_color_stop_rgb(g, 0.45, mid.R, mid.G, mid.B);
  cairo_pattern_add_color_stop_rgb(g, 1, dark.R, dark.G, dark.B);
  cairo_set_source(cr, g);
  // Keeps the path for the edge stroke below, which then clears it, so the next shape starts with
  // an empty path.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgba(cr, 0.05, 0.05, 0.06, 0.9);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Takes x, y pairs and needs at least one. It only builds the path; filling is left to the caller.
static void Poly(cairo_t* cr, std::initializer_list<double> xy) {
  auto it = xy.begin();
  cairo_move_to(cr, it[0], it[1]);
  for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr, it[i], it[i + 1]);
  cairo_close_path(cr);
}

static const rgb kSteelLight = Hex(0x9AA3AE), kSteelDark = Hex(0x272B31);
static const rgb kBlackLight = Hex(0x5A5E66), kBlackDark = Hex(0x121316);
static const rgb kWoodLight = Hex(0xB0703A), kWoodDark = Hex(0x4A2410);

// Like the other five pictures, drawn in units of the 1024 set's icons, 125 by 80 with y
// downwards. Parts go back to front: the slide comes after the grip and hides its top edge.
static void Pistol(cairo_t* cr) {
  Poly(cr, {40, 44, 58, 44, 62, 50, 56, 72, 42, 72, 38, 66});  // grip
  Metal(cr, 44, 72, kWoodLight, kWoodDark);
  Poly(cr, {46, 44, 56, 44, 56, 55, 50, 55});  // trigger guard base
  cairo_new_path(cr);
  // Angles grow towards positive y, so 0 to pi is the lower half: from 66, 50 through 60, 56 to
  // 54, 50.
  cairo_arc(cr, 60, 50, 6, 0, M_PI);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.11);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
  Poly(cr, {30, 26, 100, 26, 100, 38, 92, 44, 36, 46, 30, 40});  // slide and frame
  Metal(cr, 26, 46, kSteelLight, kSteelDark);
  for (int i = 0; i < 6; ++i) {  // slide serrations
    cairo_move_to(cr, 36 + i * 3, 28);
    cairo_line_to(cr, 36 + i * 3, 36);
  }
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, 96, 23, 3, 3);  // front sight
  cairo_rectangle(cr, 32, 23, 5, 3);
  cairo_set_source_rgb(cr, 0.15, 0.15, 0.16);
  cairo_fill(cr);
}

static void Smg(cairo_t* cr) {
  Poly(cr, {8, 30, 22, 30, 26, 36, 26, 44, 8, 50});  // folding stock
  Metal(cr, 30, 50, kBlackLight, kBlackDark);
  Poly(cr, {22, 26, 92, 26, 92, 42, 22, 42});  // receiver
  Metal(cr, 26, 42, kSteelLight, kSteelDark);
  cairo_rectangle(cr, 92, 31, 22, 5);  // barrel
  Metal(cr, 31, 36, kSteelLight, kSteelDark);
  Poly(cr, {58, 42, 68, 42, 66, 74, 56, 74});  // straight magazine
  Metal(cr, 42, 74, kBlackLight, kBlackDark);
  Poly(cr, {34, 42, 46, 42, 44, 62, 32, 62});  // grip
  Metal(cr, 42, 62, kWoodLight, kWoodDark);
  cairo_new_path(cr);
  cairo_arc(cr, 50, 45, 5, 0, M_PI);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.11);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int i = 0; i < 5; ++i) {  // cooling holes
    cairo_arc(cr, 70 + i * 5, 34, 1.3, 0, 2 * M_PI);
    // cairo_arc first draws a line from the current point, if there is one; dropping that point
    // keeps the holes separate circles.
    cairo_new_sub_path(cr);
  }
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
  cairo_fill(cr);
}

static void Rifle(cairo_t* cr) {
  Poly(cr, {4, 30, 30, 32, 30, 44, 6, 54, 4, 50});  // stock
  Metal(cr, 30, 54, kWoodLight, kWoodDark);
  Poly(cr, {28, 28, 78, 28, 80, 42, 28, 44});  // receiver
  Metal(cr, 28, 44, kBlackLight, kBlackDark);
  Poly(cr, {78, 30, 104, 31, 104, 40, 80, 41});  // handguard
  Metal(cr, 30, 41, kWoodLight, kWoodDark);
  cairo_rectangle(cr, 104, 33, 17, 3);  // barrel
  Metal(cr, 33, 36, kSteelLight, kSteelDark);
  cairo_rectangle(cr, 110, 27, 2, 6);  // front sight
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
  cairo_fill(cr);
  cairo_move_to(cr, 56, 42);  // curved magazine
  cairo_curve_to(cr, 58, 56, 62, 66, 70, 74);
  cairo_line_to(cr, 80, 69);
  cairo_curve_to(cr, 72, 62, 68, 54, 67, 42);
  cairo_close_path(cr);
  Metal(cr, 42, 74, kBlackLight, kBlackDark);
  Poly(cr, {38, 43, 48, 43, 44, 62, 35, 60});  // pistol grip
  Metal(cr, 43, 62, kBlackLight, kBlackDark);
  cairo_rectangle(cr, 40, 24, 26, 4);  // sight rail
  Metal(cr, 24, 28, kBlackLight, kBlackDark);
}

// One cartridge standing upright: brass case, copper bullet.
static void Cartridge(cairo_t* cr, double x, double y, double w, double h) {
  // At h 26 the case is 16.12 high and the bullet gets the remaining 9.88.
  double caseH = h * 0.62;
  cairo_rectangle(cr, x, y + h - caseH, w, caseH);
  Metal(cr, y + h - caseH, y + h, Hex(0xF2D27A), Hex(0x8A5A12));
  cairo_move_to(cr, x + w * 0.1, y + h - caseH);
  cairo_curve_to(cr, x + w * 0.1, y + h * 0.12, x + w * 0.35, y, x + w * 0.5, y);
  cairo_curve_to(cr, x + w * 0.65, y, x + w * 0.9, y + h * 0.12, x + w * 0.9, y + h - caseH);
  cairo_close_path(cr);
  Metal(cr, y, y + h - caseH, Hex(0xE8A070), Hex(0x7A3414));
}

// The front face, then the top and the right side, whose far edges are moved by 12, -8. The top is
// mixed towards white and the side towards black to tell the faces apart.
static void AmmoBox(cairo_t* cr, rgb colour, const char* label) {
  Poly(cr, {22, 46, 96, 46, 96, 74, 22, 74});
  Metal(cr, 46, 74, colour, Mix(colour, Hex(0x000000), 0.7));
  Poly(cr, {22, 46, 34, 38, 108, 38, 96, 46});
  Metal(cr, 38, 46, Mix(colour, Hex(0xFFFFFF), 0.3), colour);
  Poly(cr, {96, 46, 108, 38, 108, 66, 96, 74});
  Metal(cr, 38, 74, Mix(colour, Hex(0x000000), 0.4), Mix(colour, Hex(0x000000), 0.8));
  SelectFont(cr, "DejaVu Sans", true, 10);
  cairo_move_to(cr, 30, 64);
  cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.9);
  cairo_show_text(cr, label);
}

static void PistolRounds(cairo_t* cr) {
  AmmoBox(cr, Hex(0x6B7A3A), "9 mm");
  // The bases end at y 40 and 43, within the box's top face (38 to 46), so the rounds seem to
  // stand on it in two rows. They must be painted after the box.
  for (int i = 0; i < 4; ++i) Cartridge(cr, 30 + i * 15, 14 + (i % 2) * 3, 9, 26);
}

static void SmgRounds(cairo_t* cr) {
  AmmoBox(cr, Hex(0x3A5A7A), "SMG");
  Poly(cr, {86, 6, 98, 6, 96, 44, 84, 44});  // a spare magazine leaning on the box
  Metal(cr, 6, 44, kBlackLight, kBlackDark);
  // Three rounds end at x 74, clear of the magazine that starts at 84.
  for (int i = 0; i < 3; ++i) Cartridge(cr, 34 + i * 15, 14 + (i % 2) * 3, 10, 28);
}

static void RifleRounds(cairo_t* cr) {
  AmmoBox(cr, Hex(0x7A3A2A), "7.62");
  cairo_move_to(cr, 84, 4);  // a curved magazine
  cairo_curve_to(cr, 88, 16, 94, 28, 104, 40);
  cairo_line_to(cr, 114, 34);
  cairo_curve_to(cr, 104, 24, 98, 12, 96, 4);
  cairo_close_path(cr);
  Metal(cr, 4, 40, kBlackLight, kBlackDark);
  for (int i = 0; i < 3; ++i) Cartridge(cr, 30 + i * 15, 4 + (i % 2) * 3, 9, 38);
}

void PaintFixedAtlasPieces(textureatlas& atlas) {
  const atlaslayout& L = atlas.Layout();
  double s = atlas.Scale();
  // The order must match ShopIcons, which alternates each gun with its rounds.
  void (*icons[6])(cairo_t*) = {Pistol, PistolRounds, Smg, SmgRounds, Rifle, RifleRounds};
  for (int i = 0; i < 6; ++i) {
    // The pictures touch each other: keep a transparent border of two texels inside each.
    atlasrect r = L.ShopIcons[i];
    int b = 2 * atlas.Scale();
    // The inset rectangle serves only as the clip: moving back by b puts the origin on the
    // picture's corner again. In the 2048 set b is 4 and the clip 242 by 152. The shift is in
    // texels, so it comes before the scaling.
    cairo_t* cr = atlas.Paint({r.X + b, r.Y + b, r.W - 2 * b, r.H - 2 * b});
    cairo_translate(cr, -b, -b);
    cairo_scale(cr, s, s);
    // A soft shadow under the object, then the object.
    EllipsePath(cr, 62.5, 73, 50, 5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    icons[i](cr);
    cairo_destroy(cr);
  }
  {
    atlasrect r = L.WhiteBlock;
    cairo_t* cr = atlas.Paint(r);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  {
    atlasrect r = L.StartMark;
    cairo_t* cr = atlas.Paint({r.X + 1, r.Y + 1, r.W - 2, r.H - 2});
    cairo_translate(cr, -1, -1);
    // One unit is one texel in the 1024 set (19 / 19) and two in the 2048 set (38 / 19).
    double sc = r.H / 19.0;
    cairo_scale(cr, sc, sc);
    titlestyle st;
    st.Family = "DejaVu Sans";
    st.Size = 16;
    st.OutlineWidth = 1.1;
    st.ShadowOffset = 0;
    st.ShadowAlpha = 0;
    st.Top = Hex(0xFFF4B0);
    st.Bottom = Hex(0xE08A10);
    cairo_save(cr);
    SelectFont(cr, st.Family, true, st.Size);
    // Measured with the family, weight and size that DrawTitleText selects itself; any other font
    // would put the text off centre.
    double w = TextAdvance(cr, "GO!");
    cairo_restore(cr);
    DrawTitleText(cr, "GO!", (47 - w) / 2, 15.5, st);
    cairo_destroy(cr);
  }
}

// The folder must exist before a painter writes into it, and the surface is converted only after
// the last painter has returned. If one throws, this call writes no textures.png.
void BuildTextureAtlas(bool big, const std::string& setDir) {
  std::filesystem::create_directories(setDir);
  textureatlas atlas(big);
  PaintFixedAtlasPieces(atlas);
  for (auto& [name, fn] : Painters()) fn(atlas, setDir);
  rgbaimage img = ToRgba(atlas.Surface());
  // Spreads edge colours two or four texels into the transparent surround, so that filtering at an
  // edge does not mix in black.
  BleedColours(img, 2 * atlas.Scale());
  WritePng(img, setDir + "/textures.png");
}

static void GenerateTextures(const std::string& gameDir) {
  // The two sets share nothing but the built models, which they only read.
  auto small = std::async(std::launch::async, BuildTextureAtlas, false, gameDir + "/gfx1024");
  BuildTextureAtlas(true, gameDir + "/gfx2048");
  // Waits for the small set and passes on its exception. If the large build throws first, the
  // future's destructor still waits, so the thread does not outlive this function.
  small.get();
  // The sheet shows the atlases with the rest of the pictures, so it waits for those of gfx
  // when that generator runs beside this one.
  AwaitGenerator("gfx");
  WriteContactSheet(gameDir);
}
TARNWICK_GENERATOR("textures", GenerateTextures);

}  // namespace content
