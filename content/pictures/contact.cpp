// A contact sheet of every generated picture, beside the game folder (build/.../contact/), for
// a reviewer to look at. It is not part of the game's data.
#include "contact.h"

#include <filesystem>
#include <string>

#include "canvas.h"

namespace content {

// Draws the file's region (sx, sy, sw, sh) scaled into (dx, dy, dw, dh) over a checker, so
// transparency shows; nothing when the file is missing.
static void Place(cairo_t* cr, const std::string& path, int sx, int sy, int sw, int sh, double dx,
                  double dy, double dw, double dh, const char* label) {
  rgbaimage img = ReadImage(path);
  if (img.Width == 0) return;
  cairo_surface_t* s = ToSurface(img);
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  for (int y = 0; y * 16 < dh; ++y)
    for (int x = 0; x * 16 < dw; ++x) {
      double v = (x + y) % 2 ? 0.55 : 0.45;
      cairo_set_source_rgb(cr, v, v, v);
      cairo_rectangle(cr, dx + x * 16, dy + y * 16, 16, 16);
      cairo_fill(cr);
    }
  cairo_translate(cr, dx, dy);
  cairo_scale(cr, dw / sw, dh / sh);
  cairo_set_source_surface(cr, s, -sx, -sy);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
  SelectFont(cr, "DejaVu Sans", true, 13);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, dx, dy + dh + 15);
  cairo_show_text(cr, label);
}

// The sheet goes beside gameDir, which must have no trailing slash: parent_path would then return
// the folder itself.
void WriteContactSheet(const std::string& gameDir) {
  std::filesystem::path out = std::filesystem::path(gameDir).parent_path() / "contact";
  std::filesystem::create_directories(out);
  canvas cv(2000, 2070);
  cairo_t* cr = cv.Cr;
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
  cairo_paint(cr);
  const char* screens[7] = {"mainmenu",  "choosecharacter", "shopping", "chooselevel",
                            "completed", "escape",          "funeral"};
  // Four cells to a row: i = 5 is column 1, row 1, at (510, 320). Seven screens leave the eighth
  // cell for the test font.
  for (int i = 0; i < 7; ++i)
    Place(cr, gameDir + "/gfx/" + screens[i] + ".jpg", 0, 0, 800, 450, 20 + (i % 4) * 490,
          20 + (i / 4) * 300, 470, 264, screens[i]);
  Place(cr, gameDir + "/gfx/testfont.png", 0, 0, 256, 128, 1490, 320, 490, 245, "testfont.png");
  for (int i = 0; i < 4; ++i) {
    std::string n = "intro" + std::to_string(i + 1) + ".png";
    Place(cr, gameDir + "/gfx/" + n, 0, 0, 1024, 1024, 20 + i * 490, 640, 470, 470, n.c_str());
  }
  Place(cr, gameDir + "/gfx1024/textures.png", 500, 240, 280, 590, 20, 1150, 420, 885,
        "gfx1024/textures.png (fixed pieces)");
  // Twice the region's coordinates in the smaller set, drawn at the same size, so both sets can be
  // compared side by side.
  Place(cr, gameDir + "/gfx2048/textures.png", 1000, 480, 560, 1180, 470, 1150, 420, 885,
        "gfx2048/textures.png (fixed pieces)");
  Place(cr, gameDir + "/gfx1024/textures.png", 0, 0, 1024, 1024, 920, 1150, 885, 885,
        "gfx1024/textures.png");
  WritePng(cv.Surface, (out / "pictures.png").string());
}

}  // namespace content
