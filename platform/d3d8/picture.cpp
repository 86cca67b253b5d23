// Picture decoding for textures: PNG through libpng, JPEG through libjpeg-turbo.
//
// Both libraries report a fatal error by calling an error handler that must not return. Ours
// jump back (longjmp) to the function that made the library call. So that the jump skips no
// destructor, each decoder keeps every library call in one function whose locals are plain C
// data; the pixels go to the caller's vector, resized outside the library.
#include "platform/d3d8/picture.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

// clang-format off
#include <png.h>
#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t declared
#include <jerror.h>
// clang-format on

namespace {

// True when a picture of w x h may be decoded: neither side above maxSide, and no more than
// MaxPicturePixels in all. Checked on the header, so that a file of a few bytes claiming a
// huge picture costs nothing.
bool WithinSize(uint64_t w, uint64_t h, int maxSide) {
  const uint64_t side = static_cast<uint64_t>(maxSide);
  return w > 0 && h > 0 && w <= side && h <= side && w * h <= MaxPicturePixels;
}

// Sizes the output without letting an exception pass through the decoder's frame.
bool Allocate(std::vector<unsigned char>* out, size_t bytes) noexcept {
  try {
    out->resize(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// PNG

struct pngsource {
  const unsigned char* data;
  size_t size, at;
};

void PngRead(png_structp png, png_bytep to, size_t length) {
  auto* src = static_cast<pngsource*>(png_get_io_ptr(png));
  if (length > src->size - src->at) png_error(png, "file cut short");
  std::memcpy(to, src->data + src->at, length);
  src->at += length;
}

[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Any PNG becomes 8-bit RGBA: 16-bit channels keep their high byte, grey is copied into red,
// green and blue, palettes are looked up, a tRNS chunk becomes alpha, and a picture with no
// transparency gets alpha 255. Interlaced pictures are put together by libpng.
bool DecodePng(const unsigned char* data, size_t size, int maxSide, int* width, int* height,
               std::vector<unsigned char>* rgba) {
  pngsource src{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    rgba->clear();
    return false;
  }
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!WithinSize(w, h, maxSide)) png_error(png, "picture too large");
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (trns) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(w) * 4;
  if (png_get_rowbytes(png, info) != stride || png_get_bit_depth(png, info) != 8)
    png_error(png, "unexpected row layout");
  if (!Allocate(rgba, stride * h)) png_error(png, "out of memory");
  // Each pass of an interlaced picture adds its pixels to the rows read before.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, rgba->data() + stride * y, nullptr);
  // The chunks up to the end marker are read too (their checksums included), so a file cut
  // short after the pixels is refused as well; bytes after the end marker are not looked at.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// ---------------------------------------------------------------------------------------------
// JPEG

struct jpegerror {
  jpeg_error_mgr mgr;  // first, so the library's pointer to it is a pointer to this
  std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr c) {
  std::longjmp(reinterpret_cast<jpegerror*>(c->err)->jump, 1);
}
// Warnings are not printed, and the library's other warnings (stray bytes between segments,
// say) do not stop the decode; data that ends (JWRN_JPEG_EOF) or stops early at a marker
// (JWRN_HIT_MARKER) does: the library would stand in grey for the rest.
void JpegWarning(j_common_ptr c, int level) {
  const int code = c->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegFail(c);
}

// libjpeg-turbo's decode at its defaults (accurate integer transform, smooth chroma
// upsampling), as RGBA with alpha 255. A file that ends before its end marker, or whose data
// stops at a marker before the picture is whole, is refused, like a PNG cut short: the library
// would stand in grey for whatever is missing.
bool DecodeJpeg(const unsigned char* data, size_t size, int maxSide, int* width, int* height,
                std::vector<unsigned char>* rgba) {
  jpeg_decompress_struct c;
  jpegerror err;
  std::memset(&c, 0, sizeof c);
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegWarning;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&c);
    rgba->clear();
    return false;
  }
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) ERREXIT(&c, JERR_NO_IMAGE);
  if (!WithinSize(c.image_width, c.image_height, maxSide)) ERREXIT(&c, JERR_IMAGE_TOO_BIG);
  // Grey, YCbCr and RGB pictures convert to RGBA in the library; CMYK (and YCCK, which it
  // turns into CMYK) is converted below.
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&c);
  const JDIMENSION w = c.output_width, h = c.output_height;
  if (c.output_components != 4 || w == 0 || h == 0) ERREXIT(&c, JERR_CONVERSION_NOTIMPL);
  const size_t stride = static_cast<size_t>(w) * 4;
  if (!Allocate(rgba, stride * h)) ERREXIT1(&c, JERR_OUT_OF_MEMORY, 0);
  while (c.output_scanline < h) {
    JSAMPROW row = rgba->data() + stride * c.output_scanline;
    if (jpeg_read_scanlines(&c, &row, 1) != 1) ERREXIT(&c, JERR_INPUT_EOF);
    // CMYK files keep their inks inverted (as Adobe's programs write them): each colour is
    // its ink times the key, scaled to 255.
    for (JDIMENSION x = 0; cmyk && x < w; ++x) {
      unsigned char* p = row + x * 4;
      for (int i = 0; i < 3; ++i) {
        const unsigned t = p[i] * p[3] + 128u;  // rounded p[i] * p[3] / 255
        p[i] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
      }
      p[3] = 255;
    }
  }
  jpeg_finish_decompress(&c);  // reads on to the end marker; bytes after it are not looked at
  jpeg_destroy_decompress(&c);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

}  // namespace

bool DecodePicture(const unsigned char* data, size_t size, int maxSide, int* width, int* height,
                   std::vector<unsigned char>* rgba) {
  if (!data || size == 0 || maxSide <= 0) return false;
  int w = 0, h = 0;
  std::vector<unsigned char> pixels;
  bool ok = size >= 8 && png_sig_cmp(data, 0, 8) == 0
                ? DecodePng(data, size, maxSide, &w, &h, &pixels)
                : DecodeJpeg(data, size, maxSide, &w, &h, &pixels);
  if (!ok) return false;
  rgba->swap(pixels);
  *width = w;
  *height = h;
  return true;
}
