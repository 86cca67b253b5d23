#pragma once
// The menu screens on a real offscreen device: the game form with its graphics, sprites,
// input, a pulled audio device and a timer on a clock that moves 1 ms at every reading, and a
// script of held keys that the input layer takes up, one entry per event pump.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/drawfixture.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "flow/cutscenes.h"
#include "flow/screen.h"
#include "platform/audio/audiere.h"
#include "platform/dinput8/testdevices.h"
#include "platform/win32/clock.h"
#include "world/unit1.h"

namespace screentest {

// SDL scancodes (USB usage numbers) of the keys the tests press.
constexpr int UsbA = 4, UsbB = 5, UsbJ = 13, UsbK = 14, UsbL = 15, UsbO = 18, UsbP = 19,
              UsbEnter = 40, UsbEsc = 41, UsbSpace = 44, UsbDelete = 76, UsbRight = 79,
              UsbLeft = 80, UsbDown = 81, UsbUp = 82, UsbLShift = 225;

using Keys = std::set<int>;

class ScreenTest : public drawingtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    saved = {ScreenWidth, ScreenHeight, LayoutScaleX,    LayoutScaleY,     LineSpacing,
             MenuTop,     RowStep,      FontBase,        BackgroundSprite, SndClick,
             MusicVolume, EffectVolume, InputSensitivity};
    SetPerformanceCounterSource([this] { return Now += ClockStep; });
    SetLocalTimeSource([this] {
      SYSTEMTIME st{};
      st.wMilliseconds = static_cast<uint16_t>(Millisecond);
      return st;
    });
    SetPulledAudioDevice(true);
    SetMixLimiter(false);  // plays are counted by the first frames mixed: no look-ahead delay
  }
  void TearDown() override {
    SetInputPumpHook({});
    SimulateFocus(false);
    SimulateFocus(true);
    if (Input) Input->Release();
    Input.reset();
    Form1 = nullptr;
    FontSprites = nullptr;
    Audio.reset();
    SetPulledAudioDevice(false);
    SetMixLimiter(true);
    SetPerformanceCounterSource({});
    SetLocalTimeSource({});
    for (int32_t& s : CutsceneSprites) s = -1;
    for (int32_t& s : IntroTextures) s = -1;
    // The display and flow globals go back as they were for the tests after these.
    ScreenWidth = saved.ScreenWidth, ScreenHeight = saved.ScreenHeight;
    LayoutScaleX = saved.LayoutScaleX, LayoutScaleY = saved.LayoutScaleY;
    LineSpacing = saved.LineSpacing, MenuTop = saved.MenuTop, RowStep = saved.RowStep;
    FontBase = saved.FontBase, BackgroundSprite = saved.BackgroundSprite;
    SndClick = saved.SndClick, MusicVolume = saved.MusicVolume;
    EffectVolume = saved.EffectVolume, InputSensitivity = saved.InputSensitivity;
    DrawTest::TearDown();
  }
  // Display, layout, font (solid glyphs), the screen picture, the panel patch and the form.
  void Start(int w = 800, int h = 600) {
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    ScreenWidth = w;
    ScreenHeight = h;
    LayoutScaleX = static_cast<float>(w / 1600.0);
    LayoutScaleY = static_cast<float>(h / 1200.0);
    SetMenuLayout();
    Cached(FontPicture, Solid(256, 128, 0xFFFFFFFF));
    BuildFont(*Sprites);
    FontSprites = Sprites;
    Cached("test\\picture", Solid(8, 8, 0xFF2040C0));
    BackgroundSprite = Sprites->AddSprite("test\\picture", 0, 0, 800, 450, false);
    Cached("test\\patch", Solid(2, 2, 0xFFFFFFFF));
    CutsceneSprites[33] = Sprites->AddSprite("test\\patch", 0, 0, 2, 2, false);
    Audio = std::make_unique<taudiere>();
    SndClick = -1;
    Timer.SetRate(35);
    Timer.StartTicker();
    Input = std::make_unique<tdinput>();
    ASSERT_TRUE(Input->Init(nullptr, nullptr));
    SimulateFocus(false);
    SimulateFocus(true);
    Input->UpdateKeyboard();
    Form.Graphics = Graphics;
    Form.Sprites = Sprites;
    Form.Input = Input.get();
    Form.Audio = Audio.get();
    Form.Timer = &Timer;
    Form1 = &Form;
  }
  // From now on each event pump moves the keyboard to the next entry's held keys; after the
  // last entry Esc is tapped until the screen leaves (a test that gets there fails).
  void Play(std::vector<Keys> script) {
    Script = std::move(script);
    Step = 0;
    SetInputPumpHook([this] {
      Keys want;
      if (Step < Script.size()) {
        want = Script[Step];
      } else {
        if (Step == Script.size() + 1000) ADD_FAILURE() << "the screen did not leave";
        if ((Step - Script.size()) % 2 == 0) want = {UsbEsc};
      }
      if (OnStep) OnStep(Step);
      Step++;
      for (int k : Held)
        if (!want.count(k)) SimulateKey(k, false);
      for (int k : want)
        if (!Held.count(k)) SimulateKey(k, true);
      Held = want;
    });
  }
  // The last presented frame, read back into Pixels.
  void ReadFront() {
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(Graphics->Device->CreateImageSurface(static_cast<UINT>(Width),
                                                   static_cast<UINT>(Height), D3DFMT_A8R8G8B8, &s),
              D3D_OK);
    ASSERT_EQ(Graphics->Device->GetFrontBuffer(s), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(s->LockRect(&locked, nullptr, 0), D3D_OK);
    Pixels.assign(static_cast<size_t>(Width) * Height, 0);
    for (int y = 0; y < Height; ++y)
      std::memcpy(&Pixels[static_cast<size_t>(y) * Width],
                  static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                  static_cast<size_t>(Width) * 4);
    s->UnlockRect();
    s->Release();
  }
  // Some pixel of the box x0..x1, y0..y1 has the colour.
  bool Shows(int x0, int y0, int x1, int y1, drawingtest::Rgb colour) const {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        if (drawingtest::Near(At(x, y), colour)) return true;
    return false;
  }
  // n pumps with these keys held.
  static std::vector<Keys> Hold(Keys keys, int n) { return std::vector<Keys>(n, keys); }
  static void Add(std::vector<Keys>& to, const std::vector<Keys>& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
  // A tap: n pumps down, n pumps up.
  static void Tap(std::vector<Keys>& to, Keys keys, int n = 3) {
    Add(to, Hold(keys, n));
    Add(to, Hold({}, n));
  }

  struct tsaved {
    int32_t ScreenWidth, ScreenHeight;
    float LayoutScaleX, LayoutScaleY;
    int32_t LineSpacing, MenuTop, RowStep, FontBase, BackgroundSprite, SndClick, MusicVolume,
        EffectVolume;
    int InputSensitivity;
  } saved{};
  int64_t Now = 0;
  int64_t ClockStep = 1000000;  // nanoseconds the clock moves at each reading
  int Millisecond = 0;
  TForm1 Form;
  tdtimer Timer;
  std::unique_ptr<tdinput> Input;
  std::unique_ptr<taudiere> Audio;
  std::vector<Keys> Script;
  size_t Step = 0;
  std::function<void(size_t)> OnStep;  // called at each pump with its step, before the keys
  Keys Held;
};

}  // namespace screentest
