// Sprites on a real device, read back: colour and alpha, scaling about the corner, and the
// texture cache loading picture files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "drawfixture.h"

namespace {

using namespace drawingtest;

// The fixtures folder from the environment, or beside this source file.
std::string Fixture(const std::string& name) {
  const char* root = std::getenv("TARNWICK_FIXTURES");
  const std::string folder =
      root && *root ? root
                    : std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
  return folder + "\\drawing\\" + name;
}

class SpritesDrawTest : public DrawTest {};

TEST_F(SpritesDrawTest, ColourAndAlphaModulateThePicture) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  Cached("solid", Solid(16, 16, 0xFFC86432));  // (200, 100, 50), opaque
  const int32_t s = Sprites->AddSprite("solid", 0, 0, 8, 8, false);
  const Rgb blue{0, 0, 255};
  Frame(0x0000FF, [&] {
    Sprites->Draw(s, 255, 10, 10, 0xFFFFFF);  // unchanged
    Sprites->Draw(s, 255, 30, 10, 0x808080);  // halved
    Sprites->Draw(s, 255, 50, 10, 0x00FF00);  // green channel only
    Sprites->Draw(s, 128, 70, 10, 0xFFFFFF);  // half over the blue
    Sprites->Draw(s, 0, 90, 10, 0xFFFFFF);    // fully transparent
  });
  EXPECT_PRED2(SameColour, At(13, 13), (Rgb{200, 100, 50}));
  EXPECT_PRED2(SameColour, At(33, 13), (Rgb{100, 50, 25}));
  EXPECT_PRED2(SameColour, At(53, 13), (Rgb{0, 100, 0}));
  EXPECT_PRED2(SameColour, At(73, 13), (Rgb{100, 50, 152}));
  EXPECT_PRED2(SameColour, At(93, 13), blue);
  // Unscaled: exactly 8 x 8 pixels from the corner.
  EXPECT_TRUE(Lit(10, 10, blue));
  EXPECT_TRUE(Lit(17, 17, blue));
  EXPECT_FALSE(Lit(18, 17, blue));
  EXPECT_FALSE(Lit(17, 18, blue));
  EXPECT_FALSE(Lit(9, 10, blue));
}

TEST_F(SpritesDrawTest, ScalingKeepsTheTopLeftCorner) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  Cached("solid", Solid(16, 16, 0xFFFFFFFF));
  const int32_t s = Sprites->AddSprite("solid", 0, 0, 8, 8, false);
  const Rgb black{0, 0, 0};
  Frame(0x000000, [&] {
    Sprites->DrawScaled(s, 255, 50, 40, 0xFFFFFF, 2, 3);
    Sprites->DrawScaled(s, 255, 200, 40, 0xFFFFFF, 1, 1);
  });
  EXPECT_TRUE(Lit(50, 40, black));
  EXPECT_TRUE(Lit(65, 63, black));
  EXPECT_FALSE(Lit(66, 50, black));
  EXPECT_FALSE(Lit(60, 64, black));
  EXPECT_FALSE(Lit(49, 50, black));
  EXPECT_FALSE(Lit(60, 39, black));
  // Scale 1 covers what the unscaled draw covers.
  EXPECT_TRUE(Lit(207, 47, black));
  EXPECT_FALSE(Lit(208, 47, black));
  EXPECT_FALSE(Lit(207, 48, black));
}

TEST_F(SpritesDrawTest, CacheLoadsEachNameOnceAndReportsMissingPictures) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  const int32_t a = Sprites->AddSprite(Fixture("quad.png"), 0, 0, 8, 8, false);
  const int32_t b = Sprites->AddSprite(Fixture("quad.png"), 0, 0, 4, 4, false);
  EXPECT_EQ(Sprites->Items[a]->Texture, Sprites->Items[b]->Texture);
  ASSERT_NE(Sprites->Items[a]->Texture->Texture, nullptr);
  // Another letter case is another entry; the file system's fallback still finds the file.
  const int32_t c = Sprites->AddSprite(Fixture("QUAD.png"), 0, 0, 8, 8, false);
  EXPECT_NE(Sprites->Items[c]->Texture, Sprites->Items[a]->Texture);
  EXPECT_NE(Sprites->Items[c]->Texture->Texture, nullptr);
  EXPECT_EQ(TextureCache->Items.size(), 2u);
  EXPECT_TRUE(Boxes.empty());

  const std::string missing = Fixture("nothere.png");
  const int32_t m = Sprites->AddSprite(missing, 0, 0, 8, 8, false);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].text, "Create texture: " + missing + " failed!");
  EXPECT_EQ(Boxes[1].text, "1");  // D3DERR_NOTAVAILABLE
  EXPECT_EQ(Sprites->Items[m]->Texture->Texture, nullptr);
  EXPECT_EQ(Sprites->Items[m]->Texture->Name, missing);
  Sprites->AddSprite(missing, 0, 0, 8, 8, false);
  EXPECT_EQ(Boxes.size(), 2u);  // asked again: the same entry, nothing shown
  EXPECT_EQ(TextureCache->Items.size(), 3u);

  const Rgb grey{100, 100, 100};
  Frame(0x646464, [&] {
    Sprites->Draw(a, 255, 10, 10, 0xFFFFFF);
    Sprites->Draw(m, 255, 30, 10, 0xFF0000);  // no texture: drawn in the plain colour
  });
  EXPECT_PRED2(SameColour, At(13, 13), (Rgb{40, 160, 220}));
  EXPECT_TRUE(Lit(33, 13, grey));
}

// Each failure code of the picture call: the information box, then the one-digit error box
// for the five known codes and nothing more for any other.
TEST_F(SpritesDrawTest, FailedLoadsShowTheirCodesDigit) {
  const struct {
    uint32_t code;
    const char* digit;  // nullptr: no second box
  } cases[] = {{0x8876086Au, "1"},    {0x8876017Cu, "2"}, {0x8876086Cu, "3"},
               {0x88760B59u, "4"},    {0x8007000Eu, "5"}, {0x80004005u, nullptr},
               {0x88760868u, nullptr}};
  struct Restore {
    ~Restore() { SetTextureFileLoader({}); }
  } restore;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Boxes.clear();
    SetTextureFileLoader([&](IDirect3DDevice8*, LPCSTR, IDirect3DTexture8** out) {
      *out = nullptr;
      return HRESULT(c.code);
    });
    const std::string name = "code" + std::to_string(c.code) + ".png";
    EXPECT_EQ(TextureCache->Get(name)->Texture, nullptr);
    ASSERT_EQ(Boxes.size(), c.digit ? 2u : 1u);
    EXPECT_EQ(Boxes[0].text, "Create texture: " + name + " failed!");
    EXPECT_EQ(Boxes[0].caption, "Information");
    if (c.digit) {
      EXPECT_EQ(Boxes[1].text, c.digit);
      EXPECT_EQ(Boxes[1].caption, "Error");
    }
  }
}

TEST_F(SpritesDrawTest, ReplacedPictureShowsInEverySpriteOfTheEntry) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  const int32_t a = Sprites->AddSprite(Fixture("quad.png"), 0, 0, 8, 8, false);
  const int32_t b = Sprites->AddSprite(Fixture("quad.png"), 0, 0, 8, 8, false);
  Sprites->ReplaceSprite(a, Fixture("other.png"), 0, 0, 4, 4);
  EXPECT_EQ(Sprites->Items[a]->Width, 4);
  EXPECT_EQ(Sprites->Items[a]->Right, 4);
  EXPECT_EQ(Sprites->Items[a]->Mask, nullptr);
  EXPECT_EQ(Sprites->Items[a]->Texture->Name, Fixture("quad.png"));  // keeps its old name
  Frame(0x000000, [&] {
    Sprites->Draw(a, 255, 10, 10, 0xFFFFFF);
    Sprites->Draw(b, 255, 30, 10, 0xFFFFFF);
  });
  EXPECT_PRED2(SameColour, At(12, 12), (Rgb{230, 30, 60}));
  EXPECT_PRED2(SameColour, At(33, 13), (Rgb{230, 30, 60}));
  EXPECT_FALSE(Lit(14, 12, (Rgb{0, 0, 0})));
  // A replacement that fails says nothing and leaves the entry without a picture.
  Sprites->ReplaceSprite(b, Fixture("nothere.png"), 0, 0, 8, 8);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Sprites->Items[b]->Texture->Texture, nullptr);
}

}  // namespace
