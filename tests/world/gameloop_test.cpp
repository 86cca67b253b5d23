// The level loop, headless: a fixture level played on a real device offscreen, driven by key
// events pushed at chosen frames and by a clock that advances with every reading.
#include "world/gameloop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/dinput.h"
#include "engine/dtimer.h"
#include "levelfixture.h"
#include "loopdevices.h"
#include "platform/dinput8/testdevices.h"
#include "platform/win32/clock.h"
#include "scenefixture.h"
#include "world/level.h"

namespace {

using namespace scenetest;

// SDL scancodes (USB usage numbers) of the keys pressed.
constexpr int UsbEscape = 41, UsbP = 19, UsbF1 = 58, UsbUp = 82, UsbSpace = 44;

class LoopTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open(320, 240));
    // Every reading of the counter moves it on by a tenth of a step.
    SetPerformanceCounterSource([this] { return Now += 1000000000 / 35 / 10; });
    ASSERT_NO_FATAL_FAILURE(Devices.Attach(Form));
    CurrentPlayer = 1;
    Players[1] = tplayer{};
    Players[1].Lives = 3;
    Players[1].Money = 50;
    Players[1].Score = 1234;
    Form.ScoreAtStart = 1000;
    Zoom = 0;
    JumpGuide = false;
  }
  void TearDown() override {
    SetInputPumpHook({});
    Devices.Detach(Form);  // nothing stays held for the next test
    tnode::FreeTree(LevelTree);
    LevelTree = nullptr;
    SetPerformanceCounterSource({});
    SceneTest::TearDown();
  }

  // Plays the fixture level; script runs at every input pump with the frame number and the
  // number of pumps within that frame (1 for the frame's own update, more inside waits).
  void Play(const std::function<void(int frame, int pump)>& script) {
    tnode::FreeTree(LevelTree);
    LevelTree = Level.Tree();
    int lastFrame = -1, pump = 0;
    SetInputPumpHook([&, script] {
      const int frame = FrameCounter;
      pump = frame == lastFrame ? pump + 1 : 1;
      lastFrame = frame;
      if (frame > 3000) {  // a runaway loop ends with Esc, and the test fails
        ADD_FAILURE() << "the level did not end";
        SimulateKey(UsbEscape, pump % 2 == 1);
        return;
      }
      script(frame, pump);
    });
    Form.GameLoop();
    SetInputPumpHook({});
  }
  static void Key(int usb, bool down) { SimulateKey(usb, down); }
  // The player stops at the edge of a hole unless he jumps: up and jump held together.
  static void JumpAhead() {
    Key(UsbUp, true);
    Key(UsbSpace, true);
  }
  // Holes from two cells ahead of the start on.
  void Holes() {
    for (int z = 3; z < 50; z++) Level.At(1, z).E = "0";
  }

  tlevelfixture Level;
  tloopdevices Devices;
  int64_t Now = 0;
};

TEST_F(LoopTest, WalkedToTheGoalCompletes) {
  Level.At(1, 4).E = "17";  // the goal, three cells ahead of the start (1, 1)
  Play([](int frame, int pump) {
    if (frame == 1 && pump == 1) Key(UsbUp, true);
  });
  EXPECT_EQ(Form.LevelOutcome, 2);
  EXPECT_EQ(Players[1].Lives, 3);
  EXPECT_EQ(FinishFade, 65);
  EXPECT_TRUE(GoalReached);
  EXPECT_EQ(Players[1].Score, 1000);  // the score of the level's start
}

TEST_F(LoopTest, EscRetreatsWithALifeLost) {
  Play([](int frame, int pump) {
    if (frame == 3 && pump == 1) Key(UsbEscape, true);
    if (frame == 3 && pump == 2) Key(UsbEscape, false);  // inside the wait for its release
  });
  EXPECT_EQ(Form.LevelOutcome, 0);
  EXPECT_EQ(Players[1].Lives, 2);
  EXPECT_EQ(FrameCounter, 3);
}

TEST_F(LoopTest, FallingWithTheLastLifeIsGameOver) {
  Holes();
  Players[1].Lives = 1;
  int fellAt = 0;
  Play([&](int frame, int pump) {
    if (frame == 1 && pump == 1) JumpAhead();
    if (!fellAt && DeathFade > 0) fellAt = frame;
  });
  EXPECT_EQ(Form.LevelOutcome, 1);
  EXPECT_EQ(Players[1].Lives, 0);
  EXPECT_GE(DeathFade, 64);
  EXPECT_EQ(Players[1].Energy, 0);
  // The fade began at the end of the frame before fellAt; 32 frames of fade from that one.
  EXPECT_EQ(FrameCounter, fellAt - 1 + 31);
}

TEST_F(LoopTest, DeathWithLivesLeftStartsAgain) {
  Holes();
  Players[1].Lives = 2;
  int attempts = 0;
  float lastZ = 0;
  Play([&](int frame, int pump) {
    if (frame == 1 && pump == 1) JumpAhead();
    if (PlayerZ < lastZ - 1) attempts++;  // back at the start
    lastZ = PlayerZ;
  });
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(Form.LevelOutcome, 1);
  EXPECT_EQ(Players[1].Lives, 0);
}

TEST_F(LoopTest, PauseStopsTheWorld) {
  std::vector<uint16_t> frames;
  std::vector<float> zs;
  std::vector<int64_t> after;  // the clock at each frame's own update after the pause
  Rgb notice{0, 0, 0};
  Play([&](int frame, int pump) {
    if (frame >= 6 && frame <= 11 && pump == 1) after.push_back(Now);
    if (frame == 1 && pump == 1) Key(UsbUp, true);
    if (frame == 5 && pump == 1) Key(UsbP, true);
    if (frame == 5 && pump == 2) {
      Key(UsbP, false);  // in the wait for its release
      ReadFront();
      for (int y = 10; y < 20; y++)
        for (int x = 10; x < 40; x++)
          if (Brightness(At(x, y)) > Brightness(notice)) notice = At(x, y);
    }
    if (frame == 5 && pump > 2 && pump < 40) {
      frames.push_back(FrameCounter);
      zs.push_back(PlayerZ);
    }
    if (frame == 5 && pump == 20) Now += 10 * (1000000000 / 35);  // ten periods spent paused
    if (frame == 5 && pump == 40) Key(UsbP, true);
    if (frame == 5 && pump == 41) Key(UsbP, false);
    if (frame == 12 && pump == 1) Key(UsbEscape, true);
    if (frame == 12 && pump == 2) Key(UsbEscape, false);
  });
  ASSERT_EQ(frames.size(), 37u);
  for (size_t i = 0; i < frames.size(); i++) {
    EXPECT_EQ(frames[i], 5);
    EXPECT_EQ(zs[i], zs[0]);  // the up key is held, yet the player stays
  }
  EXPECT_GE(Brightness(notice), 700) << notice;  // the presented frame holds the notice
  EXPECT_EQ(FrameCounter, 12);                   // and the game went on afterwards
  EXPECT_EQ(Form.LevelOutcome, 0);
  // The time spent paused is not owed: every frame after it waits for its own tick instead
  // of racing to catch up.
  ASSERT_EQ(after.size(), 6u);
  for (size_t i = 1; i < after.size(); i++)
    EXPECT_GE(after[i] - after[i - 1], 1000000000 / 35 - 1000000000 / 35 / 10) << i;
}

// A 32-bit BMP's pixels, top row first.
std::vector<uint32_t> ReadBmp(const std::string& path, int& w, int& h) {
  std::ifstream f(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  w = h = 0;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
  auto i32 = [&](size_t o) {
    uint32_t v;
    std::memcpy(&v, b.data() + o, 4);
    return int32_t(v);
  };
  const int32_t offset = i32(10), height = i32(22);
  w = i32(18);
  h = height < 0 ? -height : height;
  if (size_t(offset) + size_t(w) * h * 4 > b.size()) return {};
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; y++) {
    const int row = height < 0 ? y : h - 1 - y;
    std::memcpy(&px[size_t(y) * w], b.data() + offset + size_t(row) * w * 4, size_t(w) * 4);
  }
  return px;
}

TEST_F(LoopTest, ScreenshotKeyWritesTheLastPresentedFrame) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(Folder);
  std::filesystem::create_directory("screenshots");
  ScreenshotNumber = 1;
  std::vector<uint32_t> presented;
  Play([&](int frame, int pump) {
    if (frame == 1 && pump == 1) Key(UsbUp, true);
    if (frame == 6 && pump == 1) {
      Key(UsbF1, true);
      ReadFront();
      presented = Pixels;
    }
    if (frame == 7 && pump == 1) Key(UsbF1, false);
    if (frame == 9 && pump == 1) Key(UsbEscape, true);
    if (frame == 9 && pump == 2) Key(UsbEscape, false);
  });
  EXPECT_EQ(ScreenshotNumber, 2);
  int w = 0, h = 0;
  const std::vector<uint32_t> shot = ReadBmp("screenshots/pic1.bmp", w, h);
  EXPECT_EQ(w, Width);
  EXPECT_EQ(h, Height);
  ASSERT_EQ(shot.size(), presented.size());
  size_t differing = 0;
  for (size_t i = 0; i < shot.size(); i++)
    differing += (shot[i] & 0xFFFFFF) != (presented[i] & 0xFFFFFF);
  EXPECT_EQ(differing, 0u);
  EXPECT_FALSE(std::filesystem::exists("screenshots/pic2.bmp"));

  // Without the folder nothing is written, the number still moves on, the game goes on.
  std::filesystem::remove_all("screenshots");
  Players[1].Lives = 3;
  Play([&](int frame, int pump) {
    if (frame == 2 && pump == 1) Key(UsbF1, true);
    if (frame == 3 && pump == 1) Key(UsbF1, false);
    if (frame == 5 && pump == 1) Key(UsbEscape, true);
    if (frame == 5 && pump == 2) Key(UsbEscape, false);
  });
  EXPECT_EQ(ScreenshotNumber, 3);
  EXPECT_FALSE(std::filesystem::exists("screenshots"));
  EXPECT_EQ(Form.LevelOutcome, 0);
  EXPECT_TRUE(Boxes.empty());
  std::filesystem::current_path(before);
}

// Three periods lost in one frame's logic: the next three frames skip their drawing (the
// start marker, which moves only in drawn frames, stands still), then drawing resumes.
TEST_F(LoopTest, LateFramesSkipTheirDrawing) {
  std::vector<float> marks(20, 0);
  Play([&](int frame, int pump) {
    if (frame == 14) Key(UsbEscape, pump == 1);  // let go in the wait for its release
    if (pump != 1) return;
    if (frame < 20) marks[size_t(frame)] = StartMarkY;
    if (frame == 8) Now += 3 * (1000000000 / 35);
  });
  EXPECT_NE(marks[7], marks[8]);
  EXPECT_EQ(marks[8], marks[9]);  // frames 8, 9 and 10 are not drawn
  EXPECT_EQ(marks[9], marks[10]);
  EXPECT_EQ(marks[10], marks[11]);
  EXPECT_NE(marks[11], marks[12]);  // frame 11 is
  EXPECT_EQ(FrameCounter, 14);      // and no logic frame was dropped
}

// Holding the guide key toggles the jump guide once; a second press toggles it back.
TEST_F(LoopTest, GuideKeyTogglesOncePerPress) {
  constexpr int UsbJ = 13;
  std::vector<bool> guide(40, false);
  Play([&](int frame, int pump) {
    if (frame == 20) Key(UsbEscape, pump == 1);
    if (pump != 1) return;
    if (frame < 40) guide[size_t(frame)] = JumpGuide;
    if (frame == 2) Key(UsbJ, true);
    if (frame == 12) Key(UsbJ, false);
    if (frame == 15) Key(UsbJ, true);
    if (frame == 17) Key(UsbJ, false);
  });
  EXPECT_FALSE(guide[2]);
  for (int f = 3; f <= 15; f++) EXPECT_TRUE(guide[size_t(f)]) << f;
  EXPECT_FALSE(guide[16]);
  EXPECT_FALSE(guide[19]);
}

TEST_F(LoopTest, RefusedLevelEndsTheGameAtOnce) {
  Level.HeaderValue("Ag") = "T02";  // the identity test fails
  Form.LevelOutcome = 2;            // from an earlier play
  Form.KillCount = 4;
  LevelBonus = 77;
  Play([](int, int) { ADD_FAILURE() << "no key is read"; });
  EXPECT_EQ(Form.LevelOutcome, 1);
  EXPECT_EQ(Players[1].Lives, 0);
  EXPECT_EQ(Players[1].Money, 0);
  EXPECT_EQ(Form.KillCount, 0);
  EXPECT_EQ(LevelBonus, 0);
}

}  // namespace
