// The picture decoder textures are made from, on PNG and JPEG files the test writes itself.
#include "platform/d3d8/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "memorylimit.h"
#include "testpictures.h"

using namespace std::string_literals;

namespace {

struct decoded {
  bool ok = false;
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
};

decoded Decode(const bytes& b, int maxSide = 2048) {
  decoded d;
  d.ok = DecodePicture(b.data(), b.size(), maxSide, &d.w, &d.h, &d.rgba);
  return d;
}

// A sample of channel c of pixel (x, y), spread over the whole range of a depth.
uint32_t Sample(int x, int y, int c, int depth) {
  uint32_t v = static_cast<uint32_t>(x * 7919 + y * 104729 + c * 1299709) * 2654435761u;
  return (v >> 7) & ((1u << depth) - 1);
}

struct pngcase {
  const char* name;
  int type, depth;
  bool interlaced;
  int paletteSize, paletteAlphas;  // palette pictures
  bool key;                        // a tRNS colour (the sample of pixel (1, 0))
};

// Writes the case as a 9 x 9 PNG (every interlace pass holds pixels) and gives the RGBA the
// decoder must make of it.
bytes MakePng(const pngcase& k, std::vector<unsigned char>* want) {
  constexpr int N = 9;
  pngpicture p;
  p.Width = p.Height = N;
  p.ColourType = k.type;
  p.BitDepth = k.depth;
  p.Interlaced = k.interlaced;
  const int channels = k.type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : k.type == PNG_COLOR_TYPE_RGB      ? 3
                       : k.type == PNG_COLOR_TYPE_RGBA     ? 4
                                                           : 1;
  for (int i = 0; i < k.paletteSize * 3; ++i) p.Palette.push_back(Sample(i, 5, 0, 8));
  for (int i = 0; i < k.paletteAlphas; ++i) p.PaletteAlpha.push_back(Sample(i, 6, 0, 8));
  auto sample = [&](int x, int y, int c) {
    return k.type == PNG_COLOR_TYPE_PALETTE ? Sample(x, y, c, 8) % k.paletteSize
                                            : Sample(x, y, c, k.depth);
  };
  if (k.key) {
    p.HasKey = true;
    p.KeyGrey = p.KeyRed = static_cast<uint16_t>(sample(1, 0, 0));
    p.KeyGreen = static_cast<uint16_t>(sample(1, 0, 1));
    p.KeyBlue = static_cast<uint16_t>(sample(1, 0, 2));
  }
  const size_t stride = (static_cast<size_t>(N) * channels * k.depth + 7) / 8;
  p.Rows.assign(stride * N, 0);
  auto to8 = [&](uint32_t s) {
    return k.depth == 16 ? s >> 8 : k.depth == 8 ? s : s * (255 / ((1u << k.depth) - 1));
  };
  want->clear();
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      uint32_t s[4] = {0, 0, 0, 0};
      for (int c = 0; c < channels; ++c) {
        s[c] = sample(x, y, c);
        size_t bit = (static_cast<size_t>(x) * channels + c) * k.depth;
        uint8_t* at = &p.Rows[stride * y + bit / 8];
        if (k.depth == 16) {
          at[0] = static_cast<uint8_t>(s[c] >> 8);
          at[1] = static_cast<uint8_t>(s[c]);
        } else {
          *at |= static_cast<uint8_t>(s[c] << (8 - k.depth - bit % 8));
        }
      }
      uint32_t px[4];
      switch (k.type) {
        case PNG_COLOR_TYPE_PALETTE:
          for (int c = 0; c < 3; ++c) px[c] = p.Palette[s[0] * 3 + c];
          px[3] = static_cast<int>(s[0]) < k.paletteAlphas ? p.PaletteAlpha[s[0]] : 255;
          break;
        case PNG_COLOR_TYPE_GRAY:
          px[0] = px[1] = px[2] = to8(s[0]);
          px[3] = k.key && s[0] == p.KeyGrey ? 0 : 255;
          break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          px[0] = px[1] = px[2] = to8(s[0]);
          px[3] = to8(s[1]);
          break;
        case PNG_COLOR_TYPE_RGB:
          for (int c = 0; c < 3; ++c) px[c] = to8(s[c]);
          px[3] = k.key && s[0] == p.KeyRed && s[1] == p.KeyGreen && s[2] == p.KeyBlue ? 0 : 255;
          break;
        default:
          for (int c = 0; c < 4; ++c) px[c] = to8(s[c]);
      }
      for (uint32_t v : px) want->push_back(static_cast<unsigned char>(v));
    }
  return EncodePng(p);
}

TEST(PictureDecoding, EveryKindOfPngBecomesRgba) {
  const pngcase cases[] = {
      {"8-bit RGBA", PNG_COLOR_TYPE_RGBA, 8, false, 0, 0, false},
      {"16-bit RGBA", PNG_COLOR_TYPE_RGBA, 16, false, 0, 0, false},
      {"16-bit grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 0, 0, false},
      {"8-bit grey and alpha, interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, 0, 0, false},
      {"RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, true, 0, 0, false},
      {"16-bit RGB with a tRNS colour, interlaced", PNG_COLOR_TYPE_RGB, 16, true, 0, 0, true},
      {"2-bit grey", PNG_COLOR_TYPE_GRAY, 2, false, 0, 0, false},
      {"4-bit grey with a tRNS grey", PNG_COLOR_TYPE_GRAY, 4, false, 0, 0, true},
      {"16-bit grey", PNG_COLOR_TYPE_GRAY, 16, false, 0, 0, false},
      {"1-bit palette", PNG_COLOR_TYPE_PALETTE, 1, false, 2, 0, false},
      {"4-bit palette with tRNS", PNG_COLOR_TYPE_PALETTE, 4, false, 13, 5, false},
      {"8-bit palette with tRNS, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, 200, 200, false},
  };
  for (const pngcase& k : cases) {
    std::vector<unsigned char> want;
    bytes png = MakePng(k, &want);
    ASSERT_FALSE(png.empty()) << k.name;
    decoded d = Decode(png);
    ASSERT_TRUE(d.ok) << k.name;
    EXPECT_EQ(d.w, 9) << k.name;
    EXPECT_EQ(d.h, 9) << k.name;
    EXPECT_EQ(d.rgba, want) << k.name;
  }
}

// Everything a file holds after its end chunk is ignored; a file cut short anywhere up to the
// end chunk's checksum, or with a checksum that does not match, is refused.
TEST(PictureDecoding, PngEndAndDamage) {
  std::vector<unsigned char> want;
  const bytes good = MakePng({"RGB", PNG_COLOR_TYPE_RGB, 8, false, 0, 0, false}, &want);
  const size_t idat = FindPngChunk(good, "IDAT"), iend = FindPngChunk(good, "IEND");
  ASSERT_NE(idat, std::string::npos);
  ASSERT_EQ(iend + 12, good.size());
  struct {
    const char* name;
    bytes file;
    bool loads;
  } cases[] = {
      {"twelve bytes after the end chunk", good, true},
      {"cut inside the header", bytes(good.begin(), good.begin() + 20), false},
      {"cut inside the pixel data", bytes(good.begin(), good.begin() + idat + 12), false},
      {"cut before the end chunk", bytes(good.begin(), good.begin() + iend), false},
      {"cut inside the end chunk's checksum", bytes(good.begin(), good.end() - 2), false},
      {"bad header checksum", good, false},
      {"bad pixel data checksum", good, false},
  };
  cases[0].file.insert(cases[0].file.end(),
                       {0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T', 1, 2, 3, 4});
  cases[5].file[8 + 8 + 13] ^= 0x01;
  cases[6].file[iend - 1] ^= 0x80;
  for (auto& c : cases) {
    decoded d = Decode(c.file);
    EXPECT_EQ(d.ok, c.loads) << c.name;
    EXPECT_EQ(d.rgba, c.loads ? want : std::vector<unsigned char>()) << c.name;
  }
}

// Smooth colours, so a JPEG decode lies close to them. Four components are CMYK with the inks
// stored inverted, as Adobe's programs write them.
jpegpicture Smooth(int w, int h, int components) {
  jpegpicture p;
  p.Width = w;
  p.Height = h;
  p.Components = components;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v[4] = {40 + x * 160 / w, 200 - y * 150 / h, 90 + (x + y) * 60 / (w + h),
                        255 - y * 120 / h};
      for (int c = 0; c < components; ++c) p.Pixels.push_back(static_cast<uint8_t>(v[c]));
    }
  return p;
}

// The largest difference of a channel from the colour the picture was written with.
int LargestDifference(const decoded& d, const jpegpicture& p) {
  int worst = 0;
  for (int i = 0; i < p.Width * p.Height; ++i) {
    const uint8_t* s = &p.Pixels[static_cast<size_t>(i) * p.Components];
    for (int c = 0; c < 3; ++c) {
      const int want = p.Components == 1   ? s[0]
                       : p.Components == 3 ? s[c]
                                           : (s[c] * s[3] + 127) / 255;
      worst = std::max(worst, std::abs(d.rgba[i * 4 + c] - want));
    }
    worst = std::max(worst, 255 - d.rgba[i * 4 + 3]);
  }
  return worst;
}

TEST(PictureDecoding, JpegKindsLoad) {
  // Camera data and comments may hold any bytes, marker codes included.
  const std::string markerBytes(
      "\xFF\xC4\x00\x20\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xDB\x00\x43"
      "\x00\xFF\xC4\xFF\xFF",
      21);
  struct {
    const char* name;
    jpegpicture p;
  } cases[] = {
      {"baseline colour", Smooth(40, 24, 3)},
      {"segments holding table markers", Smooth(40, 24, 3)},
      {"progressive", Smooth(40, 24, 3)},
      {"grey", Smooth(40, 24, 1)},
      {"progressive grey, full colour resolution", Smooth(33, 17, 1)},
      {"CMYK", Smooth(40, 24, 4)},
  };
  cases[1].p.Segments = {{0xE1, "Exif\0\0"s + markerBytes}, {0xFE, markerBytes}};  // APP1, COM
  cases[2].p.Progressive = true;
  cases[4].p.Progressive = cases[4].p.FullColour = true;
  for (auto& c : cases) {
    bytes file = EncodeJpeg(c.p);
    ASSERT_FALSE(file.empty()) << c.name;
    decoded d = Decode(file);
    ASSERT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.w, c.p.Width) << c.name;
    EXPECT_EQ(d.h, c.p.Height) << c.name;
    EXPECT_LE(LargestDifference(d, c.p), 6) << c.name;
  }
}

// A JPEG that ends before its end marker is refused, wherever it is cut, and so is one whose
// data stops early at its end marker; bytes after the end marker are not looked at.
TEST(PictureDecoding, JpegCutShortOrStoppingEarlyIsRefused) {
  jpegpicture p = Smooth(64, 64, 3);
  const bytes file = EncodeJpeg(p);
  const size_t scan = FindJpegMarker(file, 0xDA);
  ASSERT_NE(scan, std::string::npos);
  bytes longer = file;
  longer.insert(longer.end(), {0xFF, 0xD8, 0xFF, 0xC4, 0x7F, 0xFF, 0x00, 0x01});
  const decoded whole = Decode(file), after = Decode(longer);
  ASSERT_TRUE(whole.ok);
  EXPECT_TRUE(after.ok);
  EXPECT_EQ(after.rgba, whole.rgba);
  for (size_t n : {size_t{2}, size_t{30}, scan, scan + 6, scan + 14 + (file.size() - scan) / 2,
                   file.size() - 2, file.size() - 1}) {
    decoded d = Decode(bytes(file.begin(), file.begin() + n));
    EXPECT_FALSE(d.ok) << n;
    EXPECT_TRUE(d.rgba.empty()) << n;
  }
  const decoded early = Decode(JpegStoppingEarly(64, 64));
  EXPECT_FALSE(early.ok) << "the library would fill the rest with grey";
  EXPECT_TRUE(early.rgba.empty());
}

// A file of a few bytes that claims a picture far larger than any the game has is refused from
// its header, before its pixels are allocated: its decode stays within the memory goal.
TEST(PictureDecoding, APictureClaimingAHugeSizeIsRefusedFromItsHeader) {
  const bytes png = PngClaiming(16384, 16384), jpeg = JpegStoppingEarly(16384, 16384);
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  EXPECT_LT(png.size(), 100u);
  const childrun idle = RunInChild([] { return std::string(); });
  for (const bytes* file : {&png, &jpeg}) {
    const childrun run =
        RunInChild([&] { return std::string(Decode(*file, 16384).ok ? "loaded" : "refused"); });
    const char* what = file == &png ? "PNG" : "JPEG";
    EXPECT_EQ(run.Said, "refused") << what;
    EXPECT_LE(run.PeakMb - idle.PeakMb, 256.0) << what;
  }
  EXPECT_TRUE(Decode(PngClaiming(1, 1), 16384).ok) << "the patched header is a sound one";
}

// Every single bit flipped: the decoder loads the file or refuses it, and a loaded picture is
// whole. Under the sanitizers this also walks the error paths for leaks.
TEST(PictureDecoding, FlippedBitsLoadOrAreRefused) {
  jpegpicture p = Smooth(24, 16, 3);
  const bytes jpeg = EncodeJpeg(p);
  p.Progressive = true;
  const bytes progressive = EncodeJpeg(p);
  std::vector<unsigned char> want;
  const bytes png = MakePng({"palette", PNG_COLOR_TYPE_PALETTE, 4, true, 13, 5, false}, &want);
  int loaded = 0, refused = 0;
  for (const bytes* file : {&jpeg, &progressive, &png})
    for (size_t bit = 0; bit < file->size() * 8; ++bit) {
      bytes b = *file;
      b[bit / 8] ^= static_cast<unsigned char>(1u << bit % 8);
      decoded d = Decode(b, 64);
      if (d.ok) {
        ++loaded;
        ASSERT_TRUE(d.w > 0 && d.h > 0 && d.w <= 64 && d.h <= 64);
        ASSERT_EQ(d.rgba.size(), static_cast<size_t>(d.w) * d.h * 4);
      } else {
        ++refused;
        ASSERT_TRUE(d.rgba.empty());
      }
    }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
