// The conventions every menu screen shares: layout values, the edge-triggered moves on real
// pushed keys, the sway, and the letterboxed picture with its panel read back from the device.
#include <gtest/gtest.h>

#include "screenfixture.h"

namespace {

using namespace screentest;
using drawingtest::Near;
using drawingtest::Rgb;

TEST(MenuLayout, ValuesFollowTheDisplayHeight) {
  const int32_t height = ScreenHeight, lineSpacing = LineSpacing, menuTop = MenuTop,
                rowStep = RowStep;
  struct Case {
    int height, lineSpacing, menuTop, rowStep;
  };
  // 22.5 and 28.5 round to even; 450 makes MenuTop negative, truncated toward zero.
  for (const Case c : {Case{600, 15, 0, 22}, Case{768, 19, 84, 28}, Case{1200, 30, 300, 45},
                       Case{450, 11, -75, 16}, Case{1050, 26, 225, 39}}) {
    SCOPED_TRACE(c.height);
    ScreenHeight = c.height;
    SetMenuLayout();
    EXPECT_EQ(LineSpacing, c.lineSpacing);
    EXPECT_EQ(MenuTop, c.menuTop);
    EXPECT_EQ(RowStep, c.rowStep);
    EXPECT_EQ(MenuRowStep(), c.rowStep);
  }
  ScreenHeight = height, LineSpacing = lineSpacing, MenuTop = menuTop, RowStep = rowStep;
}

TEST(MenuSway, OneSwingPerSecondFourPixelsEachWay) {
  EXPECT_EQ(MenuSway(0, 0), 0);
  EXPECT_EQ(MenuSway(250, 0), 4);
  EXPECT_EQ(MenuSway(750, 0), -4);
  EXPECT_EQ(MenuSway(150, 1), 4);  // neighbouring rows a tenth of a second apart
  EXPECT_EQ(MenuSway(100, 4), 0);  // (100 + 400): half a swing, back through the middle
  EXPECT_EQ(MenuSway(950, 3), 4);  // (950 + 300) mod 1000 = 250
}

class MenuInput : public ScreenTest {};

TEST_F(MenuInput, HoldingADirectionMovesOnceAndAPressAfterReleaseMovesAgain) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // One entry per UpdateKeyboard pass.
  Play({{UsbDown}, {UsbDown}, {UsbDown}, {}, {UsbDown}, {UsbDown, UsbUp}, {UsbUp}, {}});
  tmenuheld held;
  std::vector<int> downs, ups;
  for (int pass = 0; pass < 8; pass++) {
    Input->UpdateKeyboard();
    if (held.Moved(tmenudir::Down)) downs.push_back(pass);
    if (held.Moved(tmenudir::Up)) ups.push_back(pass);
    EXPECT_FALSE(held.Moved(tmenudir::Left));
  }
  EXPECT_EQ(downs, (std::vector<int>{0, 4}));
  EXPECT_EQ(ups, (std::vector<int>{5}));
  SetInputPumpHook({});
}

TEST_F(MenuInput, SelectAndBackAnswerToTheirKeys) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Play({{UsbSpace}, {UsbEnter}, {UsbEsc}, {UsbA}});
  std::vector<std::pair<bool, bool>> seen;
  for (int pass = 0; pass < 4; pass++) {
    Input->UpdateKeyboard();
    seen.push_back({MenuSelectDown(), MenuBackDown()});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{
                      {true, false}, {true, false}, {false, true}, {false, false}}));
  SetInputPumpHook({});
}

TEST_F(MenuInput, AFramePresentsAndWaitsForTheNextTick) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const int64_t before = Now;
  BeginMenuFrame();
  EndMenuFrame();
  // The clock moves 1 ms at each reading; one tick of 35 per second is 28.57 ms away.
  EXPECT_GE(Now - before, 1000000000 / 35);
  EXPECT_LT(Now - before, 2 * 1000000000 / 35);
  EXPECT_FALSE(Timer.Tick());
}

class MenuBackground : public ScreenTest {};

TEST_F(MenuBackground, PictureBetweenBlackBandsAndTheTranslucentPanel) {
  struct Case {
    int w, h, top, bottom;  // the picture covers rows top .. bottom - 1
  };
  for (const Case c : {Case{800, 600, 75, 525}, Case{1024, 768, 96, 672}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ASSERT_NO_FATAL_FAILURE(Start(c.w, c.h));
    const Rgb black{0, 0, 0}, picture{0x20, 0x40, 0xC0};
    // The panel: white at alpha 112 over the picture.
    const auto blend = [](int under) { return (255 * 112 + under * (255 - 112)) / 255; };
    const Rgb panel{blend(0x20), blend(0x40), blend(0xC0)};
    const int px = ScaleX(885), py = ScaleY(200);
    const float half = ScaleY(15) + RowStep * 3 / 2.0f;
    Frame(0x00FF00, [&] { Form.DrawMenuBackground(px, py, half); });
    EXPECT_TRUE(Near(At(10, c.top - 1), black)) << At(10, c.top - 1);
    EXPECT_TRUE(Near(At(10, c.top), picture)) << At(10, c.top);
    EXPECT_TRUE(Near(At(c.w - 1, c.bottom - 1), picture));
    EXPECT_TRUE(Near(At(10, c.bottom), black));
    EXPECT_TRUE(Near(At(px - 1, py + 5), picture));
    EXPECT_TRUE(Near(At(px, py + 5), panel, 4)) << At(px, py + 5);
    EXPECT_TRUE(Near(At(c.w - 1, py + static_cast<int>(2 * half) - 1), panel, 4));
    EXPECT_TRUE(Near(At(px + 5, py + static_cast<int>(2 * half) + 1), picture));
    // Without a panel (the loading screen, the end of the intro).
    Frame(0x00FF00, [&] { Form.DrawMenuBackground(-1, -1, -1.0f); });
    EXPECT_TRUE(Near(At(px + 5, py + 5), picture));
  }
}

}  // namespace
