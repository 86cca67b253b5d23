#pragma once
// PNG and JPEG files the picture tests write themselves, with libpng and libjpeg.
#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<unsigned char>;

// A PNG as libpng writes it. Rows holds the samples packed as the file keeps them (16-bit
// samples big-endian, samples under 8 bits packed from the high bit), no filter bytes.
struct pngpicture {
  int Width = 0, Height = 0;
  int ColourType = 0;  // PNG_COLOR_TYPE_*
  int BitDepth = 8;
  bool Interlaced = false;
  std::vector<uint8_t> Palette;       // R, G, B per entry
  std::vector<uint8_t> PaletteAlpha;  // tRNS of a palette picture
  bool HasKey = false;                // tRNS of a grey or RGB picture
  uint16_t KeyGrey = 0, KeyRed = 0, KeyGreen = 0, KeyBlue = 0;
  std::vector<uint8_t> Rows;
};
bytes EncodePng(const pngpicture& p);

// A JPEG as libjpeg writes it from 8-bit grey (1 component), RGB (3) or CMYK (4) pixels.
struct jpegpicture {
  int Width = 0, Height = 0, Components = 3;
  std::vector<uint8_t> Pixels;
  int Quality = 95;
  bool Progressive = false;
  bool FullColour = false;  // no chroma subsampling
  struct segment {
    int Marker;  // 0xE0 + n for APPn, 0xFE for a comment
    std::string Data;
  };
  std::vector<segment> Segments;  // written after the file's header
};
bytes EncodeJpeg(const jpegpicture& p);

// Offset of the first chunk of that type in a PNG (at its length field); npos when absent.
size_t FindPngChunk(const bytes& png, const char* type);
// Offset of the first marker FF m in a JPEG; npos when absent.
size_t FindJpegMarker(const bytes& jpeg, unsigned char m);

// A 1 x 1 RGB PNG whose header claims width x height: some 70 bytes.
bytes PngClaiming(uint32_t width, uint32_t height);
// A baseline JPEG whose frame header claims width x height and whose scan data stops halfway,
// at its end marker: data that stops early (of a 64 x 64 picture).
bytes JpegStoppingEarly(uint16_t width, uint16_t height);
