/*
 * Checks that cleaning a name for a saved document removes the characters that would damage it and
 * nothing more, and that names keep a greater-than sign through a save and a load. SaveText is
 * tried alone on short strings first; then the high score tables and one level's times make the
 * round trip through their files.
 */
#include "flow/savetext.h"

#include <gtest/gtest.h>

#include "engine/xmlparser.h"
#include "flow/highscores.h"
#include "flow/levels.h"
#include "levels_fixture.h"

namespace {
TEST(SaveText, DropsOnlyWhatWouldEndTheTextOrBreakTheLine) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Ann Lee 7", "Ann Lee 7"},
      {"a>b", "a>b"},  // the text runs to the next "<": a ">" stays part of it
      {">>", ">>"},
      {"a<b", "ab"},
      {"<Id>", "Id>"},
      {"line\r\nbreak\ttab", "linebreaktab"},
      {"high\xd0\x7f", "high"},
      {"~ !", "~ !"},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveText(c.in), c.out) << c.in;
}

using SavedTextTest = LevelFolders;

TEST_F(SavedTextTest, HighScoresAndTimesKeepAGreaterThanSign) {
  ResetHighScores();
  ScoreTable[1] = {"A>B", "my>id", 50};
  MoneyTable[2] = {">", ">>", 7};
  SaveHighScores();
  // Clears the tables in memory, so the values checked below can only come from the file.
  ResetHighScores();
  LoadHighScores();
  EXPECT_EQ(ScoreTable[1].Name, "A>B");
  EXPECT_EQ(ScoreTable[1].Id, "my>id");
  EXPECT_EQ(ScoreTable[1].Value, 50);
  EXPECT_EQ(MoneyTable[2].Name, ">");
  EXPECT_EQ(MoneyTable[2].Id, ">>");
  EXPECT_EQ(MoneyTable[10].Name, "unknown");  // read to the end

  tlvl level;
  level.TimesFile = Storage / "t>1.tim";
  for (int k = 1; k <= LevelTimeRows; ++k) level.Times[size_t(k)] = {"NORESULT", "", -1};
  level.Times[1] = {"X>Y", "", 1234};
  level.Times[5] = {"Z>", "", 99};
  SaveScrambled(level.TimesFile, TimesDocument(level));
  tlvl again;
  again.TimesFile = level.TimesFile;
  LoadTimes(again);
  EXPECT_EQ(again.Times[1].Name, "X>Y");
  EXPECT_EQ(again.Times[1].Value, 1234);
  EXPECT_EQ(again.Times[5].Name, "Z>");
  EXPECT_EQ(again.Times[5].Value, 99);
}
}  // namespace
