/*
 * Tests keyboard and game pad input through simulated key events and virtual joysticks, with
 * message boxes caught by a hook. A test that needs pads attaches them before Start, then changes
 * a device, calls UpdateKeyboard and queries the input object. Pad controls share one numbering: 1
 * to 12 are the six axes, minus before plus, 13 to 16 the hat's up, right, down and left, 17 to 48
 * the buttons, and 50 means any button. Keyboard, GamePads and the hooks are global, so the
 * fixture resets what a test changed.
 */
#include "engine/dinput.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/dinput8/testdevices.h"
#include "platform/win32/msgbox.h"

namespace {

// SDL scancodes (USB usage numbers) of the keys the tests press.
constexpr int kUsbA = 4, kUsbP = 19, kUsbUp = 82, kUsbEscape = 41;

// The input object set up on no window, with message boxes recorded.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHook([this](const MessageBoxRecord& r) { boxes.push_back(r); });
  }
  // The pump hook goes first, since it may refer to locals of a test that has ended. The message
  // box hook, the forced failure and the sensitivity of 70 are put back for the next test. It also
  // works when Start was not called, as input is then null.
  void TearDown() override {
    SetInputPumpHook({});
    if (input) {
      input->Release();
      input.reset();
    }
    GamePads.clear();  // closes the pads before their virtual joysticks go
    for (int pad : pads) DetachVirtualPad(pad);
    SetMessageBoxHook({});
    SetDirectInputCreateFails(false);
    InputSensitivity = 70;
  }
  // Call after attaching the test's pads: pads are listed at set-up only.
  void Start() {
    input = std::make_unique<tdinput>();
    ASSERT_TRUE(input->Init(nullptr, nullptr));
    // Keys left down by an earlier test are let go.
    SimulateFocus(false);
    SimulateFocus(true);
    input->UpdateKeyboard();
  }
  // Returns the pad's number for the SetVirtualPad calls and remembers it, so TearDown can detach
  // it.
  int Attach(int axes, int buttons, int hats, bool gamepadLayout = false) {
    int pad = AttachVirtualPad(axes, buttons, hats, gamepadLayout);
    EXPECT_GE(pad, 0);
    pads.push_back(pad);
    return pad;
  }
  // Gives the pressed controls in rising order, so a test can compare the full set and also notice
  // a control that should be up. Code 50, any button, is left out, as it would repeat a button's
  // own code.
  std::vector<int> PressedCodes() {
    std::vector<int> codes;
    for (int c = 1; c <= 48; ++c)
      if (input->IsPadDown(c)) codes.push_back(c);
    return codes;
  }

  std::unique_ptr<tdinput> input;
  std::vector<int> pads;
  std::vector<MessageBoxRecord> boxes;
};

TEST_F(InputTest, WithoutPadsNothingIsDownAndWaitsReturn) {
  Start();
  EXPECT_TRUE(boxes.empty());
  // PadHigh is the highest index in the pad list, so -1 means no pad and 0 means one.
  EXPECT_EQ(input->PadHigh(), -1);
  EXPECT_FALSE(input->IsPadDown(50));
  EXPECT_FALSE(input->IsPadDown(2));
  EXPECT_EQ(input->PressedPadControl(), 0);
  input->WaitPadRelease(50);
  EXPECT_EQ(input->PressedKey(), 0);
  IDirectInput8* di = input->GetDirectInput();
  ASSERT_NE(di, nullptr);
  EXPECT_EQ(di, DirectInputObject);
  di->Release();
  // Pads are listed at set-up only: one plugged in later is not seen.
  int late = Attach(2, 2, 0);
  SetVirtualPadButton(late, 0, true);
  input->UpdateKeyboard();
  EXPECT_EQ(input->PadHigh(), -1);
  EXPECT_FALSE(input->IsPadDown(50));
}

TEST_F(InputTest, FailedSetUpIsReportedToTheCaller) {
  SetDirectInputCreateFails(true);
  tdinput in;
  EXPECT_FALSE(in.Init(nullptr, nullptr));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unable to initialize DirectX8");
  EXPECT_EQ(boxes[0].type & 0xF, MB_OK);
  in.Release();
}

TEST_F(InputTest, KeysFollowTheirPhysicalPositions) {
  Start();
  SimulateKey(kUsbA, true);
  input->UpdateKeyboard();
  EXPECT_TRUE(input->IsKeyDown(DIK_A));
  EXPECT_EQ(input->PressedKey(), DIK_A);
  SimulateKey(kUsbUp, true);
  input->UpdateKeyboard();
  EXPECT_EQ(input->PressedKey(), DIK_UP);  // the highest code down
  SimulateKey(kUsbUp, false);
  SimulateKey(kUsbA, false);
  SimulateKey(kUsbA, true, /*repeat=*/true);  // a repeat is no press
  input->UpdateKeyboard();
  EXPECT_FALSE(input->IsKeyDown(DIK_A));
  EXPECT_EQ(input->PressedKey(), 0);
  EXPECT_FALSE(input->IsKeyDown(300));
  EXPECT_FALSE(input->IsKeyDown(-1));
}

TEST_F(InputTest, BufferedKeyboardReadsEventsButKeepsNoState) {
  input = std::make_unique<tdinput>();
  ASSERT_TRUE(input->InitDevices(nullptr, nullptr, /*immediate=*/false));
  EXPECT_TRUE(boxes.empty());
  SimulateKey(kUsbA, true);
  SimulateKey(kUsbA, false);
  input->UpdateKeyboard();
  // Buffered mode hands over the changes since the last update, so a press and release within one
  // frame both show, while IsKeyDown stays false. Bit 0x80 of dwData marks the press. The next
  // update, with no new changes, leaves the list empty.
  ASSERT_EQ(Keyboard->EventCount, 2);
  EXPECT_EQ(Keyboard->Events[0].dwOfs, DWORD(DIK_A));
  EXPECT_EQ(Keyboard->Events[0].dwData, 0x80u);
  EXPECT_EQ(Keyboard->Events[1].dwData, 0u);
  EXPECT_FALSE(input->IsKeyDown(DIK_A));
  input->UpdateKeyboard();
  EXPECT_EQ(Keyboard->EventCount, 0);
}

TEST_F(InputTest, QueriesAnswerFromTheLastUpdateOnly) {
  Start();
  SimulateKey(kUsbP, true);
  EXPECT_FALSE(input->IsKeyDown(DIK_P));
  input->UpdateKeyboard();
  EXPECT_TRUE(input->IsKeyDown(DIK_P));
  SimulateKey(kUsbP, false);
  EXPECT_TRUE(input->IsKeyDown(DIK_P));
  input->UpdateKeyboard();
  EXPECT_FALSE(input->IsKeyDown(DIK_P));
}

TEST_F(InputTest, EveryBindableKeyCanBePressed) {
  std::set<int> reachable;
  // Runs through SDL's whole scancode range and collects the codes the mapping can give; a key
  // outside this set would have a name but could not be pressed.
  for (int sc = 0; sc < 512; ++sc) reachable.insert(DIKFromScancode(sc));
  int named = 0;
  for (int code = 0; code < 238; ++code) {
    if (KeyNames[code].empty()) continue;
    ++named;
    EXPECT_TRUE(reachable.count(code)) << "no key gives " << code << " " << KeyNames[code];
  }
  EXPECT_EQ(named, 122);
  // These are checked by hand because keys such as Escape, P, F1 and F4 (codes 1, 25, 59 and 62)
  // have no name in KeyNames, and the loop above passes over them.
  for (int fixed : {DIK_ESCAPE, DIK_P, DIK_F1, DIK_F2, DIK_F3, DIK_F4})
    EXPECT_TRUE(reachable.count(fixed)) << fixed;
}

TEST_F(InputTest, WaitKeyReleaseEndsOnReleaseOrLostFocus) {
  Start();
  for (bool byFocus : {false, true}) {
    SimulateKey(kUsbEscape, true);
    input->UpdateKeyboard();
    ASSERT_TRUE(input->IsKeyDown(DIK_ESCAPE));
    int pumps = 0;
    // WaitKeyRelease does not return while the key is down, so the change has to come from inside
    // its own pumping. The fifth pump lets the key go or takes the focus away; a wait that ended
    // earlier would leave pumps below 5.
    SetInputPumpHook([&] {
      if (++pumps == 5) {
        if (byFocus)
          SimulateFocus(false);
        else
          SimulateKey(kUsbEscape, false);
      }
    });
    input->WaitKeyRelease(DIK_ESCAPE);
    SetInputPumpHook({});
    EXPECT_GE(pumps, 5);
    EXPECT_FALSE(input->IsKeyDown(DIK_ESCAPE));
    SimulateFocus(true);
  }
  // Back in focus the key stays up until it is pressed again.
  input->UpdateKeyboard();
  EXPECT_FALSE(input->IsKeyDown(DIK_ESCAPE));
}

TEST_F(InputTest, SensitivityIsClamped) {
  Start();
  const std::pair<int, int> cases[] = {{5, 30},    {29, 30},   {30, 30}, {70, 70},
                                       {100, 100}, {150, 100}, {-7, 30}};
  for (auto [given, stored] : cases) {
    input->SetSensitivity(given);
    EXPECT_EQ(input->GetSensitivity(), stored) << given;
  }
}

// Near the centre the stand-in reports 32767 + SDL's value, so an SDL value of d lands on
// the dead zone's edge for the sensitivity with dead zone d.
TEST_F(InputTest, AxesPressBeyondTheDeadZoneOnly) {
  int pad = Attach(6, 2, 0);
  Start();
  ASSERT_EQ(input->PadHigh(), 0);
  for (bool has : GamePads[0]->HasAxis) EXPECT_TRUE(has);
  struct Case {
    int sensitivity, deadZone;
  };
  // The dead zone is the share of 32767 that the sensitivity leaves over, rounded down: 30 gives
  // 70% or 22936, 70 gives 30% or 9830, and 100 gives none.
  for (Case c : {Case{30, 22936}, Case{70, 9830}, Case{100, 0}}) {
    input->SetSensitivity(c.sensitivity);
    for (int axis = 0; axis < 6; ++axis) {
      int minus = 1 + 2 * axis, plus = minus + 1;
      struct Step {
        int raw;
        std::vector<int> down;
      };
      const Step steps[] = {{0, {}},           {c.deadZone, {}},           {c.deadZone + 1, {plus}},
                            {-c.deadZone, {}}, {-c.deadZone - 1, {minus}}, {32767, {plus}},
                            {-32768, {minus}}};
      for (const Step& s : steps) {
        SetVirtualPadAxis(pad, axis, s.raw);
        input->UpdateKeyboard();
        EXPECT_EQ(PressedCodes(), s.down)
            << "sensitivity " << c.sensitivity << " axis " << axis << " raw " << s.raw;
      }
      SetVirtualPadAxis(pad, axis, 0);
    }
  }
  tgamepad& gp = *GamePads[0];
  // Sensitivity 100 from the last round leaves no dead zone, so both thresholds sit at the centre.
  // With 30 they lie 22936 either side of 32767: 9831 and 55703.
  EXPECT_EQ(gp.LowThreshold, 32767);
  EXPECT_EQ(gp.HighThreshold, 32767);
  input->SetSensitivity(30);
  input->UpdateKeyboard();
  EXPECT_EQ(gp.LowThreshold, 9831);
  EXPECT_EQ(gp.HighThreshold, 55703);
  // Values: how far beyond the dead zone, capped at 1.
  SetVirtualPadAxis(pad, 0, 32767);
  input->UpdateKeyboard();
  EXPECT_FLOAT_EQ(gp.ControlValue(2), 1.0f);
  EXPECT_LT(gp.ControlValue(1), 0.0f);
  // Code 3 is the minus side of axis 1, which rests at the centre. A control that is not reached
  // gives a negative value, here -22936 / 9830, about -2.33, so the value is capped at 1 but not
  // at -1.
  EXPECT_FLOAT_EQ(gp.ControlValue(3), static_cast<float>((9831.0 - 32767) / (9831 - 1)));
  EXPECT_FLOAT_EQ(gp.ControlValue(49), 0.0f);
}

// Triggers rest at SDL's bottom end; read as full axes they would hold "axis -" for ever,
// and every wait for all controls up would never end.
TEST_F(InputTest, TriggersAtRestPressNothing) {
  int pad = Attach(6, 4, 0, /*gamepadLayout=*/true);
  Start();
  input->SetSensitivity(100);
  input->UpdateKeyboard();
  EXPECT_EQ(input->PressedPadControl(), 0);
  SetVirtualPadAxis(pad, 5, 32767);  // right trigger pulled
  input->UpdateKeyboard();
  // Code 12 is the plus side of axis 5 and code 10 that of axis 4, so a trigger presses plus, also
  // when half pulled.
  EXPECT_EQ(PressedCodes(), std::vector<int>{12});
  SetVirtualPadAxis(pad, 5, -32768);
  SetVirtualPadAxis(pad, 4, 0);  // left trigger half pulled
  input->UpdateKeyboard();
  EXPECT_EQ(PressedCodes(), std::vector<int>{10});
}

TEST_F(InputTest, PovSectorsFromTheHat) {
  int pad = Attach(2, 2, 1);
  Start();
  // Hat bits are 1 up, 2 right, 4 down and 8 left; the codes 13 to 16 follow the same order. A
  // diagonal sets two bits and presses both neighbours.
  const std::pair<int, std::vector<int>> cases[] = {
      {0, {}},   {1, {13}},         {1 | 2, {13, 14}}, {2, {14}},         {2 | 4, {14, 15}},
      {4, {15}}, {4 | 8, {15, 16}}, {8, {16}},         {8 | 1, {13, 16}},
  };
  for (const auto& [bits, down] : cases) {
    SetVirtualPadHat(pad, 0, bits);
    input->UpdateKeyboard();
    EXPECT_EQ(PressedCodes(), down) << "hat bits " << bits;
    EXPECT_FALSE(input->IsPadDown(50));
  }
}

TEST_F(InputTest, PovValuesAtTheSectorEdges) {
  tgamepad pad;
  pad.POVCount = 4;
  // Values are hundredths of a degree, clockwise from up. The expectations fit eight sectors of
  // 4500, each starting at its lower edge: 4499 is in the first, up alone, and 4500 in the second,
  // up and right; 17999 / 4500 rounds down to 3, right and down. From 36000 on nothing is pressed,
  // which also covers the centred value 0xFFFFFFFF.
  const std::pair<uint32_t, std::vector<int>> cases[] = {
      {0, {13}},         {4499, {13}},      {4500, {13, 14}},  {9000, {14}},
      {17999, {14, 15}}, {22500, {15, 16}}, {27000, {16}},     {35999, {13, 16}},
      {36000, {}},       {0xFFFFFFFFu, {}}, {0x80000000u, {}},
  };
  for (const auto& [value, down] : cases) {
    DIJOYSTATE js{};
    for (auto& p : js.rgdwPOV) p = 0xFFFFFFFFu;
    js.rgdwPOV[3] = value;
    pad.Pressed.fill(false);
    pad.TakeState(js);
    std::vector<int> got;
    for (int c = 1; c <= 48; ++c)
      if (pad.IsPressed(c)) got.push_back(c);
    EXPECT_EQ(got, down) << value;
  }
}

TEST_F(InputTest, ButtonsAndAnyButton) {
  // 40 buttons and 5 hats are more than DIJOYSTATE holds, which is 32 and 4; the surplus has to be
  // left out of the counts and the pressed codes.
  int pad = Attach(2, 40, 5);
  Start();
  tgamepad& gp = *GamePads[0];
  EXPECT_EQ(gp.ButtonCount, 32);
  EXPECT_EQ(gp.POVCount, 4);
  SetVirtualPadButton(pad, 0, true);
  input->UpdateKeyboard();
  EXPECT_EQ(PressedCodes(), std::vector<int>{17});
  EXPECT_TRUE(input->IsPadDown(50));
  EXPECT_EQ(input->PressedPadControl(), 17);
  SetVirtualPadButton(pad, 0, false);
  SetVirtualPadButton(pad, 31, true);
  input->UpdateKeyboard();
  EXPECT_EQ(PressedCodes(), std::vector<int>{48});
  SetVirtualPadButton(pad, 31, false);
  SetVirtualPadButton(pad, 35, true);  // beyond button 32
  SetVirtualPadHat(pad, 4, 1);         // the fifth hat
  input->UpdateKeyboard();
  EXPECT_EQ(PressedCodes(), std::vector<int>{});
  EXPECT_FALSE(input->IsPadDown(50));
  // An axis or the POV is no button.
  SetVirtualPadAxis(pad, 0, 32767);
  SetVirtualPadHat(pad, 0, 1);
  input->UpdateKeyboard();
  EXPECT_EQ(PressedCodes(), (std::vector<int>{2, 13}));
  EXPECT_FALSE(input->IsPadDown(50));
  EXPECT_FALSE(input->IsPadDown(49));
  EXPECT_FALSE(input->IsPadDown(51));
}

TEST_F(InputTest, PadWithoutAxesIgnoresAxisValues) {
  Attach(0, 4, 0);
  Start();
  tgamepad& gp = *GamePads[0];
  for (bool has : gp.HasAxis) EXPECT_FALSE(has);
  input->UpdateKeyboard();
  EXPECT_EQ(input->PressedPadControl(), 0);
  DIJOYSTATE js{};  // every axis at 0, as far from the centre as it goes
  for (auto& p : js.rgdwPOV) p = 0xFFFFFFFFu;
  gp.Pressed.fill(false);
  gp.TakeState(js);
  EXPECT_EQ(gp.PressedControl(), 0);
}

TEST_F(InputTest, PadsInListOrderLastAnswerWins) {
  int first = Attach(2, 8, 0);
  int second = Attach(2, 8, 0);
  Start();
  ASSERT_EQ(input->PadHigh(), 1);
  EXPECT_EQ(GamePads[0]->Name, "Virtual pad");
  EXPECT_EQ(GamePads[0]->Id.size(), 38u);
  EXPECT_NE(GamePads[0]->Id, GamePads[1]->Id);
  SetVirtualPadButton(first, 4, true);  // code 21
  SetVirtualPadAxis(second, 0, 32767);  // code 2
  input->UpdateKeyboard();
  // The pads are asked in list order and the last one with a control down wins, so code 2 of the
  // second pad beats code 21 of the first. IsPadDown in contrast answers for either pad.
  EXPECT_EQ(input->PressedPadControl(), 2);
  EXPECT_TRUE(input->IsPadDown(21));
  EXPECT_TRUE(input->IsPadDown(2));
  SetVirtualPadAxis(second, 0, 0);
  input->UpdateKeyboard();
  EXPECT_EQ(input->PressedPadControl(), 21);
}

TEST_F(InputTest, WaitPadReleaseEndsWhenThePadIsUnpluggedOrFocusIsLost) {
  for (bool byFocus : {false, true}) {
    int pad = Attach(2, 4, 0);
    Start();
    SetVirtualPadButton(pad, 1, true);
    input->UpdateKeyboard();
    ASSERT_TRUE(input->IsPadDown(50));
    int pumps = 0;
    SetInputPumpHook([&] {
      if (++pumps == 4) {
        if (byFocus)
          SimulateFocus(false);
        else
          DetachVirtualPad(pad);
      }
    });
    input->WaitPadRelease(50);
    SetInputPumpHook({});
    EXPECT_GE(pumps, 4);
    EXPECT_FALSE(input->IsPadDown(50));
    EXPECT_EQ(input->PadHigh(), 0);  // still listed
    if (byFocus) {
      // Back in focus the pad is read again.
      SimulateFocus(true);
      input->UpdateKeyboard();
      // The virtual button was held all along, so one update in focus finds it down again, unlike
      // the keyboard, where a key has to be pressed anew.
      EXPECT_TRUE(input->IsPadDown(50));
    } else {
      // The hook has already detached this pad, so its number is dropped and TearDown does not
      // detach it again.
      pads.clear();
      input->UpdateKeyboard();
      EXPECT_FALSE(input->IsPadDown(50));
    }
    // Pads are listed only at set-up, so the second round needs a new input object and a new pad;
    // the fixture is reset by hand for that.
    TearDown();
    SetUp();
  }
}

TEST_F(InputTest, ControlNames) {
  const std::pair<int, const char*> pad[] = {{0, "<choose>"},
                                             {1, "X-axis -"},
                                             {2, "X-axis +"},
                                             {7, "Rotate X-axis -"},
                                             {12, "Rotate Z-axis +"},
                                             {13, "POV Up"},
                                             {14, "POV Right"},
                                             {15, "POV Down"},
                                             {16, "POV Left"},
                                             {17, "Button 1"},
                                             {48, "Button 32"},
                                             {49, ""},
                                             {50, ""},
                                             {-1, ""}};
  tdinput in;
  for (auto [code, name] : pad) EXPECT_EQ(in.PadControlName(code), name) << code;
  const std::pair<int, const char*> keys[] = {{0, ""},
                                              {1, ""},
                                              {2, "1"},
                                              {14, "BACK SPACE"},
                                              {25, ""},
                                              {26, "("},
                                              {27, ")"},
                                              {43, "\\"},
                                              {58, "CAPS LOCK"},
                                              {59, ""},
                                              {62, ""},
                                              {63, "F5"},
                                              {83, "NUMPAD DECIMAL"},
                                              {84, ""},
                                              {86, "OEM 102"},
                                              {153, "NEXT TRACK"},
                                              {181, "NUMPAD /"},
                                              {184, "RIGHT ALT"},
                                              {200, "UP ARROW"},
                                              {211, "DELETE"},
                                              {223, "SLEEP"},
                                              {228, ""},
                                              {237, "MEDIA SELECT"}};
  for (auto [code, name] : keys) EXPECT_EQ(KeyNames[code], name) << code;
}

// One frame of name typing per row: the keys held in that frame, the name after it, and
// whether Enter was seen.
TEST_F(InputTest, TypingNames) {
  Start();
  struct Frame {
    std::set<int> held;
    const char* name;
    bool enter;
  };
  struct Case {
    const char* title;
    std::string start;
    int max;
    std::vector<Frame> frames;
  };
  // Only the last typed key is remembered, and while it is held nothing else is typed. In the
  // second case A and B give "ab" with B last; B still held blocks the next frame; once B is up, A
  // types again though it was never let go: "aba". At the maximum D is not added but still becomes
  // the last key, so backspace works only once D is up.
  const Case cases[] = {
      {"holding a letter types it once",
       "",
       10,
       {{{DIK_A}, "a", false}, {{DIK_A}, "a", false}, {{}, "a", false}, {{DIK_A}, "aa", false}}},
      {"two letters in one frame in table order, then the held one again",
       "",
       10,
       {{{DIK_B, DIK_A}, "ab", false}, {{DIK_A, DIK_B}, "ab", false}, {{DIK_A}, "aba", false}}},
      {"shift makes capitals, not digits or space",
       "",
       10,
       {{{DIK_LSHIFT, DIK_Q}, "Q", false},
        {{DIK_RSHIFT, DIK_1}, "Q1", false},
        {{DIK_RSHIFT, DIK_SPACE}, "Q1 ", false},
        {{DIK_0}, "Q1 0", false}}},
      {"at the maximum a letter is not added but becomes the last typed key",
       "abc",
       3,
       {{{DIK_D}, "abc", false}, {{DIK_D, DIK_BACK}, "abc", false}, {{DIK_BACK}, "ab", false}}},
      {"backspace on an empty name deletes nothing", "", 10, {{{DIK_BACK}, "", false}}},
      {"holding backspace deletes one character per press",
       "abc",
       10,
       {{{DIK_BACK}, "ab", false},
        {{DIK_BACK}, "ab", false},
        {{}, "ab", false},
        {{DIK_BACK}, "a", false}}},
      {"enter answers also for an empty name",
       "",
       10,
       {{{DIK_RETURN}, "", true}, {{DIK_RETURN}, "", true}}},
      {"enter is not looked at while the last typed key is held",
       "",
       10,
       {{{DIK_X}, "x", false}, {{DIK_X, DIK_RETURN}, "x", false}, {{DIK_RETURN}, "x", true}}},
      {"a letter and enter in one frame", "", 10, {{{DIK_Z, DIK_RETURN}, "z", true}}},
  };
  for (const Case& c : cases) {
    std::string name = c.start;
    Keyboard->LastTypedKey = 0;
    int frame = 0;
    for (const Frame& f : c.frames) {
      // The key state is written directly and no update runs, as that would read the simulated
      // keyboard instead; 0x80 is the bit of a held key.
      Keyboard->State.fill(0);
      for (int k : f.held) Keyboard->State[k] = 0x80;
      // Enter does not become the last typed key, so it answers true again in the next frame it is
      // held. Letters held in the same frame are still typed, which is why Z and Enter together
      // give "z" and true.
      bool enter = input->TypeName(name, c.max);
      EXPECT_EQ(name, f.name) << c.title << ", frame " << frame;
      EXPECT_EQ(enter, f.enter) << c.title << ", frame " << frame;
      ++frame;
    }
  }
  Keyboard->State.fill(0);
}

}  // namespace
