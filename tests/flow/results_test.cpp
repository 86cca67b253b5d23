/*
 * Checks the time format and the results screen by reading text back from drawn frames, by
 * position and colour. Each screen test fills the form, the player and the level's time table,
 * puts a key into Script under a frame number and sets OnFrame, all before it calls
 * ShowLevelResults. That call runs the frames until the scripted key ends it, and OnFrame copies
 * the texts out while they are on show. The checks afterwards compare those copies, the return
 * value and the recorded sounds.
 */
#include "flow/results.h"

#include "flow/levels.h"
#include "shopfixture.h"
#include "world/world.h"

namespace shoptest {
namespace {

// Minutes do not roll over into hours: 6000000 ms is 100 minutes and widens the field to three
// digits. 125432 ms splits into 2 minutes, 5 seconds and 432 ms.
TEST(FormatTimeTest, MinutesSecondsAndMilliseconds) {
  EXPECT_EQ(FormatTime(0), "00:00.000");
  EXPECT_EQ(FormatTime(125432), "02:05.432");
  EXPECT_EQ(FormatTime(59999), "00:59.999");
  EXPECT_EQ(FormatTime(6000000), "100:00.000");
  EXPECT_EQ(FormatTime(7), "00:00.007");
}

class ResultsTest : public ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    // At this size ScaleX and ScaleY have a factor of 1, so the layout numbers in the tests are
    // pixels.
    Open(1600, 1200);
    LevelList.clear();
    tlvl l;
    l.Title = "Crypt";
    l.Id = "1";
    // Table rows count from 1. They start out as NORESULT with -1, and a test overwrites the rows
    // it needs.
    for (int r = 1; r <= 6; ++r) l.Times[size_t(r)] = tscore{"NORESULT", "", -1};
    LevelList.push_back(l);
    CurrentLevel = 0;
    CurrentPlayer = 3;
    Players[3].Name = "ANNA";
    NewPlayer(3);
    Frame = 0;  // making the player read the clock
  }
  void TearDown() override {
    LevelList.clear();
    ShopScreenTest::TearDown();
  }
  // The lines of the left column as the frame shows them.
  struct Lines {
    std::string Title, Reward, Score, Kills, Potions, Treasures, Rounds;
  };
  // Reads the last captured frame, so ReadFrame must come first. Lines stand at whole multiples of
  // LineSpacing below y0; a line that is not drawn reads as an empty string.
  Lines Read() {
    const int32_t y0 = ScaleY(215), ls = LineSpacing;
    Lines l;
    l.Title = TextAt(ScaleX(0), ScaleY(100), ColourTitle);
    l.Reward = TextAt(ScaleX(280), y0, 0xF07000);
    l.Score = TextAt(ScaleX(280), y0 + 2 * ls, 0xF07000);
    l.Kills = TextAt(ScaleX(150), y0 + 4 * ls, 0xF07000);
    l.Potions = TextAt(ScaleX(150), y0 + 5 * ls, 0xF07000);
    l.Treasures = TextAt(ScaleX(150), y0 + 6 * ls, 0xF07000);
    l.Rounds = TextAt(ScaleX(150), y0 + 7 * ls, 0xF07000);
    return l;
  }
};

// Counted values show total x frame div 10 up to frame 10. The score gain of 500 shows 50, 250 and
// 500 on frames 1, 5 and 10; 5 kills show 0, 2 and 5.
TEST_F(ResultsTest, ACompletedLevelCountsUpToTheBookedValues) {
  Form.LevelOutcome = 2;
  LevelBonus = 50;
  Players[3].Money = 1450;
  Players[3].Score = 1500;
  Form.ScoreAtStart = 1000;
  Form.KillCount = 5;
  Form.PotionCount = 1;
  Form.TreasureCount = 0;
  Form.ShotCount = 12;
  Form.LevelTime = 65432;
  // The table shows five rows, so rank 10 means the run is not in it.
  Form.TimeRank = 10;
  LevelList[0].Times[1] = tscore{"BOB", "", 50000};
  // Two frames after the count-up ends, so the test also sees that the values and the ticks stand
  // still.
  Script[12] = {{UsbSpace}};
  std::map<int, Lines> seen;
  std::string dots, ownName, ownTime, best;
  OnFrame = [&](int frame) {
    // The first, middle and last frame of the count-up, and the frame of the key press.
    if (frame != 1 && frame != 5 && frame != 10 && frame != 12) return;
    ReadFrame();
    seen[frame] = Read();
    if (frame != 12) return;
    const int32_t y0 = ScaleY(215), ls = LineSpacing;
    dots = TextAt(ScaleX(850), y0 + 7 * ls, 0xB04000);
    ownName = TextAt(ScaleX(850), y0 + 8 * ls, 0xF07000);
    ownTime = TextAt(ScaleX(1300), y0 + 8 * ls, 0xF07000);
    best = TextAt(ScaleX(950), y0 + 2 * ls, 0xB04000) + TextAt(ScaleX(1250), y0 + 2 * ls, 0xB04000);
  };
  EXPECT_TRUE(Form.ShowLevelResults());
  EXPECT_EQ(Frame, 12);

  EXPECT_EQ(seen[1].Title, Packed("level completed"));
  EXPECT_EQ(seen[1].Reward, Packed("35.00 e (1450.00 e)"));
  EXPECT_EQ(seen[1].Score, Packed("50 (1500)"));
  // The wording follows the final count, not the number on show: with 5 kills in the end this
  // reads "0 Monsters", not "No Monsters".
  EXPECT_EQ(seen[1].Kills, Packed("0 Monsters Killed"));
  // Potions are not counted up: 1 x 1 div 10 would show 0 here.
  EXPECT_EQ(seen[1].Potions, Packed("1 Potion Found"));
  EXPECT_EQ(seen[1].Treasures, Packed("No Treasures Found"));
  EXPECT_EQ(seen[1].Rounds, Packed("1 Rounds Fired"));
  EXPECT_EQ(seen[5].Reward, Packed("175.00 e (1450.00 e)"));
  EXPECT_EQ(seen[5].Score, Packed("250 (1500)"));
  EXPECT_EQ(seen[5].Kills, Packed("2 Monsters Killed"));
  EXPECT_EQ(seen[5].Rounds, Packed("6 Rounds Fired"));
  for (int frame : {10, 12}) {
    EXPECT_EQ(seen[frame].Reward, Packed("350.00 e (1450.00 e)")) << frame;
    EXPECT_EQ(seen[frame].Score, Packed("500 (1500)")) << frame;
    EXPECT_EQ(seen[frame].Kills, Packed("5 Monsters Killed")) << frame;
    EXPECT_EQ(seen[frame].Rounds, Packed("12 Rounds Fired")) << frame;
  }
  // Placed nowhere: the table unhighlighted, then "..." and the run's own name and time.
  EXPECT_EQ(best, "BOB00:50.000");
  EXPECT_EQ(dots, "...");
  EXPECT_EQ(ownName, "ANNA");
  EXPECT_EQ(ownTime, "01:05.432");
  // The gain of 500 ticks on each of the ten count-up frames, then no more; one click.
  for (int f = 1; f <= 10; ++f) EXPECT_EQ(PointsByFrame[f], f) << f;
  EXPECT_EQ(PointsByFrame[12], 10);
  EXPECT_EQ(ClickPlays, 1);
}

// The gain is 3 points, so ticks sound on frames 1 to 3 only, although the score on show has
// reached just 2 by frame 7. Leaving on frame 7 also cuts the count-up short.
TEST_F(ResultsTest, ASmallGainTicksOnItsFramesOnlyAndEscLeavesWithFalse) {
  Form.LevelOutcome = 0;
  Players[3].Score = 103;
  Form.ScoreAtStart = 100;
  Form.KillCount = Form.PotionCount = Form.TreasureCount = Form.ShotCount = 0;
  Form.TimeRank = 10;
  LevelList[0].Times[1] = tscore{"BOB", "", 50000};
  Script[7] = {{UsbEsc}};
  Lines last;
  std::string dots, leave;
  OnFrame = [&](int frame) {
    if (frame != 7) return;
    ReadFrame();
    last = Read();
    dots = TextAt(ScaleX(850), ScaleY(215) + 7 * LineSpacing, 0xB04000);
    leave = TextAt(ScaleX(150), ScaleY(215) + 9 * LineSpacing, 0xF07000);
  };
  EXPECT_FALSE(Form.ShowLevelResults());
  EXPECT_EQ(Frame, 7);
  for (int f = 1; f <= 7; ++f) EXPECT_EQ(PointsByFrame[f], std::min(f, 3)) << f;
  EXPECT_EQ(last.Title, "retreated");
  EXPECT_EQ(last.Reward, "");
  EXPECT_EQ(last.Score, Packed("2 (103)"));  // 3 x 7 div 10
  EXPECT_EQ(last.Kills, Packed("No Monsters Killed"));
  EXPECT_EQ(last.Rounds, Packed("No Rounds Fired"));
  // The "..." row belongs to completed runs; with outcome 0 it stays away even at rank 10.
  EXPECT_EQ(dots, "");
  EXPECT_EQ(leave, Packed("Enter Shop -->"));
}

TEST_F(ResultsTest, AfterAGameOverSpaceStillAnswersTrueDuringTheCountUp) {
  Form.LevelOutcome = 1;
  Players[3].Score = 2147483000;
  // The true difference, 4294966000, wraps to -1296, so the count-up has to cope with a negative
  // gain.
  Form.ScoreAtStart = -2147483000;  // a gain past the 32-bit range wraps, as the score does
  Form.TimeRank = 10;               // a run that did not complete places nowhere
  LevelList[0].Times[2] = tscore{"BOB", "", 1000};
  // Enter answers true, as Space does in the first test, and frame 2 is well inside the count-up.
  Script[2] = {{UsbEnter}};
  std::string title, menu, help, row2;
  OnFrame = [&](int frame) {
    if (frame != 2) return;
    ReadFrame();
    title = TextAt(ScaleX(0), ScaleY(100), ColourTitle);
    // The menu item's x includes MenuSway, so the test takes the offset from the same function.
    menu = TextAt(250 + MenuSway(0, 0), MenuTop + 420, 0xF07000);
    help = TextAt(50, ScaleY600(530), 0xF07000);
    // Table row r stands r + 1 lines below y0. Row 1 is still NORESULT, and BOB must stay in row 2
    // rather than move up.
    row2 = TextAt(ScaleX(950), ScaleY(215) + 3 * LineSpacing, 0xB04000);
  };
  EXPECT_TRUE(Form.ShowLevelResults());
  EXPECT_EQ(Frame, 2);
  EXPECT_EQ(title, Packed("game over"));
  EXPECT_EQ(menu, Packed("Main Menu"));
  EXPECT_EQ(help, Packed("SPACE, ENTER or ESC - Return to Main Menu"));
  EXPECT_EQ(row2, "BOB");
}

// A completed run that placed in the table is shown there in colour A and not again below it;
// one that placed nowhere gets the "..." row and its own line under the table.
TEST_F(ResultsTest, TheRunsOwnRowIsHighlightedInTheTableOrShownBelowIt) {
  // The blank entry 0 lets names[r] match table row r.
  const char* names[] = {"", "ANA", "BEA", "CID", "DAN", "EVA"};
  for (int rank : {1, 3, 5, 10}) {
    SCOPED_TRACE(rank);
    Form.LevelOutcome = 2;
    Form.TimeRank = rank;
    // Slower than all five rows, and ANNA is not among the names, so the highlight can only follow
    // TimeRank.
    Form.LevelTime = 99000;
    // The screen runs once per rank in this one test; without the reset the frame number would
    // already be past the scripted key on frame 2.
    Frame = 0;
    for (int r = 1; r <= 5; ++r) LevelList[0].Times[size_t(r)] = tscore{names[r], "", r * 10000};
    Script.clear();
    Script[2] = {{UsbEsc}};
    std::string row[6], dots, ownName;
    OnFrame = [&](int frame) {
      if (frame != 2) return;
      ReadFrame();
      const int32_t y0 = ScaleY(215), ls = LineSpacing;
      // Read in the colour the row should have: in the other one it reads as noise.
      for (int r = 1; r <= 5; ++r)
        row[r] = TextAt(ScaleX(950), y0 + (r + 1) * ls, r == rank ? 0xF07000 : 0xB04000);
      dots = TextAt(ScaleX(850), y0 + 7 * ls, 0xB04000);
      ownName = TextAt(ScaleX(850), y0 + 8 * ls, 0xF07000);
    };
    Form.ShowLevelResults();
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(row[r], names[r]) << r;
    EXPECT_EQ(dots, rank > 5 ? "..." : "");
    EXPECT_EQ(ownName, rank > 5 ? "ANNA" : "");
  }
}

}  // namespace
}  // namespace shoptest
