#include "screensheet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <vector>

#include "canvas.h"
#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "screens.h"

namespace content {

namespace {

// The sprite object the text routines draw through, drawing on a cairo context instead of the
// device: the source rectangle of Source, scaled about its top-left corner, moved to the
// translation, its texels multiplied by the colour and blended by their alpha, read with a
// linear filter as the device's sprites are.
class cairosprite final : public ID3DXSprite {
 public:
  cairo_t* Cr = nullptr;
  cairo_surface_t* Source = nullptr;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }  // lives on the stack
  HRESULT Begin() override { return D3D_OK; }
  HRESULT End() override { return D3D_OK; }
  HRESULT Draw(IDirect3DTexture8*, const RECT* src, const D3DXVECTOR2* scaling, const D3DXVECTOR2*,
               float, const D3DXVECTOR2* translation, D3DCOLOR color) override {
    if (!Cr || !Source || !src) return D3D_OK;
    const double sx = scaling ? scaling->x : 1.0, sy = scaling ? scaling->y : 1.0;
    const double x = translation ? translation->x : 0.0, y = translation ? translation->y : 0.0;
    const double w = (src->right - src->left) * sx, h = (src->bottom - src->top) * sy;
    cairo_save(Cr);
    cairo_rectangle(Cr, x, y, w, h);
    cairo_clip(Cr);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(Source);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, src->left, src->top);
    cairo_matrix_scale(&m, 1 / sx, 1 / sy);
    cairo_matrix_translate(&m, -x, -y);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    cairo_set_source_rgba(Cr, ((color >> 16) & 255) / 255.0, ((color >> 8) & 255) / 255.0,
                          (color & 255) / 255.0, (color >> 24) / 255.0);
    cairo_mask(Cr, p);  // the font is white: its alpha is all that tints
    cairo_pattern_destroy(p);
    cairo_restore(Cr);
    return D3D_OK;
  }

 private:
  ULONG refs_ = 1;
};

// "main menu, high scores" -> "main-menu-high-scores".
std::string FileName(const std::string& frame) {
  std::string s;
  for (char c : frame) {
    if (c != ' ' && c != ',')
      s += c;
    else if (!s.empty() && s.back() != '-')
      s += '-';
  }
  return s;
}

// What a frame shows under its texts at the current display mode: black, the picture with its
// letterbox, the panels, and (with item) a flat stand-in where the shop draws the item's picture
// from the texture set.
void DrawBackground(cairo_t* cr, cairo_surface_t* picture, const screenframe& f, bool item) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // The picture with its letterbox, then the panels (black patches at alpha 112).
  const double top = std::nearbyint(ScreenHeight * 75 / 600.0);
  cairo_save(cr);
  cairo_rectangle(cr, 0, top, ScreenWidth, ScreenHeight * 450 / 600.0);
  cairo_clip(cr);
  cairo_translate(cr, 0, top);
  cairo_scale(cr, ScreenWidth / 800.0, ScreenHeight / 600.0);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  for (const screenbox& b : f.Boxes) {
    if (b.Kind == screenbox::Room || (b.Kind == screenbox::Picture && !item)) continue;
    cairo_rectangle(cr, b.X0, b.Y0, b.X1 - b.X0, b.Y1 - b.Y0);
    if (b.Kind == screenbox::Panel)
      cairo_set_source_rgba(cr, 0, 0, 0, 112 / 255.0);
    else
      cairo_set_source_rgba(cr, 0.55, 0.5, 0.4, 1);  // where the shop draws the item's picture
    cairo_fill(cr);
  }
}

// One frame as the screen draws it at the current display mode.
void DrawFrame(cairo_t* cr, cairosprite& sprite, cairo_surface_t* picture, cairo_surface_t* font,
               const screenframe& f) {
  DrawBackground(cr, picture, f, true);
  sprite.Cr = cr;
  sprite.Source = font;
  for (const screentext& t : f.Texts) {
    if (t.Outlined)
      DrawOutlinedText(t.X, t.Y, t.Text, 255, t.Colour, FontBase, false, t.Size, 0x000000);
    else
      DrawText(t.X, t.Y, t.Text, 255, t.Colour, FontBase, false, t.Size);
  }
  sprite.Cr = nullptr;
}

// The font as the game draws it, magnified: sample lines in the menus' orange, outlined on a
// dark ground and plain, at size 1.0 and 1.5 on a 1024 x 768 and a 1600 x 1200 screen.
void WriteFontSheet(cairo_surface_t* font, const std::string& path) {
  const char* lines[] = {"1! lI Il1 0O0 OQ 1L IJ i! l1",
                         "Money: 10000000.00 e   1 Treasure Found   Loading 100%",
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                         "0123456789 !\"#%'()*+,-./:;<=>?[\\]^_`"};
  const int zoom = 2, rowH = 26;
  struct {
    int W, H;
    float Size;
  } modes[] = {{1024, 768, 1.0f}, {1024, 768, 1.5f}, {1600, 1200, 1.0f}};
  const int width = 900, height = 3 * 2 * 5 * rowH + 20;
  canvas small(width, height);
  cairo_set_source_rgb(small.Cr, 0.10, 0.09, 0.12);
  cairo_paint(small.Cr);
  cairosprite sprite;
  sprite.Cr = small.Cr;
  sprite.Source = font;
  ID3DXSprite* before = SpriteObject;
  SpriteObject = &sprite;
  int y = 6;
  for (auto& m : modes) {
    displaymode mode(m.W, m.H);
    for (int outlined = 1; outlined >= 0; --outlined)
      for (const char* line : lines) {
        if (outlined)
          DrawOutlinedText(6, y, line, 255, 0xF07000, FontBase, false, m.Size, 0x000000);
        else
          DrawText(6, y, line, 255, 0xF07000, FontBase, false, m.Size);
        y += rowH;
      }
  }
  SpriteObject = before;
  canvas sheet(width * zoom, height * zoom);
  cairo_scale(sheet.Cr, zoom, zoom);
  cairo_set_source_surface(sheet.Cr, small.Surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(sheet.Cr), CAIRO_FILTER_NEAREST);
  cairo_paint(sheet.Cr);
  WritePng(sheet.Surface, path);
}

// Relative luminance (0 black .. 1 white) of an sRGB colour, channels 0..1.
double Luminance(double r, double g, double b) {
  auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// What the writer lends and makes, given back however it leaves (a sheet that cannot be written
// throws): the sprite object it puts in, the pictures' and the font's surfaces.
struct sheetscope {
  ID3DXSprite* Before = SpriteObject;
  cairo_surface_t* Font = nullptr;
  std::map<std::string, cairo_surface_t*> Pictures;
  sheetscope() = default;
  sheetscope(const sheetscope&) = delete;
  sheetscope& operator=(const sheetscope&) = delete;
  ~sheetscope() {
    SpriteObject = Before;
    for (auto& [name, s] : Pictures) cairo_surface_destroy(s);
    if (Font) cairo_surface_destroy(Font);
  }
};

}  // namespace

std::vector<textcontrast> TextContrasts(cairo_surface_t* font,
                                        const std::map<std::string, cairo_surface_t*>& pictures) {
  std::vector<textcontrast> out;
  cairosprite sprite;
  sprite.Source = font;
  ID3DXSprite* before = SpriteObject;
  SpriteObject = &sprite;
  for (const screenmode& m : DisplayModes) {
    displaymode mode(m.Width, m.Height);
    for (const screenframe& f : ScreenFrames()) {
      auto picture = pictures.find(f.Picture);
      if (picture == pictures.end()) continue;
      for (const screentext& t : f.Texts) {
        // Only the rectangle the text covers is drawn: once what lies under it, once the
        // text's own glyphs (without the outline) in white on nothing, whose coverage weighs it.
        // The shop's item pictures are not at hand here; where the rows come near one, its
        // border is transparent, so the panel under it counts.
        double x0, y0, x1, y1;
        TextBounds(t, x0, y0, x1, y1);
        const int left = int(std::floor(x0)), top = int(std::floor(y0));
        const int w = int(std::ceil(x1)) - left, h = int(std::ceil(y1)) - top;
        if (w <= 0 || h <= 0) continue;
        canvas under(w, h), ink(w, h);
        cairo_translate(under.Cr, -left, -top);
        DrawBackground(under.Cr, picture->second, f, false);
        cairo_translate(ink.Cr, -left, -top);
        sprite.Cr = ink.Cr;
        if (t.Outlined)  // its last pass, the fill, is DrawTextSpaced at the text's place
          DrawTextSpaced(t.X, t.Y, t.Text, 255, 0xFFFFFF, FontBase, false, t.Size);
        else
          DrawText(t.X, t.Y, t.Text, 255, 0xFFFFFF, FontBase, false, t.Size);
        sprite.Cr = nullptr;
        const rgbaimage bg = ToRgba(under.Surface), glyphs = ToRgba(ink.Surface);
        double sum = 0, weight = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const double a = glyphs.At(x, y)[3] / 255.0;
            const uint8_t* p = bg.At(x, y);
            sum += a * Luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
            weight += a;
          }
        if (weight <= 0) continue;
        textcontrast c;
        c.Frame = f.Name;
        c.Text = t.Text;
        c.Colour = t.Colour;
        c.Width = m.Width;
        c.Height = m.Height;
        c.Under = sum / weight;
        const double fill = Luminance(((t.Colour >> 16) & 255) / 255.0,
                                      ((t.Colour >> 8) & 255) / 255.0, (t.Colour & 255) / 255.0);
        c.Ratio = (std::max(fill, c.Under) + 0.05) / (std::min(fill, c.Under) + 0.05);
        c.Needed = t.Outlined ? ContrastOutlined : ContrastPlain;
        out.push_back(c);
      }
    }
  }
  SpriteObject = before;
  return out;
}

void WriteScreenContactSheets(const std::string& gameDir,
                              const std::map<std::string, std::vector<paintedcaption>>& captions) {
  namespace fs = std::filesystem;
  const fs::path out = fs::path(gameDir).parent_path() / "contact";
  fs::create_directories(out / "screens");
  rgbaimage fontImg = ReadImage(gameDir + "/gfx/testfont.png");
  if (fontImg.Width == 0) return;
  sheetscope scope;
  cairo_surface_t* font = scope.Font = ToSurface(fontImg);
  std::map<std::string, cairo_surface_t*>& pictures = scope.Pictures;
  auto picture = [&](const std::string& file) {
    if (!pictures.count(file)) pictures[file] = ToSurface(ReadImage(gameDir + "/gfx/" + file));
    return pictures[file];
  };

  std::vector<std::future<void>> writes;
  {
    // The text routines draw through the sprite object; ours goes in for these frames only.
    displaymode mode(1024, 768);
    cairosprite sprite;
    ID3DXSprite* before = SpriteObject;
    SpriteObject = &sprite;
    for (const screenframe& f : ScreenFrames()) {
      canvas cv(1024, 768);
      DrawFrame(cv.Cr, sprite, picture(f.Picture), font, f);
      // The frames are drawn one by one (the text routines use the game's layout globals);
      // compressing them is most of the work and shares nothing, so it goes on meanwhile.
      writes.push_back(std::async(
          std::launch::async, [img = ToRgba(cv.Surface),
                               path = (out / "screens" / (FileName(f.Name) + ".png")).string()] {
            WritePng(img, path);
          }));
    }
    SpriteObject = before;
  }

  WriteFontSheet(font, (out / "font.png").string());

  // The overview: each picture with its text regions (cyan) and painted captions (red).
  const char* files[7] = {"mainmenu.jpg",  "choosecharacter.jpg", "shopping.jpg", "chooselevel.jpg",
                          "completed.jpg", "escape.jpg",          "funeral.jpg"};
  canvas sheet(2 * 820 + 20, 4 * 490 + 20);
  cairo_t* cr = sheet.Cr;
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
  cairo_paint(cr);
  for (int i = 0; i < 7; ++i) {
    const double ox = 20 + (i % 2) * 820, oy = 20 + (i / 2) * 490;
    cairo_save(cr);
    cairo_translate(cr, ox, oy);
    cairo_rectangle(cr, 0, 0, 800, 450);
    cairo_clip(cr);
    cairo_set_source_surface(cr, picture(files[i]), 0, 0);
    cairo_paint(cr);
    cairo_set_line_width(cr, 2);
    for (const textregion& r : TextRegions(files[i])) {
      cairo_rectangle(cr, r.Rect.X0, r.Rect.Y0, r.Rect.X1 - r.Rect.X0, r.Rect.Y1 - r.Rect.Y0);
      cairo_set_source_rgba(cr, 0.2, 0.9, 1.0, 0.9);
      cairo_stroke(cr);
      SelectFont(cr, "DejaVu Sans", true, 11);
      cairo_move_to(cr, r.Rect.X0 + 3, r.Rect.Y0 + 13);
      cairo_show_text(cr, r.Group.c_str());
    }
    auto it = captions.find(files[i]);
    if (it != captions.end())
      for (const paintedcaption& c : it->second) {
        cairo_rectangle(cr, c.Rect.X0, c.Rect.Y0, c.Rect.X1 - c.Rect.X0, c.Rect.Y1 - c.Rect.Y0);
        cairo_set_source_rgba(cr, 1.0, 0.2, 0.2, 0.95);
        cairo_stroke(cr);
      }
    cairo_restore(cr);
    SelectFont(cr, "DejaVu Sans", true, 13);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, ox, oy + 450 + 16);
    cairo_show_text(cr, files[i]);
  }
  WritePng(sheet.Surface, (out / "screens.png").string());
  for (auto& w : writes) w.get();
}

}  // namespace content
