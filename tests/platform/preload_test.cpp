// Pictures decoded ahead on worker threads: each preloaded file is decoded once and taken
// once, with what a decode at the time of asking would give; dropped, changed, missing and
// damaged files and other size limits.
#include "platform/d3d8/preload.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/d3d8/picture.h"
#include "tempfolder.h"
#include "testpictures.h"

namespace {

// An RGBA PNG of w x h whose pixels depend on seed.
std::string Png(int w, int h, int seed) {
  pngpicture p;
  p.Width = w;
  p.Height = h;
  p.ColourType = PNG_COLOR_TYPE_RGBA;
  for (int i = 0; i < w * h * 4; ++i) p.Rows.push_back(static_cast<uint8_t>(i * 31 + seed));
  const bytes b = EncodePng(p);
  return std::string(b.begin(), b.end());
}

std::vector<unsigned char> Pixels(const std::string& png) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  EXPECT_TRUE(DecodePicture(reinterpret_cast<const unsigned char*>(png.data()), png.size(), 64, &w,
                            &h, &rgba));
  return rgba;
}

class PicturePreload : public ::testing::Test {
 protected:
  void TearDown() override {
    PreloadPictures({}, 64);
    WaitForPreloadedPictures();
    EXPECT_EQ(PictureCounts().Preloaded, 0);
  }
  // Decodes since the last call.
  int NewDecodes() {
    const int now = PictureCounts().Decoded;
    const int n = now - Decoded;
    Decoded = now;
    return n;
  }
  void Preload(const std::vector<std::string>& names, int maxSide = 64) {
    std::vector<std::string> files;
    for (const std::string& n : names) files.push_back(Folder / n);
    PreloadPictures(files, maxSide);
    WaitForPreloadedPictures();
  }
  TempFolder Folder;
  int Decoded = PictureCounts().Decoded;
};

TEST_F(PicturePreload, EachPictureIsDecodedOnceAndTakenOnce) {
  const std::string a = Png(5, 3, 1), b = Png(2, 7, 2);
  WriteBytes(Folder / "a.png", a);
  WriteBytes(Folder / "b.png", b);
  Preload({"a.png", "b.png"});
  EXPECT_EQ(NewDecodes(), 2);
  EXPECT_EQ(PictureCounts().Preloaded, 2);
  // Asking again for what is preloaded decodes nothing more.
  Preload({"a.png", "b.png"});
  EXPECT_EQ(NewDecodes(), 0);

  const tpicture p = LoadPicture(Folder / "a.png", 64);
  EXPECT_EQ(p.Result, tpicture::Decoded);
  EXPECT_EQ(p.Width, 5);
  EXPECT_EQ(p.Height, 3);
  EXPECT_EQ(p.Rgba, Pixels(a));
  EXPECT_EQ(NewDecodes(), 0);
  EXPECT_EQ(PictureCounts().Preloaded, 1);
  // Taken, it is gone from the preloads: the next request reads the file again.
  EXPECT_EQ(LoadPicture(Folder / "a.png", 64).Rgba, Pixels(a));
  EXPECT_EQ(NewDecodes(), 1);
}

TEST_F(PicturePreload, FilesNoLongerNamedAreDroppedAndChangedFilesReadAgain) {
  const std::string a = Png(4, 4, 1), b = Png(4, 4, 2), c = Png(4, 4, 3);
  WriteBytes(Folder / "a.png", a);
  WriteBytes(Folder / "b.png", b);
  WriteBytes(Folder / "c.png", c);
  Preload({"a.png", "b.png"});
  Preload({"a.png", "c.png"});
  EXPECT_EQ(NewDecodes(), 3) << "a once, b and c";
  EXPECT_EQ(PictureCounts().Preloaded, 2);
  EXPECT_EQ(LoadPicture(Folder / "b.png", 64).Rgba, Pixels(b));
  EXPECT_EQ(NewDecodes(), 1) << "b was dropped: decoded again when asked for";

  // a changes after its preload (another size): the file as it is now is what counts.
  const std::string a2 = Png(3, 6, 4);
  WriteBytes(Folder / "a.png", a2);
  const tpicture p = LoadPicture(Folder / "a.png", 64);
  EXPECT_EQ(p.Width, 3);
  EXPECT_EQ(p.Rgba, Pixels(a2));
  Preload({});
  EXPECT_EQ(PictureCounts().Preloaded, 0);
}

TEST_F(PicturePreload, FailuresAndSizeLimitsGiveWhatADecodeNowWould) {
  WriteBytes(Folder / "big.png", Png(8, 8, 1));
  WriteBytes(Folder / "broken.png", "\x89PNG\r\n\x1a\n not a picture");
  const struct {
    const char* file;
    int preloadLimit, askLimit;
    tpicture::tresult result;
    int decodesWhenAsked;
  } cases[] = {
      {"none.png", 64, 64, tpicture::Missing, 0},
      {"broken.png", 64, 64, tpicture::Damaged, 0},
      {"broken.png", 4, 64, tpicture::Damaged, 1},  // refused at a smaller limit: read again
      {"big.png", 4, 64, tpicture::Decoded, 1},
      {"big.png", 64, 4, tpicture::Damaged, 0},  // too large for the device that asks
      {"big.png", 64, 8, tpicture::Decoded, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.preloadLimit) + " " +
                 std::to_string(c.askLimit));
    Preload({c.file}, c.preloadLimit);
    NewDecodes();
    const tpicture p = LoadPicture(Folder / c.file, c.askLimit);
    EXPECT_EQ(p.Result, c.result);
    EXPECT_EQ(NewDecodes(), c.decodesWhenAsked);
    if (c.result != tpicture::Decoded) {
      EXPECT_TRUE(p.Rgba.empty());
    }
  }
}

// Many files preloaded and taken at once, some while their workers are still at them, some
// before any worker has begun them (for the thread checker's sake).
TEST_F(PicturePreload, TakenWhileDecoding) {
  std::vector<std::string> names, pictures;
  for (int i = 0; i < 24; ++i) {
    names.push_back("p" + std::to_string(i) + ".png");
    pictures.push_back(Png(32, 32, i));
    WriteBytes(Folder / names.back(), pictures.back());
  }
  std::vector<std::string> files;
  for (const std::string& n : names) files.push_back(Folder / n);
  PreloadPictures(files, 64);
  for (int i = 23; i >= 0; --i)
    EXPECT_EQ(LoadPicture(files[static_cast<size_t>(i)], 64).Rgba,
              Pixels(pictures[static_cast<size_t>(i)]));
  EXPECT_EQ(NewDecodes(), 24);
  EXPECT_EQ(PictureCounts().Preloaded, 0);
}

}  // namespace
