/*
 * Checks how a finished level is booked by calling the booking functions directly, without playing
 * a level. The fixture lists 80 built-in levels plus one user level at index 80; the functions
 * then work on globals: player 1, the level list and the high score tables. Passed levels are kept
 * as a list of Ids in the player, and both the opening of areas and the epilogue are checked
 * against that list.
 */
#include "flow/playgame.h"

#include <gtest/gtest.h>

#include <climits>

#include "levels_fixture.h"
#include "world/world.h"

namespace {
class BookingTest : public LevelFolders {
 protected:
  void SetUp() override {
    LevelFolders::SetUp();
    WriteUser("u.dat", LevelHeader("User", "4242"));
    ListLevels();
    ASSERT_EQ(LevelList.size(), 81u);
    ResetHighScores();
    JumpGuide = false;
  }
  void TearDown() override {
    JumpGuide = false;
    LevelFolders::TearDown();
  }
  // Adds the Ids of levels from to to, both included, straight to the player's list, so no money
  // or points are booked along the way.
  void Pass(int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) Players[1].Levels.push_back(LevelList[size_t(i)].Id);
  }
  tplayer& P = Players[1];
};

// A booking adds 300 plus the bonus to the money and 100 to the score: 10 + 300 + 40 is 350. In
// the wrap case 301 is added to INT32_MAX - 100, which ends 201 past the maximum, at INT32_MIN +
// 200.
TEST_F(BookingTest, RewardMoneyPointsAndThePassedLevel) {
  P.Money = 10;
  P.Score = 5;
  EXPECT_FALSE(LevelDone(3));
  BookLevelReward(3, 40);
  EXPECT_EQ(P.Money, 350);
  EXPECT_EQ(P.Score, 105);
  EXPECT_TRUE(LevelDone(3));
  EXPECT_FALSE(LevelDone(4));
  // With the jump guide on the points are halved, the money is not.
  JumpGuide = true;
  BookLevelReward(80, 0);
  EXPECT_EQ(P.Money, 650);
  EXPECT_EQ(P.Score, 155);
  EXPECT_EQ(P.Levels.back(), "4242");
  // 32-bit values wrap as the player file's values do.
  P.Money = INT32_MAX - 100;
  BookLevelReward(5, 1);
  EXPECT_EQ(P.Money, INT32_MIN + 200);
}

TEST_F(BookingTest, LevelDoneIsFalseForEveryLevelOfANewPlayer) {
  for (int32_t i = 0; i < int32_t(LevelList.size()); ++i) EXPECT_FALSE(LevelDone(i)) << i;
}

TEST_F(BookingTest, SixPassedLevelsOfAnAreaOpenTheNext) {
  struct Case {
    const char* what;
    int32_t from, to;  // passed levels
    int32_t highestBefore, highestAfter;
  };
  // An area is ten levels in a row. Six passed in area 2 raise HighestLevelPassed to that area's
  // last index, 29; a higher value such as 25 is not lowered, and the last area has no next one,
  // so passing everything stops at 69.
  const Case cases[] = {
      {"five of area 0", 0, 4, 0, 0},
      {"six of area 0", 0, 5, 0, 9},
      {"six of area 0, already higher", 0, 5, 25, 25},
      {"six of area 2 only", 20, 25, 0, 29},
      {"all of the last area", 70, 79, 0, 0},
      {"every built-in level", 0, 79, 3, 69},
  };
  for (const Case& c : cases) {
    P.Levels.clear();
    Pass(c.from, c.to);
    HighestLevelPassed = c.highestBefore;
    OpenAreas();
    EXPECT_EQ(HighestLevelPassed, c.highestAfter) << c.what;
  }
}

TEST_F(BookingTest, EpilogueAfterTheLastBuiltInLevelOnly) {
  Pass(0, 78);
  EXPECT_FALSE(EpilogueDue(78));
  Pass(79, 79);
  EXPECT_TRUE(EpilogueDue(79));
  // Index 0 qualifies too: once all 80 built-in levels are passed, it need not be the last one
  // that was just played.
  EXPECT_TRUE(EpilogueDue(0));
  EXPECT_FALSE(EpilogueDue(80)) << "a user level never plays it";
}

TEST_F(BookingTest, FastestTimes) {
  struct Case {
    const char* what;
    std::vector<int64_t> before;  // rows 1..5
    int64_t time;
    int64_t rank;
    std::vector<int64_t> after;  // rows 1..6
  };
  // A time equal to row 3 ranks behind it, at 4. Rank 10 means not placed, -1 marks an empty row,
  // and row 6 receives the time pushed out of row 5.
  const Case cases[] = {
      {"first completion", {-1, -1, -1, -1, -1}, 5000, 1, {5000, -1, -1, -1, -1, -1}},
      {"tie with row 3", {10, 20, 30, 40, 50}, 30, 4, {10, 20, 30, 30, 40, 50}},
      {"worse than all", {10, 20, 30, 40, 50}, 60, 10, {10, 20, 30, 40, 50, -1}},
      {"best", {10, 20, 30, 40, 50}, 5, 1, {5, 10, 20, 30, 40, 50}},
      {"into an empty row", {10, 20, -1, -1, -1}, 999, 3, {10, 20, 999, -1, -1, -1}},
      {"zero is a time", {0, -1, -1, -1, -1}, 0, 2, {0, 0, -1, -1, -1, -1}},
      {"beyond 32 bits",
       {5000000000, -1, -1, -1, -1},
       4294967296,
       1,
       {4294967296, 5000000000, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    tlvl level;
    level.Times[6] = {"NORESULT", "", -1};
    for (int k = 1; k <= 5; ++k)
      level.Times[size_t(k)] = {
          c.before[size_t(k - 1)] < 0 ? "NORESULT" : "OLD" + std::to_string(k), "",
          c.before[size_t(k - 1)]};
    EXPECT_EQ(EnterLevelTime(level, "ME", c.time), c.rank) << c.what;
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(level.Times[size_t(k)].Value, c.after[size_t(k - 1)]) << c.what << " row " << k;
      if (k == c.rank) {
        EXPECT_EQ(level.Times[size_t(k)].Name, "ME") << c.what;
      }
    }
  }
}

TEST_F(BookingTest, TopTensTakeMoneyThenScore) {
  P.Money = 0;
  P.Score = 0;
  EXPECT_FALSE(EnterTopTens());
  P.Money = 10;
  EXPECT_TRUE(EnterTopTens());
  EXPECT_EQ(MoneyTable[1].Id, P.Id);
  EXPECT_EQ(ScoreTable[1].Name, "unknown");
  P.Score = 7;
  P.Money = 3;  // still above row 10: the player's one row now holds 3
  EXPECT_TRUE(EnterTopTens());
  EXPECT_EQ(MoneyTable[1].Value, 3);
  EXPECT_EQ(MoneyTable[2].Name, "unknown");
  EXPECT_EQ(ScoreTable[1].Value, 7);
}
}  // namespace
