// The setup screen driven by pushed keys: redefining keys (unnamed keys ignored, a held key
// bound once, the higher of two keys, Esc keeping what was set), and the option rows' steps.
#include "flow/setupscreen.h"

#include <gtest/gtest.h>

#include "screenfixture.h"

namespace {

using namespace screentest;

class SetupScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    saved = {KeyLeft, KeyRight, KeyUp, KeyDown, KeyJump, KeyFire, KeyChange, KeyGuide};
    KeyLeft = 203, KeyRight = 205, KeyUp = 200, KeyDown = 208, KeyJump = 57, KeyFire = 29,
    KeyChange = 42, KeyGuide = 34;
    MusicVolume = 100;
    EffectVolume = 100;
  }
  void TearDown() override {
    KeyLeft = saved[0], KeyRight = saved[1], KeyUp = saved[2], KeyDown = saved[3];
    KeyJump = saved[4], KeyFire = saved[5], KeyChange = saved[6], KeyGuide = saved[7];
    ScreenTest::TearDown();
  }
  std::vector<int32_t> saved;
};

// DirectInput key codes of J, K and L.
constexpr int32_t DikJ = 36, DikK = 37, DikL = 38;

TEST_F(SetupScreenTest, RedefiningKeysBindsEachNewlyPressedNamedKeyUntilEsc) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The screen first waits for Space and Enter to be up.
  std::vector<Keys> s = Hold({}, 3);
  Tap(s, {UsbEnter});       // "Redefine keys"
  Add(s, Hold({UsbJ}, 6));  // Left; held on, it is not bound to Right too
  Add(s, Hold({}, 2));
  Tap(s, {UsbP});                 // P has no name: ignored
  Add(s, Hold({UsbK}, 3));        // Right
  Add(s, Hold({UsbK, UsbL}, 3));  // the higher code, L, goes to Up
  Add(s, Hold({}, 2));
  Tap(s, {UsbEsc});  // stop: the other five keep theirs
  Tap(s, {UsbEsc});  // leave
  Play(s);
  Form.SetupScreen();
  EXPECT_LE(Step, s.size()) << "left before the script ran out";
  EXPECT_EQ(KeyLeft, DikJ);
  EXPECT_EQ(KeyRight, DikK);
  EXPECT_EQ(KeyUp, DikL);
  EXPECT_EQ(KeyDown, 208);
  EXPECT_EQ(KeyJump, 57);
  EXPECT_EQ(KeyGuide, 34);
}

TEST_F(SetupScreenTest, OptionsWrapAndStepTheirValuesWithinBounds) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<Keys> s = Hold({}, 3);
  Tap(s, {UsbUp});                                // wraps to "Exit"
  Tap(s, {UsbDown});                              // back to "Redefine keys"
  Tap(s, {UsbDown});                              // "Configure game pads"
  Tap(s, {UsbEnter});                             // no pad: nothing
  Tap(s, {UsbDown});                              // sensitivity 70
  for (int i = 0; i < 5; i++) Tap(s, {UsbLeft});  // down to 30, no further
  Tap(s, {UsbRight});                             // 40
  Tap(s, {UsbDown});                              // music
  Tap(s, {UsbLeft});
  Tap(s, {UsbLeft});   // 80
  Tap(s, {UsbDown});   // effects
  Tap(s, {UsbRight});  // stays 100
  Tap(s, {UsbLeft});   // 90
  Tap(s, {UsbDown});   // "Exit"
  Tap(s, {UsbEnter});  // leave
  Play(s);
  Form.SetupScreen();
  EXPECT_LE(Step, s.size()) << "left before the script ran out";
  EXPECT_EQ(Input->GetSensitivity(), 40);
  EXPECT_EQ(MusicVolume, 80);
  EXPECT_EQ(EffectVolume, 90);
}

TEST_F(SetupScreenTest, VolumeStepsStopAtTheEndsOfTheRange) {
  struct Case {
    int32_t music, effect;
    int musicKey, effectKey;  // each tapped twice on its row
    int32_t wantMusic, wantEffect;
  };
  const Case cases[] = {
      {95, 5, UsbRight, UsbLeft, 100, 0},
      {5, 95, UsbLeft, UsbRight, 0, 100},
  };
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const Case& c : cases) {
    MusicVolume = c.music;
    EffectVolume = c.effect;
    std::vector<Keys> s = Hold({}, 3);
    Tap(s, {UsbUp});  // "Exit"
    Tap(s, {UsbUp});  // sound effects
    Tap(s, {c.effectKey});
    Tap(s, {c.effectKey});
    Tap(s, {UsbUp});  // music
    Tap(s, {c.musicKey});
    Tap(s, {c.musicKey});
    Tap(s, {UsbEsc});
    Play(s);
    Form.SetupScreen();
    EXPECT_LE(Step, s.size()) << "left before the script ran out";
    EXPECT_EQ(MusicVolume, c.wantMusic) << "from " << c.music;
    EXPECT_EQ(EffectVolume, c.wantEffect) << "from " << c.effect;
  }
}

TEST_F(SetupScreenTest, ConfiguringAPadBindsEachNewlySeenControl) {
  const int pad = AttachVirtualPad(2, 4, 0);
  ASSERT_GE(pad, 0);
  const int32_t savedLeft = PadLeft, savedRight = PadRight, savedUp = PadUp;
  PadUp = 4;
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<Keys> s = Hold({}, 3);
  Tap(s, {UsbDown});   // "Configure game pads", available with a pad
  Tap(s, {UsbEnter});  // step 0
  // One frame reads the keyboard and polls and reads the pads: three pumps.
  Add(s, Hold({}, 6));
  const size_t stick = s.size();
  Add(s, Hold({}, 12));  // stick left over several frames: PadLeft, once
  const size_t button = s.size();
  Add(s, Hold({}, 12));  // centred, then button 1 held: PadRight
  Add(s, Hold({}, 9));
  Tap(s, {UsbEsc}, 6);  // stop: PadUp keeps its binding
  Tap(s, {UsbEsc}, 6);
  OnStep = [&](size_t step) {
    if (step == stick) SetVirtualPadAxis(pad, 0, -32768);
    if (step == button) {
      SetVirtualPadAxis(pad, 0, 0);
      SetVirtualPadButton(pad, 0, true);
    }
    if (step == button + 9) SetVirtualPadButton(pad, 0, false);
  };
  Play(s);
  Form.SetupScreen();
  EXPECT_LE(Step, s.size());
  EXPECT_EQ(PadLeft, 1);
  EXPECT_EQ(PadRight, PadFirstButton);
  EXPECT_EQ(PadUp, 4);
  OnStep = nullptr;
  GamePads.clear();  // closes the pad before its virtual joystick goes
  DetachVirtualPad(pad);
  PadLeft = savedLeft, PadRight = savedRight, PadUp = savedUp;
}

}  // namespace
