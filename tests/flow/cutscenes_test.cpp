// The intro and the epilogue on the game timer's seconds: a key ends them at once, the
// pictures are made all the same, the scroll keys hold their last value, the music switches,
// and the intro run to its end leaves the main-menu picture between the bars.
#include "flow/cutscenes.h"

#include <gtest/gtest.h>

#include "screenfixture.h"

namespace {

using namespace screentest;
using drawingtest::Near;
using drawingtest::Rgb;

TEST(ScrollKey, MovesInsideItsWindowAndHoldsTheLastValueOutside) {
  float scroll = 0;
  ScrollKey(0, 528, scroll, 10, 11, 10.0f);  // the window is open at its start
  EXPECT_EQ(scroll, 0);
  ScrollKey(0, 528, scroll, 10, 11, 10.5f);
  EXPECT_FLOAT_EQ(scroll, 264);
  ScrollKey(0, 528, scroll, 10, 11, 14.0f);
  EXPECT_FLOAT_EQ(scroll, 264) << "a frame after the window keeps the last value inside it";
  ScrollKey(528, 528, scroll, 17, 18, 17.25f);
  EXPECT_FLOAT_EQ(scroll, 660) << "the next key starts from its own value";
}

class Cutscene : public ScreenTest {};

TEST_F(Cutscene, AKeyHeldAtTheStartEndsTheIntroOnItsFirstFrameWithThePicturesMade) {
  ASSERT_NO_FATAL_FAILURE(Start(400, 300));
  Play(Hold({UsbA}, 20));
  Form.PlayIntro();
  EXPECT_EQ(Step, 1u) << "one frame";
  for (int i = 0; i < 35; i++) {
    SCOPED_TRACE(i);
    if (i == 25 || i == 32)
      EXPECT_EQ(CutsceneSprites[i], -1);
    else
      EXPECT_GE(CutsceneSprites[i], 0);
  }
  for (int32_t s : IntroTextures) EXPECT_GE(s, 0);
  EXPECT_EQ(Audio->CurrentName, "snd\\intro.ogg");
}

TEST_F(Cutscene, TheIntroRunToItsEndLeavesTheMenuPictureBetweenTheBars) {
  ASSERT_NO_FATAL_FAILURE(Start(400, 300));
  ClockStep = 250000000;  // a quarter second at every reading
  Play({});
  SetInputPumpHook({});
  Form.PlayIntro();
  EXPECT_GE(Timer.Elapsed(), 74.0f);
  ASSERT_NO_FATAL_FAILURE(ReadFront());
  // The bars: picture 33 (a missing picture file shows white here) over the top and bottom
  // eighths; the screen picture between them.
  EXPECT_TRUE(Near(At(200, 10), Rgb{255, 255, 255})) << At(200, 10);
  EXPECT_TRUE(Near(At(200, 290), Rgb{255, 255, 255}));
  EXPECT_TRUE(Near(At(200, 150), Rgb{0x20, 0x40, 0xC0})) << At(200, 150);
}

TEST_F(Cutscene, TheEpilogueWaitsForReleaseThenSkipsOnAKeyAndSwitchesToTheMenuSong) {
  ASSERT_NO_FATAL_FAILURE(Start(400, 300));
  Play({{UsbA}});
  Form.PlayIntro();                       // skipped; it makes the pictures
  std::vector<Keys> s = Hold({UsbA}, 5);  // held from before: waited out, not a skip
  Add(s, Hold({}, 4));
  Add(s, Hold({UsbB}, 20));
  Play(s);
  Form.PlayEpilogue();
  // The wait ends at the first reading without A (the sixth); the frames then read the
  // keyboard at pumps 7 to 10, the last seeing B.
  EXPECT_EQ(Step, 10u);
  EXPECT_EQ(Audio->CurrentName, "snd\\menu4.ogg");
}

TEST_F(Cutscene, APadRestingAwayFromItsCentreCountsOnlyOnceSeenCentred) {
  const int pad = AttachVirtualPad(2, 1, 1);
  ASSERT_GE(pad, 0);
  auto rest = [&] {  // a stuck hat and a throttle
    SetVirtualPadHat(pad, 0, 1);
    SetVirtualPadAxis(pad, 0, 20000);
  };
  auto centre = [&] {
    SetVirtualPadHat(pad, 0, 0);
    SetVirtualPadAxis(pad, 0, 0);
  };
  rest();
  ASSERT_NO_FATAL_FAILURE(Start(400, 300));
  // Three pumps a frame: the keyboard, the pad's poll and its read.
  constexpr size_t centred = 60, pushed = 120;
  struct Case {
    const char* what;
    std::function<void()> push;  // after the pad was centred
  };
  const Case cases[] = {
      {"intro, the hat", [&] { SetVirtualPadHat(pad, 0, 2); }},
      {"epilogue, the axis", [&] { SetVirtualPadAxis(pad, 0, 20000); }},
  };
  std::string songWhileResting;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rest();
    OnStep = [&](size_t step) {
      if (step == centred - 1) songWhileResting = Audio->CurrentName;
      if (step == centred) centre();
      if (step == pushed) c.push();
    };
    Play(Hold({}, 400));
    if (&c == &cases[0])
      Form.PlayIntro();
    else
      Form.PlayEpilogue();
    // Not ended by the resting pad, nor by its centring; ended by the push after it.
    EXPECT_GT(Step, pushed);
    EXPECT_LE(Step, pushed + 6);
  }
  // The epilogue's wait for release did not wait for the pad: its song was playing already.
  EXPECT_EQ(songWhileResting, "snd\\end.ogg");
  EXPECT_EQ(Audio->CurrentName, "snd\\menu4.ogg");
  OnStep = nullptr;
  GamePads.clear();  // closes the pad before its virtual joystick goes
  DetachVirtualPad(pad);
}

}  // namespace
