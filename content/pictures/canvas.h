#pragma once
// Shared drawing helpers of the picture generator: cairo surfaces, our own deterministic
// random numbers and noise, picture files written without anything variable in them.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// Straight (not premultiplied) RGBA pixels, row by row from the top.
struct rgbaimage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // Width * Height * 4
  const uint8_t* At(int x, int y) const { return &Pixels[(size_t(y) * Width + x) * 4]; }
};

// Seeded generator of our own (splitmix64), so every asset draws its own sequence.
class picturerng {
 public:
  explicit picturerng(const std::string& name);
  uint64_t Next();
  double Uniform();                    // [0, 1)
  double Range(double lo, double hi);  // [lo, hi)
  int Below(int n);                    // 0 .. n-1
 private:
  uint64_t state_;
};

// Smooth value noise in [0, 1] and its fractal sum, both seeded.
double ValueNoise(double x, double y, uint32_t seed);
double FractalNoise(double x, double y, uint32_t seed, int octaves);

struct rgb {
  double R, G, B;
};
rgb Mix(rgb a, rgb b, double t);
rgb Hex(uint32_t v);
void SetColour(cairo_t* cr, rgb c, double alpha = 1.0);
// Adds to the path an ellipse round (cx, cy) with radii rx and ry, turning as cairo_arc does,
// or the other way round for a hole (which a winding fill then leaves open).
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, bool hole = false);

// An ARGB32 surface with a context on it; frees both.
struct canvas {
  canvas(int w, int h);
  ~canvas();
  canvas(const canvas&) = delete;
  canvas& operator=(const canvas&) = delete;
  cairo_surface_t* Surface;
  cairo_t* Cr;
  int Width, Height;
};

// Font faces used everywhere: DejaVu from the system, grey antialiasing, no hinting, so the
// rasterisation does not depend on the desktop's font settings.
void SelectFont(cairo_t* cr, const char* family, bool bold, double size, bool italic = false);

// Multiplies every pixel in the rectangle by (1 + amount * (noise - 0.5)), keeping alpha.
void AddGrain(cairo_surface_t* s, int x, int y, int w, int h, double amount, uint32_t seed,
              double scale = 1.0);

rgbaimage ToRgba(cairo_surface_t* s);
// The other way: a new ARGB32 surface (premultiplied, as cairo keeps it); the caller destroys it.
cairo_surface_t* ToSurface(const rgbaimage& img);
// Gives transparent texels next to drawn ones the colour of their drawn neighbours (alpha
// stays 0), `passes` texels deep, so linear filtering at an edge does not darken it.
void BleedColours(rgbaimage& img, int passes);
// PNG through our own writer over zlib, JPEG through libjpeg: the files hold the pixels and
// nothing else.
void WritePng(const rgbaimage& img, const std::string& path);
void WritePng(cairo_surface_t* s, const std::string& path);
void WriteJpeg(cairo_surface_t* s, const std::string& path, int quality);
// Reads a PNG or JPEG back (for the checks) as the game decodes it; empty image when the file
// cannot be read.
rgbaimage ReadImage(const std::string& path);

// Frees cairo's font caches (which hold fontconfig patterns); call when no cairo object is
// left, at the end of a program or a test run, so leak checkers see a clean exit.
void ReleaseFontCaches();

// Text drawn with an outline and a drop shadow (titles and labels on pictures).
struct titlestyle {
  const char* Family = "DejaVu Serif";
  double Size = 48;
  rgb Top = Hex(0xFFE08A), Bottom = Hex(0xC07A18);
  rgb Outline = Hex(0x2A1404);
  double OutlineWidth = 4;
  double ShadowOffset = 4;
  double ShadowAlpha = 0.55;
};
// Draws the text with its left baseline at (x, y); returns its advance width.
double DrawTitleText(cairo_t* cr, const std::string& text, double x, double y,
                     const titlestyle& st);
double TextAdvance(cairo_t* cr, const std::string& text);

}  // namespace content
