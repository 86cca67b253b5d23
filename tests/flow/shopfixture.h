#pragma once
// The shop, the level selection and the results screen on a real device offscreen: the game
// form with its engine objects, the font as solid boxes, solid pictures for the screen picture,
// the panel patch and the shop icons, a replaced clock that makes every tick due at once, keys
// pushed frame by frame, and the effects on a pulled audio device, so that each play of the
// points tick and of the click can be counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "common/devicefixture.h"
#include "engine/dgraphics.h"
#include "engine/dinput.h"
#include "engine/dtimer.h"
#include "engine/object3d.h"
#include "engine/quillonsfx.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "flow/cutscenes.h"
#include "flow/screen.h"
#include "platform/audio/audiere.h"
#include "platform/dinput8/testdevices.h"
#include "platform/win32/clock.h"
#include "platform/win32/msgbox.h"
#include "soundfiles.h"
#include "world/players.h"
#include "world/unit1.h"

namespace shoptest {

struct Rgb {
  int r, g, b;
};
inline std::ostream& operator<<(std::ostream& o, Rgb c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline Rgb FromRgb(uint32_t c) {
  return Rgb{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}
inline bool Near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// SDL scancodes (USB usage numbers) of the menu keys.
constexpr int UsbEsc = 41, UsbEnter = 40, UsbSpace = 44, UsbUp = 82, UsbDown = 81, UsbPageUp = 75,
              UsbPageDown = 78;

// The keys down in one frame: pressed at the frame's input update and kept down for holdPumps
// further reads of the keyboard within the same frame (the waits for release), then let go.
struct Keys {
  std::vector<int> Down;
  int HoldPumps = 0;
};

class ShopScreenTest : public ::testing::Test {
 protected:
  int W = 800, H = 600;
  static constexpr uint32_t IconColours[6] = {0xFF2040E0, 0xFF20E040, 0xFFE02020,
                                              0xFF20E0E0, 0xFFE020E0, 0xFFE0E020};

  void SetUp() override {
    Saved = {ScreenWidth, ScreenHeight, EffectVolume, LayoutScaleX, LayoutScaleY, TextureDir};
    SetMessageBoxHook([this](const MessageBoxRecord& r) { Boxes.push_back(r); });
    CreateObjectCaches();
    // Every reading of the counter is a full tick later than the one before: the busy-wait
    // for the next tick ends at once.
    SetPerformanceCounterSource([this] { return Counter += 1000000000 / 35 + 1; });
    // The screens read the time of day once per frame, first thing: that counts the frames.
    SetLocalTimeSource([this] {
      ++Frame;
      SYSTEMTIME t{};
      t.wYear = 2026;
      t.wMonth = 1;
      t.wDay = 1;
      t.wMilliseconds = 0;
      return t;
    });
    SetInputPumpHook([this] { Pump(); });
    SetPulledAudioDevice(true);
    SetMixLimiter(false);  // plays are counted by the first frames mixed: no look-ahead delay

    ResetPlayers();
    CurrentPlayer = 1;
    HighestLevelPassed = 0;
    Frame = 0;
    Script.clear();
  }

  // The device of w x h with the sprite list, the font, the pictures, the effects, the input
  // object and the timer, held by the game form as the game flow makes them.
  void Open(int w, int h) {
    W = w;
    H = h;
    ScreenWidth = W;
    ScreenHeight = H;
    LayoutScaleX = float(W / 1600.0);
    LayoutScaleY = float(H / 1200.0);
    TextureDir = "gfx1024\\";
    EffectVolume = 100;
    SetMenuLayout();

    Graphics = new TDGraphics;
    Graphics->Init(nullptr);
    ASSERT_TRUE(Graphics->CreateDevice(0, W, H, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8));
    SetDevice(Graphics->Device, 1);
    Sprites = new td2dsprites(Graphics->Sprite);
    FontSprites = Sprites;
    Cached(FontPicture, CodedFont());
    BuildFont(*Sprites);
    Cached("picture.png", Solid(800, 450, 0xFF000000));
    BackgroundSprite = Sprites->AddSprite("picture.png", 0, 0, 800, 450, false);
    Cached("patch.png", Solid(2, 2, 0xFF000000));
    SetPanelPatch(Sprites->AddSprite("patch.png", 0, 0, 2, 2, false));
    for (int i = 0; i < 6; ++i) {
      const std::string name = "icon" + std::to_string(i) + ".png";
      Cached(name, Solid(125, 80, IconColours[i]));
      const int32_t index = Sprites->AddSprite(name, 0, 0, 125, 80, false);
      if (i == 0) ShopIcons = index;
    }

    Audio = new taudiere;
    ASSERT_TRUE(Audio->Device);
    // The points tick plays on the left channel only, the click on the right only.
    SndPoints = AddEffect(kPointsLevel, 0);
    SndClick = AddEffect(0, kClickLevel);

    Input = new tdinput;
    ASSERT_TRUE(Input->Init(nullptr, nullptr));
    SimulateFocus(false);
    SimulateFocus(true);
    Input->UpdateKeyboard();

    Timer = new tdtimer;
    Timer->SetRate(35);
    Timer->StartTicker();

    Form.Graphics = Graphics;
    Form.Sprites = Sprites;
    Form.Audio = Audio;
    Form.Input = Input;
    Form.Timer = Timer;
    Form1 = &Form;
    Frame = 0;
    PumpFrame = -1;
  }

  void TearDown() override {
    SetInputPumpHook({});
    OnFrame = nullptr;
    Form1 = nullptr;
    Form.Graphics = nullptr;
    Form.Sprites = nullptr;
    Form.Audio = nullptr;
    Form.Input = nullptr;
    Form.Timer = nullptr;
    if (Input) {
      Input->Release();
      delete Input;
    }
    delete Timer;
    if (Audio) {
      Audio->ReleaseAll();
      delete Audio;
    }
    FontSprites = nullptr;
    delete Sprites;
    // The device goes last, after everything made on it has let go.
    FreeObjectCaches();
    CreateObjectCaches();
    devicefixture::ResetDrawStateCache();
    delete Graphics;
    FreeObjectCaches();
    SetPulledAudioDevice(false);
    SetMixLimiter(true);
    // The display and settings globals as other tests of this program expect them.
    ScreenWidth = Saved.Width;
    ScreenHeight = Saved.Height;
    EffectVolume = Saved.Volume;
    LayoutScaleX = Saved.ScaleX;
    LayoutScaleY = Saved.ScaleY;
    TextureDir = Saved.Textures;
    SetMenuLayout();
    ResetPlayers();
    CurrentPlayer = 1;
    HighestLevelPassed = 0;
    SetPerformanceCounterSource({});
    SetLocalTimeSource({});
    SetMessageBoxHook(nullptr);
  }

  // Plays effect of constant levels left and right (16-bit values), one second long.
  int32_t AddEffect(int left, int right) {
    std::vector<int> samples;
    for (int i = 0; i < 44100; ++i) {
      samples.push_back(left);
      samples.push_back(right);
    }
    const std::vector<uint8_t> wav = soundfiles::MakeWav(2, 44100, 16, samples);
    audiere::SampleSource* source =
        OpenSampleSourceFromMemory(wav.data(), wav.size(), audiere::FF_WAV);
    audiere::SoundEffect* effect = AdrOpenSoundEffect(Audio->Device.get(), source, 1);
    EXPECT_NE(effect, nullptr);
    Audio->Effects.push_back(audiere::RefPtr<audiere::SoundEffect>(effect));
    return int32_t(Audio->Effects.size() - 1);
  }

  // Each read of the keyboard: the frame's keys (see Keys), and one sample of the mixer, which
  // tells how many plays of the tick and of the click have started so far.
  void Pump() {
    if (Frame != PumpFrame) {
      PumpFrame = Frame;
      PumpsInFrame = 0;
    }
    std::set<int> want;
    auto it = Script.find(Frame);
    if (it != Script.end() && PumpsInFrame <= it->second.HoldPumps)
      want.insert(it->second.Down.begin(), it->second.Down.end());
    // A screen that never ends would hang the test: after the script, Esc leaves it.
    if (Frame > LastScriptedFrame() + 200 && PumpsInFrame == 0) want.insert(UsbEsc);
    if (PumpsInFrame == 0 && OnFrame) OnFrame(Frame);
    ++PumpsInFrame;
    for (int k : Held)
      if (!want.count(k)) SimulateKey(k, false);
    for (int k : want)
      if (!Held.count(k)) SimulateKey(k, true);
    Held = want;
    if (!Audio) return;
    float out[2];
    Audio->Device->mix(out, 1);
    PointsPlays = int(std::lround(out[0] / (kPointsLevel / 32768.0)));
    ClickPlays = int(std::lround(out[1] / (kClickLevel / 32768.0)));
    PointsByFrame[Frame] = PointsPlays;
  }
  // The font picture with every glyph a solid box that codes its character, so that text can
  // be read back from the frame: glyph c (code - 32) has red 60 + 21 (c div 10) and green
  // 60 + 21 (c mod 10), which the text's colour then scales.
  IDirect3DTexture8* CodedFont() {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(Graphics->Device->CreateTexture(256, 128, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t),
              D3D_OK);
    if (!t) return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 128; ++y)
      std::memset(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, 0, 256 * 4);
    for (int c = 0; c < 91; ++c) {
      const tglyphrect& g = FontGlyphs[c];
      for (int y = g.Top; y < g.Top + g.Height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                                    size_t(y) * locked.Pitch);
        for (int x = g.Left; x < g.Left + g.Width; ++x)
          row[x] = 0xFF0000FFu | uint32_t(60 + c / 10 * 21) << 16 | uint32_t(60 + c % 10 * 21) << 8;
      }
    }
    t->UnlockRect(0);
    return t;
  }
  // The text drawn in colour with its top-left corner at (x, y) in the frame read last, without
  // its blanks: each run of lit pixels along a line just below the top is one glyph.
  std::string TextAt(int x, int y, uint32_t colour) const {
    std::string text;
    const int line = y + 3;
    const double red = double(colour >> 16 & 0xFF), green = double(colour >> 8 & 0xFF);
    int gap = 0;
    for (int px = std::max(0, x - 1); px < W && gap < 40;) {
      if (At(px, line).g + At(px, line).r < 30) {
        ++px;
        ++gap;
        continue;
      }
      int end = px;
      while (end < W && At(end, line).g + At(end, line).r >= 30) ++end;
      const Rgb mid = At((px + end) / 2, line);
      const long hi = std::lround((mid.r * 255.0 / red - 60.0) / 21.0);
      const long lo = std::lround((mid.g * 255.0 / green - 60.0) / 21.0);
      text += char(32 + hi * 10 + lo);
      px = end;
      gap = 0;
    }
    return text;
  }
  // Without blanks, as TextAt reads it.
  static std::string Packed(const std::string& s) {
    std::string out;
    for (char c : s)
      if (c != ' ') out += c;
    return out;
  }
  // A new run of a screen: frames count from 1 again under an empty script.
  void Restart() {
    Frame = 0;
    PumpFrame = -1;
    Script.clear();
  }
  int LastScriptedFrame() const { return Script.empty() ? 0 : Script.rbegin()->first; }

  // Reads the last presented frame.
  void ReadFrame() {
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(Graphics->Device->CreateImageSurface(W, H, D3DFMT_A8R8G8B8, &s), D3D_OK);
    ASSERT_EQ(Graphics->Device->GetFrontBuffer(s), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(s->LockRect(&locked, nullptr, 0), D3D_OK);
    Pixels.assign(size_t(W) * H, 0);
    for (int y = 0; y < H; ++y)
      std::memcpy(&Pixels[size_t(y) * W],
                  static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, size_t(W) * 4);
    s->UnlockRect();
    s->Release();
  }
  Rgb At(int x, int y) const { return FromRgb(Pixels[size_t(y) * W + x]); }

  IDirect3DTexture8* Solid(UINT w, UINT h, uint32_t argb) {
    return devicefixture::SolidTexture(Graphics->Device, w, h, argb);
  }
  void Cached(const std::string& name, IDirect3DTexture8* texture) {
    devicefixture::CacheTexture(name, texture);
  }
  void SetPanelPatch(int32_t index) { CutsceneSprites[33] = index; }

  static constexpr int kPointsLevel = 1600, kClickLevel = 160;

  struct {
    int32_t Width, Height, Volume;
    float ScaleX, ScaleY;
    std::string Textures;
  } Saved;
  TForm1 Form;
  TDGraphics* Graphics = nullptr;
  td2dsprites* Sprites = nullptr;
  taudiere* Audio = nullptr;
  tdinput* Input = nullptr;
  tdtimer* Timer = nullptr;
  int64_t Counter = 0;
  int Frame = 0, PumpFrame = -1, PumpsInFrame = 0;
  std::map<int, Keys> Script;
  std::set<int> Held;
  int PointsPlays = 0, ClickPlays = 0;
  std::map<int, int> PointsByFrame;
  // Called at the first keyboard read of every frame, right after the frame was presented.
  std::function<void(int)> OnFrame;
  std::vector<uint32_t> Pixels;
  std::vector<MessageBoxRecord> Boxes;
};

}  // namespace shoptest
