// Text on a real device, read back: position and width in the 1600 x 1200 layout at two
// display sizes, the outline around a glyph, and a line far longer than the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawfixture.h"
#include "engine/text.h"

namespace {

using namespace drawingtest;

// The device's sprite object behind a counter of the sprites drawn through it.
class CountingSprite final : public ID3DXSprite {
 public:
  explicit CountingSprite(ID3DXSprite* inner) : inner_(inner) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT Begin() override { return inner_->Begin(); }
  HRESULT Draw(IDirect3DTexture8* texture, const RECT* source, const D3DXVECTOR2* scaling,
               const D3DXVECTOR2* centre, float rotation, const D3DXVECTOR2* translation,
               D3DCOLOR colour) override {
    ++Draws;
    return inner_->Draw(texture, source, scaling, centre, rotation, translation, colour);
  }
  HRESULT End() override { return inner_->End(); }
  ID3DXSprite* Inner() const { return inner_; }
  size_t Draws = 0;

 private:
  ID3DXSprite* inner_;
  ULONG refs_ = 1;
};

// How many pixel centres a run of len pixels from a whole-pixel edge covers.
int Covered(double len) { return static_cast<int>(std::ceil(len - 0.5)); }

class TextDrawTest : public DrawTest {
 protected:
  void OpenDisplay(int w, int h) {
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    ScreenWidth = w;
    ScreenHeight = h;
    LayoutScaleX = static_cast<float>(w / 1600.0);
    LayoutScaleY = static_cast<float>(h / 1200.0);
    // The font picture: every glyph box filled white, so each glyph is a solid block.
    Cached(FontPicture, Solid(256, 128, 0xFFFFFFFF));
    BuildFont(*Sprites);
    FontSprites = Sprites;
  }
  void TearDown() override {
    FontSprites = nullptr;
    DropCounted();
    DrawTest::TearDown();
  }
  // From now on every sprite is drawn through a counter (the sprite lists all draw with the
  // one SpriteObject), until DropCounted puts the device's own back.
  void CountDraws() {
    DropCounted();
    Counter = std::make_unique<CountingSprite>(SpriteObject);
    SpriteObject = Counter.get();
  }
  // Puts the device's sprite object back, before the device closes and lets go of it.
  void DropCounted() {
    if (!Counter) return;
    SpriteObject = Counter->Inner();
    Counter.reset();
  }
  std::unique_ptr<CountingSprite> Counter;
  // The lit columns of row y, as first and last.
  std::pair<int, int> LitSpan(int y, Rgb background) const {
    int first = -1, last = -1;
    for (int x = 0; x < Width; ++x)
      if (Lit(x, y, background)) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
};

TEST_F(TextDrawTest, LineAtItsLayoutPositionAndWidthOnTwoDisplays) {
  struct Display {
    int w, h;
  };
  for (const Display d : {Display{1600, 1200}, Display{800, 600}}) {
    SCOPED_TRACE(testing::Message() << d.w << "x" << d.h);
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(d.w, d.h));
    const int x = ScaleX(400), y = ScaleY(300);
    const Rgb black{0, 0, 0};
    Frame(0x000000, [&] { DrawTextSpaced(x, y, "HIM", 255, 0xFFFFFF, FontBase, false, 1.0f); });
    const double s = d.w / 1600.0;
    // The glyphs start at x; "M" starts after the advances of "H" and "I" and is 15 wide.
    const int mLeft = x + TextWidth("HI", FontBase, 1.0f);
    const auto span = LitSpan(y + 2, black);
    EXPECT_EQ(span.first, x);
    EXPECT_EQ(span.second, mLeft + Covered(15 * s) - 1);
    EXPECT_EQ(TextWidth("HIM", FontBase, 1.0f), mLeft - x + std::nearbyint(15 * s) + 3);
    // Three pixels between glyphs, not scaled.
    const int hRight = x + Covered(12 * s) - 1;
    EXPECT_TRUE(Lit(hRight, y + 2, black));
    EXPECT_FALSE(Lit(hRight + 1, y + 2, black));
    EXPECT_FALSE(Lit(hRight + 3, y + 2, black));
    EXPECT_TRUE(Lit(hRight + 4, y + 2, black));
    // Every glyph's top is at y; 16 rows scaled.
    EXPECT_FALSE(Lit(x + 1, y - 1, black));
    EXPECT_TRUE(Lit(x + 1, y, black));
    EXPECT_TRUE(Lit(x + 1, y + Covered(16 * s) - 1, black));
    EXPECT_FALSE(Lit(x + 1, y + Covered(16 * s), black));
  }
}

TEST_F(TextDrawTest, OutlineSurroundsTheGlyphAndTheTextIsOnTop) {
  ASSERT_NO_FATAL_FAILURE(OpenDisplay(1600, 1200));
  // "I" is 3 x 16 pixels at size 1.
  Frame(0x000000,
        [&] { DrawOutlinedText(100, 100, "I", 255, 0xFF0000, FontBase, false, 1.0f, 0x0000FF); });
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
  for (int y = 100; y < 116; ++y)
    for (int x = 100; x < 103; ++x) ASSERT_PRED2(SameColour, At(x, y), red) << x << "," << y;
  for (int y = 100; y < 116; ++y) {
    EXPECT_PRED2(SameColour, At(99, y), blue);
    EXPECT_PRED2(SameColour, At(103, y), blue);
    EXPECT_PRED2(SameColour, At(98, y), black);
    EXPECT_PRED2(SameColour, At(104, y), black);
  }
  for (int x = 99; x < 104; ++x) {  // corners included
    EXPECT_PRED2(SameColour, At(x, 99), blue);
    EXPECT_PRED2(SameColour, At(x, 116), blue);
    EXPECT_PRED2(SameColour, At(x, 98), black);
    EXPECT_PRED2(SameColour, At(x, 117), black);
  }
}

TEST_F(TextDrawTest, ALineFarPastTheRightEdgeDrawsOnlyWhatCanBeSeen) {
  // A 100 KB title; the glyph "d" of one repeat lies across the right edge of an 800-pixel
  // screen.
  std::string title;
  while (title.size() < 100 * 1024) title += "The End. Up/Down... ";
  struct Case {
    const char* what;
    std::function<void(float size)> draw;
  };
  const Case cases[] = {
      {"outlined",
       [&](float size) {
         DrawOutlinedText(0, 50, title, 255, 0xB04000, FontBase, false, size, 0x000000);
       }},
      {"plain", [&](float size) { DrawText(0, 50, title, 255, 0xB04000, FontBase, false, size); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropCounted();
    // The unclipped picture: a screen twice as wide at half the size puts every glyph at the
    // same pixels, and its left half holds everything up to and across the smaller one's edge.
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(1600, 1200));
    Frame(0x404040, [&] { c.draw(1.0f); });
    std::vector<uint32_t> wide = Pixels;
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(800, 600));
    CountDraws();
    Frame(0x404040, [&] { c.draw(2.0f); });
    // The narrowest advance here is 6 pixels (".", 3 wide, and the spacing): at most that many
    // glyphs start on the screen in each of the nine passes, not the 100 KB of them.
    EXPECT_LE(Counter->Draws, size_t(9 * (800 / 6 + 1)));
    EXPECT_GT(Counter->Draws, 0u);
    int differing = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (Pixels[size_t(y) * 800 + size_t(x)] != wide[size_t(y) * 1600 + size_t(x)]) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(Lit(799, 52, Rgb{0x40, 0x40, 0x40})) << "the glyph across the edge";
  }
}

}  // namespace
