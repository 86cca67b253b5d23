/*
 * Encodes test pictures by driving libpng and libjpeg into a temporary file and reading the result
 * back as a byte vector. An encoder that fails yields an empty vector, never a partial file. The
 * two builders of deliberately wrong pictures start from a correctly encoded one, find the header
 * by its chunk or marker, overwrite the size in place and, for PNG, renew the checksum.
 */
#include "testpictures.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// clang-format off
#include <png.h>
#include <jpeglib.h>  // after <cstdio>
// clang-format on

namespace {

// The writers go through a temporary stdio file, so the libraries call no C++ code and their
// error jumps (back into the writing functions, whose locals are plain data) skip nothing.
bytes ReadBack(std::FILE* f, bool ok) {
  // Takes ownership of f and closes it on success and failure alike, which also deletes the
  // temporary file. The second resize trims the vector to what was actually read.
  bytes out;
  if (ok && std::fseek(f, 0, SEEK_END) == 0) {
    long n = std::ftell(f);
    std::rewind(f);
    if (n > 0) {
      out.resize(static_cast<size_t>(n));
      out.resize(std::fread(out.data(), 1, out.size(), f));
    }
  }
  std::fclose(f);
  return out;
}

[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuiet(png_structp, png_const_charp) {}

bool WritePng(std::FILE* f, const pngpicture* p) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in any call below lands here again with a non-zero value, so this one branch
  // frees both structs.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, p->Width, p->Height, p->BitDepth, p->ColourType,
               p->Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!p->Palette.empty()) {
    // Room for the 256 entries a PNG palette can hold, so Palette may have at most 768 bytes.
    png_color colours[256];
    const int n = static_cast<int>(p->Palette.size() / 3);
    for (int i = 0; i < n; ++i)
      colours[i] = {p->Palette[i * 3], p->Palette[i * 3 + 1], p->Palette[i * 3 + 2]};
    png_set_PLTE(png, info, colours, n);
  }
  if (!p->PaletteAlpha.empty())
    png_set_tRNS(png, info, p->PaletteAlpha.data(), static_cast<int>(p->PaletteAlpha.size()),
                 nullptr);
  if (p->HasKey) {
    png_color_16 key{};
    key.gray = p->KeyGrey;
    key.red = p->KeyRed;
    key.green = p->KeyGreen;
    key.blue = p->KeyBlue;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // Height cannot be zero here, since png_set_IHDR has already raised an error for it.
  const size_t stride = p->Rows.size() / static_cast<size_t>(p->Height);
  // Adam7 gives 7 passes, otherwise 1. Every pass is handed all full rows, and libpng picks out
  // the pixels it needs.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < p->Height; ++y)
      png_write_row(png, const_cast<png_bytep>(p->Rows.data()) + stride * y);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// mgr must stay the first member: libjpeg hands back only a pointer to it, which JpegFail casts to
// the whole struct.
struct jpegerror {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
[[noreturn]] void JpegFail(j_common_ptr c) {
  std::longjmp(reinterpret_cast<jpegerror*>(c->err)->jump, 1);
}

bool WriteJpeg(std::FILE* f, const jpegpicture* p) {
  jpeg_compress_struct c;
  jpegerror err;
  // Zeroed so that jpeg_destroy_compress finds no memory manager to release if creation itself
  // fails.
  std::memset(&c, 0, sizeof c);
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(p->Width);
  c.image_height = static_cast<JDIMENSION>(p->Height);
  c.input_components = p->Components;
  c.in_color_space = p->Components == 1 ? JCS_GRAYSCALE : p->Components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, p->Quality, TRUE);
  // The defaults sample the luma of RGB input at 2x2 against 1x1 chroma. Lowering component 0 to
  // 1x1 makes them equal, so this has to follow jpeg_set_defaults.
  if (p->FullColour) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  if (p->Progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  // Extra markers are accepted only between jpeg_start_compress and the first scanline.
  for (const jpegpicture::segment& s : p->Segments)
    jpeg_write_marker(&c, s.Marker, reinterpret_cast<const JOCTET*>(s.Data.data()),
                      static_cast<unsigned>(s.Data.size()));
  const size_t stride = static_cast<size_t>(p->Width) * p->Components;
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(p->Pixels.data()) + stride * c.next_scanline;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

}  // namespace

bytes EncodePng(const pngpicture& p) {
  std::FILE* f = std::tmpfile();
  if (!f) return {};
  bool ok = WritePng(f, &p);
  return ReadBack(f, ok);
}

bytes EncodeJpeg(const jpegpicture& p) {
  std::FILE* f = std::tmpfile();
  if (!f) return {};
  bool ok = WriteJpeg(f, &p);
  return ReadBack(f, ok);
}

size_t FindPngChunk(const bytes& png, const char* type) {
  // Starts after the 8-byte signature.
  for (size_t at = 8; at + 8 <= png.size();) {
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    size_t len =
        size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
    // Skips length, type and CRC (12 bytes) plus the data: IHDR at 8 with 13 data bytes leads to
    // 33.
    at += 12 + len;
  }
  return std::string::npos;
}

size_t FindJpegMarker(const bytes& jpeg, unsigned char m) {
  for (size_t at = 0; at + 1 < jpeg.size(); ++at)
    if (jpeg[at] == 0xFF && jpeg[at + 1] == m) return at;
  return std::string::npos;
}

namespace {
// Overwrites without growing b: 0x0140 with length 2 becomes 01 40.
void PutBigEndian(bytes& b, size_t at, uint32_t v, int length) {
  for (int i = 0; i < length; ++i)
    b[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * (length - 1 - i)));
}

uint32_t Crc32(const unsigned char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}
}  // namespace

bytes PngClaiming(uint32_t width, uint32_t height) {
  pngpicture p;
  p.Width = p.Height = 1;
  p.ColourType = PNG_COLOR_TYPE_RGB;
  p.Rows = {0x80, 0x80, 0x80};
  bytes png = EncodePng(p);
  const size_t ihdr = FindPngChunk(png, "IHDR");
  if (png.empty() || ihdr == std::string::npos) return {};
  PutBigEndian(png, ihdr + 8, width, 4);
  PutBigEndian(png, ihdr + 12, height, 4);
  // The CRC covers the 4 type bytes and 13 data bytes but not the length, and must come after both
  // size writes or libpng would reject the header.
  PutBigEndian(png, ihdr + 8 + 13, Crc32(&png[ihdr + 4], 4 + 13), 4);
  return png;
}

bytes JpegStoppingEarly(uint16_t width, uint16_t height) {
  jpegpicture p;
  p.Width = p.Height = 64;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x)
      for (int c = 0; c < 3; ++c) p.Pixels.push_back(static_cast<uint8_t>(x * 3 + y + c * 50));
  bytes jpeg = EncodeJpeg(p);
  const size_t frame = FindJpegMarker(jpeg, 0xC0), scan = FindJpegMarker(jpeg, 0xDA);
  if (jpeg.empty() || frame == std::string::npos || scan == std::string::npos) return {};
  // The baseline frame header: marker, length, precision, then height and width.
  PutBigEndian(jpeg, frame + 5, height, 2);
  PutBigEndian(jpeg, frame + 7, width, 2);
  // Keeps the scan marker and half of what follows: with the scan at 600 of 2600 bytes, 1600
  // remain before the end marker is added.
  jpeg.resize(scan + (jpeg.size() - scan) / 2);
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}
