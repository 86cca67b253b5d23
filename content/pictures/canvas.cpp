/*
 * Supplies repeatable random numbers and noise, colours, cairo shapes and text, and the reading
 * and writing of images. Two pixel forms meet here: a cairo surface holds 32-bit pixels whose
 * colour is already multiplied by alpha, while an rgbaimage holds plain RGBA bytes. ToRgba and
 * ToSurface convert between them, and the PNG and JPEG writers both work from the plain form.
 * Random values and noise depend only on names, seeds, coordinates and the number of draws, so a
 * repeated run gets the same ones.
 */
#include "canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/d3d8/picture.h"

// clang-format off
#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t declared
// clang-format on

namespace content {

// The loop variable is unsigned so that bytes above 127 hash alike whether or not plain char is
// signed. An empty name gives the starting value.
static uint64_t HashName(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

picturerng::picturerng(const std::string& name) : state_(HashName(name)) {}

// The state moves by an odd constant and wraps, so it passes through all 64-bit values before
// repeating; the lines after it only scramble a copy. An added or removed draw shifts every later
// value from the same generator.
uint64_t picturerng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uses the top 53 bits, as many as a double holds exactly, so the result is at least 0 and always
// below 1.
double picturerng::Uniform() { return double(Next() >> 11) / double(1ull << 53); }
double picturerng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
// For n of zero or less it returns 0 without drawing, so the sequence does not advance. Otherwise
// it is a remainder: a draw of 17 with n 5 gives 2.
int picturerng::Below(int n) { return n <= 0 ? 0 : int(Next() % uint64_t(n)); }

// A fixed pseudo-random value from 0 to 1, both included, for a grid point. Unsigned arithmetic
// makes negative coordinates and overflow wrap in a defined way.
static double Lattice(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double ValueNoise(double x, double y, uint32_t seed) {
  // Rounds down, not towards zero, so cells stay even across the axes: x -0.25 lies in cell -1 at
  // fraction 0.75.
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double tx = x - fx, ty = y - fy;
  // Smooths the fraction so that the slope is zero at both ends and no crease shows between cells:
  // 0.25 becomes 0.15625.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Adds octaves of halving strength and divides by their total, which keeps the result within 0 to
// 1: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. At least one octave is needed, or the
// division is zero by zero.
double FractalNoise(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(x, y, seed + uint32_t(i) * 101u);
    norm += amp;
    amp *= 0.5;
    // The factor is not a whole number, so the grids of successive octaves do not line up and
    // reinforce each other.
    x *= 2.03;
    y *= 2.03;
  }
  return sum / norm;
}

// t is not clamped; values outside 0 to 1 run past the two colours.
rgb Mix(rgb a, rgb b, double t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
rgb Hex(uint32_t v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
void SetColour(cairo_t* cr, rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.R, c.G, c.B, alpha);
}

// Adds to the current path without painting. The path is not part of the state that cairo saves,
// so it outlives the restore, while the scaling is undone and cannot stretch a later stroke. A
// hole runs the other way round, which cuts it out of a surrounding shape under cairo's default
// winding rule. Both radii must be nonzero, since a zero scale puts the context into an error
// state.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, bool hole) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  if (hole)
    cairo_arc_negative(cr, 0, 0, 1, 0, -2 * M_PI);
  else
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

canvas::canvas(int w, int h) : Width(w), Height(h) {
  Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  Cr = cairo_create(Surface);
}
canvas::~canvas() {
  cairo_destroy(Cr);
  cairo_surface_destroy(Surface);
}

void SelectFont(cairo_t* cr, const char* family, bool bold, double size, bool italic) {
  cairo_select_font_face(cr, family, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* fo = cairo_font_options_create();
  // Grey smoothing leaves no colour fringes. With hinting off, neither letter shapes nor advances
  // are fitted to whole pixels, so text keeps its proportions at other scales.
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
}

// Multiplies colours by a noise factor between 1 - amount / 2 and 1 + amount / 2: amount 0.2 gives
// 0.9 to 1.1. A scale of exactly 1 gives each pixel its own value, a larger one makes smooth
// blotches. Noise is taken at surface coordinates, so it does not depend on where the rectangle
// starts.
void AddGrain(cairo_surface_t* s, int x0, int y0, int w, int h, double amount, uint32_t seed,
              double scale) {
  cairo_surface_flush(s);
  int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = std::max(0, y0); y < std::min(sh, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(sw, x0 + w); ++x) {
      uint32_t* p = reinterpret_cast<uint32_t*>(data + y * stride) + x;
      uint32_t a = *p >> 24;
      if (a == 0) continue;
      double n = scale == 1.0 ? Lattice(x, y, seed) : ValueNoise(x / scale, y / scale, seed);
      double f = 1.0 + amount * (n - 0.5);
      uint32_t out = a << 24;
      for (int sh8 = 0; sh8 < 24; sh8 += 8) {
        double c = double((*p >> sh8) & 255) * f;
        // Colour multiplied by alpha may not exceed alpha: at alpha 128, 120 times 1.1 is 132 and
        // becomes 128.
        c = std::min(double(a), std::max(0.0, c));
        out |= uint32_t(std::lround(c)) << sh8;
      }
      *p = out;
    }
  // Pixels were changed behind cairo's back; the flush above and this call keep its own view of
  // the surface in step.
  cairo_surface_mark_dirty(s);
}

rgbaimage ToRgba(cairo_surface_t* s) {
  cairo_surface_flush(s);
  rgbaimage img;
  img.Width = cairo_image_surface_get_width(s);
  img.Height = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  img.Pixels.resize(size_t(img.Width) * img.Height * 4);
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
      uint32_t a = p >> 24;
      uint8_t* o = &img.Pixels[(size_t(y) * img.Width + x) * 4];
      for (int i = 0; i < 3; ++i) {
        uint32_t c = (p >> (16 - 8 * i)) & 255;
        // Undoes the multiplication by alpha, with rounding: 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. Fully transparent pixels have no colour to recover and become black.
        o[i] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      }
      o[3] = uint8_t(a);
    }
  return img;
}

// The caller must destroy the returned surface. Colour under zero alpha is lost here, so the work
// of BleedColours does not survive this conversion.
cairo_surface_t* ToSurface(const rgbaimage& img) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.Width, img.Height);
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x) {
      const uint8_t* p = img.At(x, y);
      const uint32_t a = p[3];
      const uint32_t r = p[0] * a / 255, g = p[1] * a / 255, b = p[2] * a / 255;
      reinterpret_cast<uint32_t*>(d + y * stride)[x] = a << 24 | r << 16 | g << 8 | b;
    }
  cairo_surface_mark_dirty(s);
  return s;
}

// PNG of our own over zlib: signature, IHDR, one IDAT, IEND; nothing else, so equal pixels give
// equal files. Every row uses the Paeth filter.
static void PutU32(std::string& out, uint32_t v) {
  // Highest byte first, as PNG requires.
  for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 255);
}

// The length counts only the data, while the checksum covers type and data. The type must have
// four characters.
static void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutU32(out, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// On a tie, left wins over above, and above over upper left; a decoder repeats this choice, so the
// order is part of the format. Left 10, above 20, upper left 15: p is 15 and the result 15.
static uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Each pass gives an empty pixel the mean colour of its filled direct neighbours and leaves its
// alpha at zero. Passes read the old mask and mark the new one, so colour moves exactly one pixel
// per pass whatever the scan order.
void BleedColours(rgbaimage& img, int passes) {
  std::vector<uint8_t> filled(size_t(img.Width) * img.Height);
  for (size_t i = 0; i < filled.size(); ++i) filled[i] = img.Pixels[i * 4 + 3] > 0;
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<uint8_t> next = filled;
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x) {
        size_t i = size_t(y) * img.Width + x;
        if (filled[i]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        for (int k = 0; k < 4; ++k) {
          int nx = x + dx[k], ny = y + dy[k];
          if (nx < 0 || ny < 0 || nx >= img.Width || ny >= img.Height) continue;
          size_t j = size_t(ny) * img.Width + nx;
          if (!filled[j]) continue;
          for (int c = 0; c < 3; ++c) sum[c] += img.Pixels[j * 4 + c];
          ++n;
        }
        if (n == 0) continue;
        // Rounded mean: neighbours of 10 and 13 give (23 + 1) / 2 = 12.
        for (int c = 0; c < 3; ++c) img.Pixels[i * 4 + c] = uint8_t((sum[c] + n / 2) / n);
        next[i] = 1;
      }
    filled.swap(next);
  }
}

void WritePng(const rgbaimage& img, const std::string& path) {
  size_t rowBytes = size_t(img.Width) * 4;
  std::vector<uint8_t> raw((rowBytes + 1) * img.Height);
  for (int y = 0; y < img.Height; ++y) {
    const uint8_t* row = &img.Pixels[rowBytes * y];
    const uint8_t* up = y > 0 ? &img.Pixels[rowBytes * (y - 1)] : nullptr;
    uint8_t* out = &raw[(rowBytes + 1) * y];
    // Each row starts with its filter number; 4 is Paeth.
    out[0] = 4;
    for (size_t i = 0; i < rowBytes; ++i) {
      // Neighbours outside the picture count as zero. Left means four bytes back, the same channel
      // of the previous pixel, and the values are the unfiltered ones.
      int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
      // The difference wraps modulo 256: 5 with prediction 250 is stored as 11, and 250 + 11 wraps
      // back to 5.
      out[1 + i] = uint8_t(row[i] - Paeth(a, b, c));
    }
  }
  // size goes in as the worst-case room and comes back as the length used, hence the resize after
  // it.
  uLongf size = compressBound(uLong(raw.size()));
  std::string z(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &size, raw.data(), uLong(raw.size()), 6) !=
      Z_OK)
    throw std::runtime_error("cannot compress " + path);
  z.resize(size);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutU32(ihdr, uint32_t(img.Width));
  PutU32(ihdr, uint32_t(img.Height));
  // The explicit length is needed because the literal contains zero bytes, at which a plain
  // conversion would stop.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, filters, no interlace
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", z);
  PutChunk(png, "IEND", "");
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Closing flushes the last data, so a full disk may show only here. fclose stands first so that
  // it runs even after a failed write.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

void WritePng(cairo_surface_t* s, const std::string& path) { WritePng(ToRgba(s), path); }

// libjpeg stops on an error by calling error_exit, which must not return; ours jumps back into
// CompressJpeg, whose locals are plain C data, so the jump skips no destructor.
struct jpegerror {
  jpeg_error_mgr Mgr;  // first: the library's pointer to it points to the whole
  std::jmp_buf Jump;
};

[[noreturn]] static void JpegFail(j_common_ptr c) {
  std::longjmp(reinterpret_cast<jpegerror*>(c->err)->Jump, 1);
}

// Baseline JPEG of RGB rows, colour at full resolution (the screens' thin lines and letters keep
// their colour), optimised Huffman tables; nothing in the file depends on the time or the host.
static bool CompressJpeg(std::FILE* f, const uint8_t* rgb, int w, int h, int quality) {
  jpeg_compress_struct c;
  jpegerror err;
  // Cleared first so that jpeg_destroy_compress in the error branch finds no stray pointers if
  // creation itself fails.
  std::memset(&c, 0, sizeof c);
  c.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegFail;
  // The jump target must be set before the first library call that can fail, which is
  // jpeg_create_compress.
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  // Must follow jpeg_set_defaults, which gives the brightness component a factor of 2 and so
  // halves the colour resolution.
  c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  c.optimize_coding = TRUE;
  jpeg_start_compress(&c, TRUE);
  // The library advances next_scanline itself.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb) + size_t(c.next_scanline) * w * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

// Alpha is dropped, not blended: transparent pixels come out black and half-transparent white
// comes out as full white.
void WriteJpeg(cairo_surface_t* s, const std::string& path, int quality) {
  rgbaimage img = ToRgba(s);
  std::vector<uint8_t> rgbpix(size_t(img.Width) * img.Height * 3);
  for (size_t i = 0; i < size_t(img.Width) * img.Height; ++i)
    for (int c = 0; c < 3; ++c) rgbpix[i * 3 + c] = img.Pixels[i * 4 + c];
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && CompressJpeg(f, rgbpix.data(), img.Width, img.Height, quality);
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    // Removes the partial file, so a failed write does not leave a broken picture behind.
    std::remove(path.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}

// Read with the game's own decoder, so the checks see the pixels the game shows.
rgbaimage ReadImage(const std::string& path) {
  rgbaimage img;
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened or decoded gives an image of size zero and no exception, so
  // callers must check the size.
  if (!f) return img;
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), {}};
  if (!DecodePicture(bytes.data(), bytes.size(), 1 << 15, &img.Width, &img.Height, &img.Pixels))
    img.Width = img.Height = 0;
  return img;
}

// Cairo allows this only when no cairo objects are in use any more.
void ReleaseFontCaches() { cairo_debug_reset_static_data(); }

// Measures with the font now selected in the context. The advance is the pen's movement, in user
// units, not the width of the ink.
double TextAdvance(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return e.x_advance;
}

// x is where the pen starts and y the baseline. The layers depend on their order: shadow, outline,
// gradient fill, light edge. The returned advance leaves out the outline and the shadow.
double DrawTitleText(cairo_t* cr, const std::string& text, double x, double y,
                     const titlestyle& st) {
  cairo_save(cr);
  SelectFont(cr, st.Family, true, st.Size);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double adv = TextAdvance(cr, text);
  // Shadow: the outlined shape, offset and dark.
  cairo_new_path(cr);
  cairo_move_to(cr, x + st.ShadowOffset, y + st.ShadowOffset);
  cairo_text_path(cr, text.c_str());
  cairo_set_source_rgba(cr, 0, 0, 0, st.ShadowAlpha);
  cairo_set_line_width(cr, st.OutlineWidth * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  // Outline under the fill.
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text.c_str());
  SetColour(cr, st.Outline);
  // A stroke is centred on the letter's edge and the fill then covers its inner half, so twice the
  // width leaves OutlineWidth visible outside.
  cairo_set_line_width(cr, st.OutlineWidth * 2);
  cairo_stroke_preserve(cr);
  // Runs from 80 percent of the ascent down to the baseline; beyond its ends the end colours
  // continue, so descenders take the bottom colour.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y - fe.ascent * 0.8, 0, y);
  cairo_pattern_add_color_stop_rgb(g, 0, st.Top.R, st.Top.G, st.Top.B);
  cairo_pattern_add_color_stop_rgb(g, 1, st.Bottom.R, st.Bottom.G, st.Bottom.B);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // A thin light edge along the top of the letters.
  cairo_move_to(cr, x, y - 1);
  cairo_text_path(cr, text.c_str());
  cairo_set_source_rgba(cr, 1, 1, 0.9, 0.25);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  return adv;
}

}  // namespace content
