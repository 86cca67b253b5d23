/*
 * Checks how a value enters a top-ten table, how both tables go through highscore.dat, and what is
 * left when that file is damaged, missing or too large. ScoreTable and MoneyTable are globals with
 * rows 1..10 and a spare row 11, and a new row belongs to Players[1], the fixture's current
 * player. The entry tests set up a table, call EnterTopTen and compare rows 1..10. The file tests
 * reset the tables before a load, so a value found afterwards came from the file. Damage is found
 * at the load but acted on at the next save.
 */
#include "flow/highscores.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/xmlparser.h"
#include "levels_fixture.h"
#include "platform/win32/files.h"

namespace {
using HighScoresTest = LevelFolders;

// A table as (Id, value) rows 1..10; "" is a default "unknown" row.
using Rows = std::vector<std::pair<std::string, int64_t>>;

// Rows count from 0 and the table from 1, so entry r lands in row r + 1. Row 11 is blanked so that
// a row pushed out by an earlier case cannot come back.
void Fill(ttopten& table, const Rows& rows) {
  ResetHighScores();
  table[11] = {"", "", 0};
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto& [id, value] = rows[r];
    table[r + 1] = {id.empty() ? "unknown" : "N" + id, id, value};
  }
}

// Leaves out the names and the spare row, so a comparison does not show what row 11 holds.
Rows Read(const ttopten& table) {
  Rows rows;
  for (int r = 1; r <= TopTenRows; ++r)
    rows.push_back({table[size_t(r)].Id, table[size_t(r)].Value});
  return rows;
}

// Fills up to ten rows with an empty Id and 0: a head of {p, 1} gives p and nine default rows, a
// head of ten comes back as it is.
Rows Defaults(Rows head) {
  while (head.size() < 10) head.push_back({"", 0});
  return head;
}

TEST_F(HighScoresTest, EnterTopTen) {
  struct Case {
    const char* what;
    Rows before;
    std::string player;
    int32_t value;
    int32_t result;
    Rows after;
  };
  const Rows full = {{"a", 100}, {"b", 90}, {"c", 80}, {"d", 70}, {"e", 60},
                     {"f", 50},  {"g", 40}, {"h", 30}, {"i", 20}, {"j", 10}};
  // A value has to be greater than row 10, and it goes below rows equal to it: 50 passes g but not
  // f and lands in row 7. For 4000 the player's old 5000 in row 2 is taken out first, y moves up
  // to row 2 and the new row is 3. The check against row 10 has to come before the taking out:
  // with c removed, the spare row's 0 would stand in row 10 and 5 would get in.
  const Case cases[] = {
      {"0 does not enter an empty table", Defaults({}), "p", 0, -1, Defaults({})},
      {"1 enters an empty table at the top", Defaults({}), "p", 1, 1, Defaults({{"p", 1}})},
      {"equal to row 10 does not enter", full, "p", 10, -1, full},
      {"negative does not enter", Defaults({}), "p", -5, -1, Defaults({})},
      {"new row goes below an equal one",
       full,
       "p",
       50,
       7,
       {{"a", 100},
        {"b", 90},
        {"c", 80},
        {"d", 70},
        {"e", 60},
        {"f", 50},
        {"p", 50},
        {"g", 40},
        {"h", 30},
        {"i", 20}}},
      {"old row taken out, new value placed", Defaults({{"x", 9000}, {"p", 5000}, {"y", 4500}}),
       "p", 4000, 3, Defaults({{"x", 9000}, {"y", 4500}, {"p", 4000}})},
      {"a value that does not enter keeps the old row", full, "c", 5, -1, full},
      {"the same value again keeps one row", Defaults({{"p", 300}, {"q", 200}}), "p", 300, 1,
       Defaults({{"p", 300}, {"q", 200}})},
      {"the same value again goes below another row with it",
       Defaults({{"p", 300}, {"q", 300}, {"r", 100}}), "p", 300, 2,
       Defaults({{"q", 300}, {"p", 300}, {"r", 100}})},
      {"a player in row 10 climbs",
       full,
       "j",
       95,
       2,
       {{"a", 100},
        {"j", 95},
        {"b", 90},
        {"c", 80},
        {"d", 70},
        {"e", 60},
        {"f", 50},
        {"g", 40},
        {"h", 30},
        {"i", 20}}},
      {"the last of two rows of one player is taken out", Defaults({{"p", 50}, {"p", 40}}), "p", 45,
       2, Defaults({{"p", 50}, {"p", 45}})},
  };
  for (const Case& c : cases) {
    Fill(ScoreTable, c.before);
    Players[1].Id = c.player;
    Players[1].Name = "N" + c.player;
    EXPECT_EQ(EnterTopTen(ScoreTable, c.value), c.result) << c.what;
    EXPECT_EQ(Read(ScoreTable), c.after) << c.what;
    // A result of -1 is no row; as a size_t it would index far outside the table.
    if (c.result > 0) {
      EXPECT_EQ(ScoreTable[size_t(c.result)].Name, "N" + c.player) << c.what;
    }
  }
}

TEST_F(HighScoresTest, RowPushedOutGoesToTheSpareAndComesBackWhenARowLeaves) {
  ResetHighScores();
  Players[1].Id = "p";
  EXPECT_EQ(EnterTopTen(MoneyTable, 1), 1);
  // The insert moved the rows down by one, so the default row 10 is now the spare row.
  EXPECT_EQ(MoneyTable[11].Name, "unknown");
  // Two players with equal values: the first stays above.
  Players[1].Id = "q";
  EXPECT_EQ(EnterTopTen(MoneyTable, 1), 2);
  EXPECT_EQ(MoneyTable[1].Id, "p");
  // Taking q out brings the spare "unknown" row back into row 10.
  EXPECT_EQ(EnterTopTen(MoneyTable, 7), 1);
  // q left row 2, the rows below moved up together with the spare, and 7 then went in above p's 1.
  EXPECT_EQ(Read(MoneyTable), Defaults({{"q", 7}, {"p", 1}}));
  EXPECT_EQ(FindPlayerEntry(MoneyTable), 1);
  Players[1].Id = "zz";
  EXPECT_EQ(FindPlayerEntry(MoneyTable), -1);
}

TEST_F(HighScoresTest, FileRoundTrip) {
  ResetHighScores();
  for (int r = 1; r <= 10; ++r) {
    // The money values lie just below 2147483647, the largest signed 32-bit number, and have to
    // survive being stored as text.
    ScoreTable[size_t(r)] = {"S" + std::to_string(r), std::to_string(r), 1000 - r};
    MoneyTable[size_t(r)] = {"M" + std::to_string(r), "", 2147483647 - r};
  }
  ScoreTable[3].Name = "BAD<>\nNAME";  // cannot break the line it is stored in
  ScoreTable[11] = {"SPARE", "s", 1};
  SaveHighScores();
  // A root that is not null proves that the file unscrambles into a document. The tree belongs to
  // the caller, who frees it.
  tnode* root = LoadScrambled(StorageFolder + "highscore.dat", HighScoreFileCap);
  ASSERT_NE(root, nullptr);
  tnode::FreeTree(root);
  const ttopten score = ScoreTable, money = MoneyTable;
  ResetHighScores();
  LoadHighScores();
  for (int r = 1; r <= 10; ++r) {
    // The "<" and the line break are dropped on the way and the ">" stays.
    EXPECT_EQ(ScoreTable[size_t(r)].Name, r == 3 ? "BAD>NAME" : score[size_t(r)].Name);
    EXPECT_EQ(ScoreTable[size_t(r)].Id, score[size_t(r)].Id);
    EXPECT_EQ(ScoreTable[size_t(r)].Value, score[size_t(r)].Value);
    EXPECT_EQ(MoneyTable[size_t(r)].Name, money[size_t(r)].Name);
    EXPECT_EQ(MoneyTable[size_t(r)].Value, money[size_t(r)].Value);
  }
}

TEST_F(HighScoresTest, DefaultRowsAreStoredAsTheyAre) {
  ResetHighScores();
  SaveHighScores();
  std::string line = ReadBytes(Storage / "highscore.dat");
  ASSERT_GE(line.size(), 2u);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  // The line break is not scrambled, so it has to come off before Unscramble.
  line.resize(line.size() - 2);
  Unscramble(line);
  std::string row = "<Player><Name>unknown</Name><Id></Id><Score>0</Score></Player>";
  std::string mrow = "<Player><Name>unknown</Name><Id></Id><Money>0</Money></Player>";
  std::string want = "<Top><Score>";
  for (int r = 0; r < 10; ++r) want += row;
  want += "</Score><Money>";
  for (int r = 0; r < 10; ++r) want += mrow;
  want += "</Money></Top>";
  EXPECT_EQ(line, want);
}

TEST_F(HighScoresTest, DamagedFilesKeepWhatWasReadBefore) {
  auto write = [&](std::string doc) {
    Scramble(doc);
    WriteBytes(Storage / "highscore.dat", doc + "\r\n");
  };
  // Row r has the name R and r, the Id r and the value 100 - r, so row 4 holds 96. The extra text
  // goes in after the good rows, still inside the list.
  auto rows = [](const char* list, int n, const std::string& extra = "") {
    std::string s = std::string("<") + list + ">";
    for (int r = 1; r <= n; ++r)
      s += "<Player><Name>R" + std::to_string(r) + "</Name><Id>" + std::to_string(r) + "</Id><" +
           list + ">" + std::to_string(100 - r) + "</" + list + "></Player>";
    return s + extra + "</" + list + ">";
  };
  // Only four score rows: score rows 5..10 and the whole money table stay at their defaults.
  write("<Top>" + rows("Score", 4) + rows("Money", 10) + "</Top>");
  ResetHighScores();
  LoadHighScores();
  EXPECT_EQ(ScoreTable[4].Name, "R4");
  EXPECT_EQ(ScoreTable[4].Value, 96);
  EXPECT_EQ(ScoreTable[5].Name, "unknown");
  // The file has ten good money rows, but the load stops at the missing fifth score row and does
  // not reach them.
  EXPECT_EQ(MoneyTable[1].Name, "unknown");
  EXPECT_EQ(MoneyTable[1].Value, 0);

  // A bad money value in row 3: rows 1 and 2 read, row 3 has its name and Id only.
  write("<Top>" + rows("Score", 10) +
        rows("Money", 2, "<Player><Name>X</Name><Id>x</Id><Money>12a</Money></Player>") + "</Top>");
  ResetHighScores();
  LoadHighScores();
  EXPECT_EQ(ScoreTable[10].Name, "R10");
  EXPECT_EQ(MoneyTable[2].Value, 98);
  // Name and Id are taken over before the value is read. 12a is not a number as a whole, so the
  // value stays 0.
  EXPECT_EQ(MoneyTable[3].Name, "X");
  EXPECT_EQ(MoneyTable[3].Id, "x");
  EXPECT_EQ(MoneyTable[3].Value, 0);

  // Not a document, and plain garbage: all defaults, nothing thrown.
  for (const std::string& bad : {std::string("<Top><Score>"), std::string("\x01\xff garbage")}) {
    write(bad);
    ResetHighScores();
    EXPECT_NO_THROW(LoadHighScores());
    EXPECT_EQ(Read(ScoreTable), Defaults({}));
  }
  std::filesystem::remove(Storage / "highscore.dat");
  ResetHighScores();
  LoadHighScores();
  EXPECT_EQ(Read(MoneyTable), Defaults({}));
}
TEST_F(HighScoresTest, AFileTooLargeToReadIsReadAsDamagedAndSetAsideAtTheSave) {
  const std::string file = Storage / "highscore.dat";
  ResetHighScores();
  ScoreTable[1] = {"KEPT", "k", 5};
  SaveHighScores();
  std::string line = ReadBytes(file);
  // The padding comes after the line break of the document, so size alone decides: exactly
  // HighScoreFileCap bytes pass, one more counts as damaged.
  struct Case {
    const char* what;
    std::string bytes;  // "" for a sparse file of 64 GB
    bool damaged;
  } cases[] = {
      {"a whole file", line, false},
      {"a whole file padded to the cap", line + std::string(HighScoreFileCap - line.size(), 'x'),
       false},
      {"one byte over the cap", line + std::string(HighScoreFileCap - line.size() + 1, 'x'), true},
      {"sparse, 64 GB", "", true},
      {"cut short", line.substr(0, line.size() / 2), true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(file + ".damaged");
    if (c.bytes.empty()) {
      WriteBytes(file, "");
      std::filesystem::resize_file(file, uint64_t(64) << 30);
    } else {
      WriteBytes(file, c.bytes);
    }
    ResetHighScores();
    testing::internal::CaptureStderr();
    LoadHighScores();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;  // silently
    // Half of the document may still hold a whole first row, so the name is not checked for that
    // case.
    if (c.what != std::string("cut short")) {
      EXPECT_EQ(ScoreTable[1].Name, c.damaged ? "unknown" : "KEPT") << c.what;
    }
    testing::internal::CaptureStderr();
    SaveHighScores();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::filesystem::exists(file + ".damaged"), c.damaged) << c.what;
    EXPECT_EQ(said.empty(), !c.damaged) << c.what << ": " << said;
    // The sparse file is compared by its size below, since reading it would take 64 GB of memory.
    if (c.damaged && !c.bytes.empty()) {
      EXPECT_EQ(ReadBytes(file + ".damaged"), c.bytes) << c.what;
    }
    if (c.damaged && c.bytes.empty()) {
      EXPECT_EQ(std::filesystem::file_size(file + ".damaged"), uint64_t(64) << 30);
    }
    // What is saved now reads whole: no second setting aside.
    ResetHighScores();
    LoadHighScores();
    testing::internal::CaptureStderr();
    SaveHighScores();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
  }
}
}  // namespace
