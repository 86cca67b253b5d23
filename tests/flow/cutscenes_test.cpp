// The intro and the epilogue on the game timer's seconds: a key ends them at once, the
// pictures are made all the same, the scroll keys hold their last value, the music switches,
// the intro run to its end leaves the main-menu picture between the bars, the frames at two
// chosen moments show the pictures where and as strongly as the script says, and a pad axis
// or hat resting off its centre does not end them.
#include "flow/cutscenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// The intro's picture files with each picture of the first pages painted in a colour of its
// own (the rest black), so a frame tells which picture shows where and how strongly.
struct tpainted {
  const char* file;
  int left, top, width, height;
  Rgb colour;
};
const tpainted IntroPictures[] = {
    {"gfx\\intro1.png", 0, 0, 1024, 512, {200, 40, 40}},     // 0
    {"gfx\\intro2.png", 809, 533, 178, 19, {40, 200, 40}},   // 1
    {"gfx\\intro2.png", 0, 0, 350, 512, {40, 40, 200}},      // 2
    {"gfx\\intro2.png", 809, 553, 189, 78, {200, 200, 40}},  // 3
    {"gfx\\intro2.png", 809, 632, 130, 56, {200, 40, 200}},  // 4
    {"gfx\\intro2.png", 366, 0, 292, 512, {40, 200, 200}},   // 5
    {"gfx\\intro2.png", 674, 0, 350, 512, {120, 60, 20}},    // 6
    {"gfx\\intro2.png", 0, 512, 446, 512, {20, 120, 160}},   // 7
};

TEST_F(Cutscene, TheIntroShowsThePicturesWhereAndAsStronglyAsTheScriptSaysAtTwoMoments) {
  ASSERT_NO_FATAL_FAILURE(Start(800, 600));
  for (const char* file : {"gfx\\intro1.png", "gfx\\intro2.png"}) {
    IDirect3DTexture8* t = Solid(1024, 1024, 0xFF000000);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (const tpainted& p : IntroPictures) {
      if (std::string(p.file) != file) continue;
      const uint32_t argb = 0xFF000000u | uint32_t(p.colour.r) << 16 | uint32_t(p.colour.g) << 8 |
                            uint32_t(p.colour.b);
      for (int y = p.top; y < p.top + p.height; ++y)
        for (int x = p.left; x < p.left + p.width; ++x)
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                      size_t(y) * locked.Pitch)[x] = argb;
    }
    t->UnlockRect(0);
    Cached(file, t);
  }
  auto colour = [](int picture) { return IntroPictures[picture].colour; };
  const Rgb paper{221, 215, 198};
  // A picture at alpha a over the paper.
  auto over = [&](int picture, int a) {
    const Rgb c = colour(picture);
    auto mix = [&](int v, int p) { return int(std::lround((v * a + p * (255 - a)) / 255.0)); };
    return Rgb{mix(c.r, paper.r), mix(c.g, paper.g), mix(c.b, paper.b)};
  };
  // The frames come at chosen seconds: 11 (the first scroll key ends at 528), 14, then 17.25
  // (the second key a quarter of its way, 660).
  const float seconds[] = {11.0f, 14.0f, 17.25f};
  std::vector<std::vector<uint32_t>> shown;
  OnStep = [&](size_t step) {
    if (step >= 2) {
      ASSERT_NO_FATAL_FAILURE(ReadFront());
      shown.push_back(Pixels);
    }
    if (step < 3) {
      Timer.Frozen = true;
      Timer.FrozenCount = Timer.DeltaRef + int64_t(double(seconds[step]) * Timer.Frequency);
    }
  };
  Play(Hold({}, 3));  // the keyboard's Esc ends it after the last chosen frame
  Form.PlayIntro();
  Timer.Frozen = false;
  OnStep = nullptr;
  ASSERT_EQ(shown.size(), 2u);

  struct Probe {
    int x, y;
    Rgb want;
    const char* what;
  };
  // At 800 x 600 a layout unit is half a pixel; the pictures stand at y - 528, then y - 660.
  const std::vector<Probe> at14 = {
      {400, 30, {0, 0, 0}, "the top bar"},
      {400, 560, {0, 0, 0}, "the bottom bar"},
      {400, 100, colour(0), "picture 0, held"},
      {580, 125, colour(1), "picture 1 at scale 1.5 over picture 0"},
      {146, 149, paper, "above picture 2: its top is at 828 - 528"},
      {146, 150, colour(2), "picture 2, zoomed in and held at scale 1"},
      {200, 300, colour(2), "picture 2"},
      {200, 180, colour(3), "picture 3, held at scale 1.5"},
      {350, 175, colour(4), "picture 4 at the end of its fade: fully shown"},
      {326, 400, paper, "left of picture 5"},
      {327, 400, over(5, 128), "picture 5 half way in: alpha 128"},
      {545, 400, over(5, 128), "picture 5 at scale 1.5: 219 pixels wide"},
      {546, 400, paper, "right of picture 5"},
      {700, 300, paper, "picture 6 not yet"},
  };
  const std::vector<Probe> at1725 = {
      {200, 250, colour(2), "picture 2"},
      {400, 250, colour(5), "picture 5 at scale 1, held"},
      {472, 250, colour(5), "picture 5's right part"},
      {473, 250, paper, "right of picture 5: 146 pixels wide"},
      {550, 250, colour(6), "picture 6, held"},
      {250, 347, paper, "above picture 7: its top is at 1356 - 660"},
      {250, 348, over(7, 64), "picture 7 a quarter in: alpha 64"},
      {250, 450, over(7, 64), "picture 7"},
  };
  for (const auto& [frame, probes] : {std::pair{0, at14}, std::pair{1, at1725}}) {
    Pixels = shown[size_t(frame)];
    for (const Probe& p : probes)
      EXPECT_TRUE(Near(At(p.x, p.y), p.want)) << (frame == 0 ? "14 s, " : "17.25 s, ") << p.what
                                              << ": " << At(p.x, p.y) << " not " << p.want;
  }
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
