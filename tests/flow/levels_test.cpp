#include "flow/levels.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/xmlparser.h"
#include "levels_fixture.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace {
using LevelListTest = LevelFolders;

TEST_F(LevelListTest, BuiltInLevelsFirstThenUserLevelsInNameOrder) {
  WriteUser("b.dat", LevelHeader("Bee", "222"));
  WriteUser("A.DAT", LevelHeader("Ay", "111"));
  WriteUser("notes.txt", LevelHeader("Not a level", "333"));
  ListLevels();
  EXPECT_TRUE(LevelFilesOk);
  ASSERT_EQ(LevelList.size(), 82u);
  EXPECT_EQ(LevelList[0].Path, "lvl\\01.dat");
  EXPECT_EQ(LevelList[79].Path, "lvl\\80.dat");
  EXPECT_EQ(LevelList[0].Id, OfficialLevelIds[0]);
  EXPECT_EQ(LevelList[0].Title, "Level");
  EXPECT_EQ(LevelList[0].TimesFile,
            StorageFolder + "lvl\\" + std::string(OfficialLevelIds[0]) + ".tim");
  EXPECT_EQ(LevelList[80].Path, StorageFolder + "customlvl\\A.DAT");
  EXPECT_EQ(LevelList[80].Title, "Ay");
  EXPECT_EQ(LevelList[80].TimesFile, StorageFolder + "customlvl\\111.tim");
  EXPECT_EQ(LevelList[81].Id, "222");
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(LevelList[81].Times[size_t(k)].Name, "NORESULT");
    EXPECT_EQ(LevelList[81].Times[size_t(k)].Value, -1);
  }
  EXPECT_EQ(LevelList[81].State, 0);
}

TEST_F(LevelListTest, NoUserLevelsGivesExactlyTheBuiltInOnes) {
  std::filesystem::remove_all(Storage / "customlvl");
  ListLevels();
  EXPECT_EQ(LevelList.size(), 80u);
  EXPECT_EQ(LevelList[size_t(CurrentLevel)].Path, "lvl\\01.dat");
}

TEST_F(LevelListTest, OneAlteredBuiltInFileFailsTheCheckButEveryLevelIsListed) {
  std::string id(OfficialLevelIds[41]);
  id.back() = id.back() == '0' ? '1' : '0';
  WriteBuiltIn(42, id);
  WriteUser("u.dat", LevelHeader("User", "5"));
  ListLevels();
  EXPECT_FALSE(LevelFilesOk);
  EXPECT_EQ(LevelList.size(), 81u);
  EXPECT_EQ(LevelList[41].Id, id);
}

TEST_F(LevelListTest, CheckIsExactAndUserLevelsAreNotCompared) {
  // A user level may carry a built-in level's Id; its times stay beside it.
  WriteUser("copy.dat", LevelHeader("Copy", std::string(OfficialLevelIds[0])));
  WriteBuiltIn(80, std::string(OfficialLevelIds[79]) + " ");
  ListLevels();
  EXPECT_FALSE(LevelFilesOk);
  ASSERT_EQ(LevelList.size(), 81u);
  EXPECT_EQ(LevelList[80].TimesFile,
            StorageFolder + "customlvl\\" + std::string(OfficialLevelIds[0]) + ".tim");
}

TEST_F(LevelListTest, TheGeneratedBuiltInLevelsAreTheOfficialOnes) {
  const char* game = std::getenv("TARNWICK_GAME_DIR");
  if (!game || !FileExists(std::string(game) + "/lvl/01.dat")) GTEST_SKIP() << "no game data";
  std::filesystem::current_path(game);
  ListLevels();
  EXPECT_TRUE(LevelFilesOk);
  EXPECT_EQ(LevelList.size(), 80u);
}

TEST_F(LevelListTest, MissingBuiltInLevelIsAnInputOutputError) {
  std::filesystem::remove(Program / "lvl/03.dat");
  EXPECT_THROW(ListLevels(), EInOutError);
  EXPECT_EQ(LevelList.size(), 2u);
}

TEST_F(LevelListTest, HeaderTitleRunsToTheNextClosingTag) {
  WriteUser("c.dat", "<Lv><Hd><Na>Crypt</Na><Id>123</Id>");  // no line break at all
  WriteUser("d.dat", "<Lv><Hd><Na>Dark<b>Hall</b></Na><Id>9</Id>\n");
  ListLevels();
  ASSERT_EQ(LevelList.size(), 81u) << "a title holding a tag is refused";
  EXPECT_EQ(LevelList[80].Title, "Crypt");
  EXPECT_EQ(LevelList[80].Id, "123");
}

// A user level's Id names its fastest-times file and goes into the player file; its title
// is drawn and shown. Any that could misdirect a path or break a saved file stays out.
TEST_F(LevelListTest, UnsafeUserLevelsAreRefused) {
  struct Case {
    const char* file;
    std::string header;
  };
  const Case refused[] = {
      {"01.dat", "<Na>Up</Na><Id>..\\..\\lvl\\x</Id>"},
      {"02.dat", "<Na>Up</Na><Id>../../x</Id>"},
      {"03.dat", "<Na>Up</Na><Id>12/34</Id>"},
      {"04.dat", "<Na>Up</Na><Id>12<b>3</Id>"},
      {"05.dat", "<Na>Up</Na><Id>12>3</Id>"},
      {"06.dat", "<Na>Up</Na><Id></Id>"},
      {"07.dat", "<Na>Up</Na>"},
      {"08.dat", "<Na>Up</Na><Id>abc</Id>"},
      {"09.dat", "<Na>Up</Na><Id>12 3</Id>"},
      {"10.dat", "<Na>Up</Na><Id>" + std::string(65, '7') + "</Id>"},
      {"11.dat",
       "<Na>Up</Na><Id>12\x01"
       "3</Id>"},
      {"12.dat",
       "<Na>Up</Na><Id>12\xdc"
       "3</Id>"},
      {"13.dat", "<Na>a\\b</Na><Id>1</Id>"},
      {"14.dat", "<Na>a/b</Na><Id>1</Id>"},
      {"15.dat", "<Na>Wait..</Na><Id>1</Id>"},
      {"16.dat", "<Na>a>b</Na><Id>1</Id>"},
      {"17.dat", "<Na>a\tb</Na><Id>1</Id>"},
  };
  for (const Case& c : refused) WriteUser(c.file, c.header + "\r\n");
  WriteUser("99.dat", "<Na>Fine Level 2</Na><Id>" + std::string(64, '7') + "</Id>\r\n");
  ListLevels();
  ASSERT_EQ(LevelList.size(), 81u);
  EXPECT_EQ(LevelList[80].Title, "Fine Level 2");
  EXPECT_EQ(LevelList[80].TimesFile, StorageFolder + "customlvl\\" + std::string(64, '7') + ".tim");
  EXPECT_TRUE(LevelFilesOk);
}

TEST_F(LevelListTest, UnreadableUserLevelIsLeftOut) {
  ListLevels();
  EXPECT_FALSE(AddLevel(StorageFolder + "customlvl\\gone.dat", StorageFolder + "customlvl\\"));
  EXPECT_EQ(LevelList.size(), 80u);
}

// ---------------------------------------------------------------------------------------------
// Fastest-times files

std::string TimesText(int rows, const std::string& last = "") {
  std::string s = "<Level>";
  for (int k = 1; k <= rows; ++k)
    s += "<Player><Name>P" + std::to_string(k) + "</Name><Time>" + std::to_string(1000 * k) +
         "</Time></Player>";
  return s + last + "</Level>";
}

TEST_F(LevelListTest, TimesFilesRoundTripForEveryLevel) {
  WriteUser("u.dat", LevelHeader("User", "42"));
  ListLevels();
  LevelList[80].Times[1] = {"ANNA", "", 1234};
  LevelList[80].Times[2] = {"BO B", "", 99999999999};
  LevelList[80].Times[6] = {"SPARE", "", 5};  // row 6 is never stored
  LevelList[3].Times[1] = {"CID", "", 0};
  SaveTimes(StorageFolder + "lvl\\");
  // Every level gets its file, also one never completed.
  for (const tlvl& level : LevelList) EXPECT_TRUE(FileExists(level.TimesFile)) << level.TimesFile;
  tnode* root = LoadScrambled(LevelList[7].TimesFile);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->FindChild("Level", 0)->CountChildren("Player"), 5);
  tnode::FreeTree(root);
  EXPECT_EQ(ReadBytes(Storage / ("lvl/" + std::string(OfficialLevelIds[7]) + ".tim")), [] {
    std::string s = "<Level>";
    for (int k = 0; k < 5; ++k) s += "<Player><Name>NORESULT</Name><Time>-1</Time></Player>";
    s += "</Level>";
    Scramble(s);
    return s + "\r\n";
  }());

  LevelList.clear();
  ListLevels();
  EXPECT_EQ(LevelList[80].Times[1].Name, "ANNA");
  EXPECT_EQ(LevelList[80].Times[1].Value, 1234);
  EXPECT_EQ(LevelList[80].Times[2].Value, 99999999999);
  EXPECT_EQ(LevelList[80].Times[3].Name, "NORESULT");
  EXPECT_EQ(LevelList[80].Times[6].Value, -1);
  EXPECT_EQ(LevelList[3].Times[1].Name, "CID");
  EXPECT_EQ(LevelList[3].Times[1].Value, 0);
}

TEST_F(LevelListTest, DamagedTimesFilesKeepTheRowsBeforeTheDamage) {
  struct Case {
    const char* what;
    std::string text;  // unscrambled document, "" for an unparsable file
    int filled;        // rows 1..filled hold P1.., the rest are empty
    bool nameOnly;     // row filled + 1 has the file's name but no time
  };
  const Case cases[] = {
      {"three rows", TimesText(3), 3, false},
      {"bad time in row 3", TimesText(2, "<Player><Name>P3</Name><Time>1.5</Time></Player>"), 2,
       true},
      {"row 2 without a time", TimesText(1, "<Player><Name>P2</Name></Player>"), 1, true},
      {"no Level element", "<Other></Other>", 0, false},
      {"not a document", "<Level><Player>", 0, false},
  };
  for (const Case& c : cases) {
    tlvl level;
    level.TimesFile = Storage / "t.tim";
    std::string line = c.text;
    Scramble(line);
    WriteBytes(level.TimesFile, line + "\r\n");
    level.Times[4] = {"OLD", "x", 7};
    LoadTimes(level);
    for (int k = 1; k <= 6; ++k) {
      const tscore& row = level.Times[size_t(k)];
      if (k <= c.filled) {
        EXPECT_EQ(row.Name, "P" + std::to_string(k)) << c.what << " row " << k;
        EXPECT_EQ(row.Value, 1000 * k) << c.what << " row " << k;
      } else {
        EXPECT_EQ(row.Name, c.nameOnly && k == c.filled + 1 ? "P" + std::to_string(k) : "NORESULT")
            << c.what << " row " << k;
        EXPECT_EQ(row.Value, -1) << c.what << " row " << k;
      }
      EXPECT_EQ(row.Id, "") << c.what;
    }
  }
}

TEST_F(LevelListTest, UserLevelsWithOneIdShareOneTimesFileAndTheLaterWins) {
  WriteUser("a.dat", LevelHeader("A", "77"));
  WriteUser("b.dat", LevelHeader("B", "77"));
  std::string doc = TimesText(1);
  Scramble(doc);
  WriteBytes(Storage / "customlvl/77.tim", doc + "\r\n");
  ListLevels();
  ASSERT_EQ(LevelList.size(), 82u);
  EXPECT_EQ(LevelList[80].Times[1].Name, "P1");
  EXPECT_EQ(LevelList[81].Times[1].Name, "P1");
  LevelList[80].Times[1].Name = "FIRST";
  LevelList[81].Times[1].Name = "SECOND";
  SaveTimes(StorageFolder + "lvl\\");
  tlvl again;
  again.TimesFile = LevelList[80].TimesFile;
  LoadTimes(again);
  EXPECT_EQ(again.Times[1].Name, "SECOND");
}

TEST_F(LevelListTest, SaveTimesIntoAFolderThatCannotBeMadeWritesNothing) {
  ListLevels();
  WriteBytes(Storage / "blocker", "a file where the folder should be");
  for (tlvl& level : LevelList) level.TimesFile = StorageFolder + "blocker\\" + level.Id + ".tim";
  EXPECT_NO_THROW(SaveTimes(StorageFolder + "blocker\\"));
  EXPECT_FALSE(FileExists(LevelList[0].TimesFile));
}
}  // namespace
