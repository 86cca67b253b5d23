// Text on a real device, read back: position and width in the 1600 x 1200 layout at two
// display sizes, and the outline around a glyph.
#include <gtest/gtest.h>

#include <cmath>

#include "drawfixture.h"
#include "engine/text.h"

namespace {

using namespace drawingtest;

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
    DrawTest::TearDown();
  }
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

}  // namespace
