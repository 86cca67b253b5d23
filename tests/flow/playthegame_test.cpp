// TForm1::PlayTheGame: a level that cannot be played books nothing; a completed level, played
// headless on a real device with pushed keys and replaced clocks, books its reward.
#include <gtest/gtest.h>

#include <memory>

#include "engine/dinput.h"
#include "engine/dtimer.h"
#include "flow/playgame.h"
#include "levels_fixture.h"
#include "platform/dinput8/testdevices.h"
#include "platform/win32/clock.h"
#include "world/gameloop.h"
#include "world/level.h"
#include "world/levelfixture.h"
#include "world/loopdevices.h"
#include "world/scenefixture.h"
#include "world/unit1.h"
#include "world/world.h"

namespace {
using PlayTheGameTest = LevelFolders;

// A header alone is enough for the file to be listed. Each case then removes or rewrites the file,
// so the refusal has to come from PlayTheGame itself.
TEST_F(PlayTheGameTest, ALevelThatCannotBePlayedBooksNothing) {
  struct Case {
    const char* what;
    std::string bytes;  // "" removes the file after the list was built
  };
  const Case cases[] = {
      {"missing file", ""},
      {"body does not parse", LevelHeader("U", "4242")},
      {"parses but is no level", "<Lv><Hd><Na>U</Na><Id>4242</Id></Hd></Lv>\r\n\r\n"},
  };
  for (const Case& c : cases) {
    LevelList.clear();
    WriteUser("u.dat", LevelHeader("U", "4242"));
    ListLevels();
    ASSERT_EQ(LevelList.size(), 81u);
    if (c.bytes.empty())
      std::filesystem::remove(Storage / "customlvl/u.dat");
    else
      WriteUser("u.dat", c.bytes);
    // The user's file is the last of the 81 entries.
    CurrentLevel = 80;
    ResetHighScores();
    NewPlayer(1);
    Players[1].Score = 700;
    Players[1].Money = 900;
    TForm1 form;
    // Marker values: LevelPlayed must go from true to false, while LevelTime, TimeRank and
    // menuOption must come back untouched.
    form.LevelTime = 1234;
    form.TimeRank = 3;
    int32_t menuOption = 4;
    LevelPlayed = true;
    form.PlayTheGame(menuOption);
    EXPECT_FALSE(LevelPlayed) << c.what;
    EXPECT_EQ(LevelTree, nullptr) << c.what;
    EXPECT_EQ(menuOption, 4) << c.what;
    // ScoreAtStart takes the player's 700 although the level is refused, so it is no sign that a
    // level was played.
    EXPECT_EQ(form.ScoreAtStart, 700) << c.what;
    EXPECT_EQ(form.LevelTime, 1234) << c.what;
    EXPECT_EQ(form.TimeRank, 3) << c.what;
    EXPECT_EQ(Players[1].Lives, 7) << c.what;
    EXPECT_EQ(Players[1].Money, 900) << c.what;
    EXPECT_TRUE(Players[1].Levels.empty()) << c.what;
    EXPECT_EQ(MoneyTable[1].Name, "unknown") << c.what;
    EXPECT_EQ(ScoreTable[1].Name, "unknown") << c.what;
  }
}

constexpr int UsbUp = 82;

// Plays levels without real time or a real keyboard: both clocks advance only when they are read,
// and keys come from the input pump hook.
class PlayCompletedTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Folders.Enter();
    ASSERT_NO_FATAL_FAILURE(Open(320, 240));
    // In integer division this is 2857142 a read, so ten reads advance the counter by just under a
    // thirty-fifth of 1000000000.
    SetPerformanceCounterSource([this] { return Now += 1000000000 / 35 / 10; });
    SetTickCountSource([this] { return Ticks += 1000; });
    ASSERT_NO_FATAL_FAILURE(Devices.Attach(Form));
    Zoom = 0;
    JumpGuide = false;
    ResetHighScores();
  }
  // The clock lambdas capture this fixture, so they must be replaced before it is destroyed.
  void TearDown() override {
    SetInputPumpHook({});
    Devices.Detach(Form);
    SetPerformanceCounterSource({});
    SetTickCountSource({});
    Folders.Leave();
    SceneTest::TearDown();
  }

  tlevelfolders Folders;
  tlevelfixture Level;
  tloopdevices Devices;
  int64_t Now = 0;
  // The first read gives 4294964200 and the fifth wraps to 904; their unsigned 32-bit difference
  // is still 4000.
  uint32_t Ticks = 0xFFFFF000;  // the tick count wraps during the level
};

TEST_F(PlayCompletedTest, ACompletedUserLevelIsBooked) {
  Level.HeaderValue("Id") = Level.HeaderValue("Ag") = "4242";
  Level.At(1, 4).E = "17";  // the goal, three cells ahead of the start
  Folders.WriteUser("u.dat", Level.FileBytes());
  ListLevels();
  ASSERT_EQ(LevelList.size(), 81u);
  CurrentLevel = 80;
  Players[1].Money = 50;
  Players[1].Score = 1000;
  int32_t menuOption = 0;
  // Up is pressed on frame 1 and not released, so the player keeps walking until the goal ends the
  // level.
  SetInputPumpHook([](void) {
    if (FrameCounter == 1) SimulateKey(UsbUp, true);
  });
  Form.PlayTheGame(menuOption);
  SetInputPumpHook({});
  // Outcome 2 is a completed level; the booking checks below mean nothing without it, so the test
  // stops here.
  ASSERT_EQ(Form.LevelOutcome, 2);
  EXPECT_TRUE(LevelPlayed);
  EXPECT_EQ(LevelTree, nullptr);
  EXPECT_EQ(Form.ScoreAtStart, 1000);
  // The reward is 300 plus LevelBonus on top of the 50 the player had.
  EXPECT_EQ(Players[1].Money, 50 + 300 + LevelBonus);
  EXPECT_EQ(Players[1].Score, 1100);
  ASSERT_EQ(Players[1].Levels.size(), 1u);
  EXPECT_EQ(Players[1].Levels[0], "4242");
  EXPECT_EQ(HighestLevelPassed, 0);
  EXPECT_GT(Form.LevelTime, 0);
  EXPECT_LT(Form.LevelTime, 0x10000000) << "the tick count's wrap is not a negative time";
  EXPECT_EQ(Form.TimeRank, 1);
  EXPECT_EQ(LevelList[80].Times[1].Value, Form.LevelTime);
  EXPECT_EQ(LevelList[80].Times[1].Name, Players[1].Name);
  EXPECT_EQ(menuOption, 1);
  EXPECT_EQ(MoneyTable[1].Value, Players[1].Money);
  EXPECT_EQ(ScoreTable[1].Value, 1100);
}
TEST_F(PlayCompletedTest, ALevelFileOverItsCapIsNotPlayed) {
  Level.HeaderValue("Id") = Level.HeaderValue("Ag") = "4242";
  Level.At(1, 4).E = "17";
  // A playable level followed by lines that are never read, up to the cap and one byte over.
  const std::string level = Level.FileBytes();
  struct Case {
    size_t size;
    bool played;
  } cases[] = {{LevelFileCap, true}, {LevelFileCap + 1, false}};
  for (const Case& c : cases) {
    // The padding length is unsigned, so the level itself must not be longer than LevelFileCap.
    Folders.WriteUser("u.dat", level + std::string(c.size - level.size(), '\n'));
    LevelList.clear();
    ListLevels();
    // The oversized file is still listed, so it is PlayTheGame that refuses it.
    ASSERT_EQ(LevelList.size(), 81u);
    CurrentLevel = 80;
    NewPlayer(1);
    int32_t menuOption = 0;
    SetInputPumpHook([](void) {
      if (FrameCounter == 1) SimulateKey(UsbUp, true);
    });
    // Starts as the opposite of the expected value, so the check fails unless PlayTheGame sets it.
    LevelPlayed = !c.played;
    Form.PlayTheGame(menuOption);
    SetInputPumpHook({});
    // Up is still held from this pass; releasing it and reading the keyboard once lets the next
    // pass start with the key up.
    SimulateKey(UsbUp, false);
    Devices.Input->UpdateKeyboard();
    EXPECT_EQ(LevelPlayed, c.played) << c.size;
    EXPECT_EQ(LevelTree, nullptr) << c.size;
    EXPECT_EQ(Players[1].Levels.size(), c.played ? 1u : 0u) << c.size;
  }
}
}  // namespace
