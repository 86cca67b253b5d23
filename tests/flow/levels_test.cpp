/*
 * Checks the level list and the fastest-times files behind it. ListLevels adds the 80 built-in
 * levels from the program folder and then the user levels from customlvl, so user levels start at
 * index 80; it also loads the stored times into the rows of a level. SaveTimes writes those rows
 * back, and a load into a fresh tlvl shows what was stored. The fixture supplies both folders, the
 * working folder and a clean LevelList. Refused levels and damaged times files are reported on
 * standard error, so tests capture it around the call and look for the line that names the file.
 */
#include "flow/levels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/xmlparser.h"
#include "levels_fixture.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace {
using LevelListTest = LevelFolders;

TEST_F(LevelListTest, BuiltInLevelsFirstThenUserLevelsInNameOrder) {
  // The files are made out of order and their endings differ in case: A.DAT has to count as a
  // level and come before b.dat, while notes.txt must not count.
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
  // Built-in levels are read from the program folder, but their times go under the storage folder.
  // The times of a user level lie beside the level itself.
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
  // Without the folder the search finds no user level, which is not an error.
  std::filesystem::remove_all(Storage / "customlvl");
  ListLevels();
  EXPECT_EQ(LevelList.size(), 80u);
  EXPECT_EQ(LevelList[size_t(CurrentLevel)].Path, "lvl\\01.dat");
}

TEST_F(LevelListTest, OneAlteredBuiltInFileFailsTheCheckButEveryLevelIsListed) {
  std::string id(OfficialLevelIds[41]);
  // Swaps the last character for one that surely differs and keeps the length, so the compare has
  // to fail whatever the Id ends in.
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
  // One trailing blank is enough to fail the check, so the Id is compared as it stands, untrimmed.
  WriteBuiltIn(80, std::string(OfficialLevelIds[79]) + " ");
  ListLevels();
  EXPECT_FALSE(LevelFilesOk);
  // copy.dat is listed although it shares a built-in Id: the two times files lie in different
  // folders and cannot collide.
  ASSERT_EQ(LevelList.size(), 81u);
  EXPECT_EQ(LevelList[80].TimesFile,
            StorageFolder + "customlvl\\" + std::string(OfficialLevelIds[0]) + ".tim");
}

TEST_F(LevelListTest, TheGeneratedBuiltInLevelsAreTheOfficialOnes) {
  const char* game = std::getenv("TARNWICK_GAME_DIR");
  if (!game || !FileExists(std::string(game) + "/lvl/01.dat")) GTEST_SKIP() << "no game data";
  // Built-in levels are opened by a path relative to the working folder, so that folder is changed
  // here; TearDown changes it back.
  std::filesystem::current_path(game);
  ListLevels();
  EXPECT_TRUE(LevelFilesOk);
  EXPECT_EQ(LevelList.size(), 80u);
}

TEST_F(LevelListTest, MissingBuiltInLevelIsAnInputOutputError) {
  std::filesystem::remove(Program / "lvl/03.dat");
  EXPECT_THROW(ListLevels(), EInOutError);
  // Levels are added one by one, so 01 and 02 are already in the list when 03 fails.
  EXPECT_EQ(LevelList.size(), 2u);
}

TEST_F(LevelListTest, HeaderTitleRunsToTheNextClosingTag) {
  WriteUser("c.dat", "<Lv><Hd><Na>Crypt</Na><Id>123</Id>");  // no line break at all
  // The title ends at the first "</", whatever tag that closes, so it keeps "<b>" and stops before
  // "</b>". The Id after it is still found.
  WriteUser("d.dat", "<Lv><Hd><Na>Dark<b>Hall</b></Na><Id>9</Id>\n");
  ListLevels();
  ASSERT_EQ(LevelList.size(), 82u) << "a title holding a tag is still a level";
  EXPECT_EQ(LevelList[80].Title, "Crypt");
  EXPECT_EQ(LevelList[80].Id, "123");
  EXPECT_EQ(LevelList[81].Title, "Dark<b>Hall");
  EXPECT_EQ(LevelList[81].Id, "9");
}

// The lines a refused user level leaves on standard error, by the file they name.
std::vector<std::string> LinesNaming(const std::string& err, const std::string& file) {
  std::vector<std::string> found;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    // The folder in front fixes where the name starts, so 1.tim does not match 11.tim. A line that
    // mentions a second file by its bare name does not count for that second file.
    if (line.find("/customlvl/" + file) != std::string::npos) found.push_back(line);
    start = end + 1;
  }
  return found;
}

// A user level's Id names its fastest-times file and goes into the player file: only an Id
// that could change a path or break a saved file keeps a level out. Its title is only drawn.
TEST_F(LevelListTest, UnsafeUserLevelsAreRefused) {
  struct Case {
    const char* file;
    std::string header;
    const char* refusal;  // nullptr: listed; else a part of its line on standard error
  };
  // The strings with \x01 and \xdc are split because a hex escape takes in the hex digits that
  // follow it, and the 3 would become part of the character. Ids of 64 and 65 characters stand on
  // the two sides of the length limit. 18.dat repeats the Id of 13.dat in other letter case and
  // 19.dat repeats that of 14.dat, so the level listed first keeps the Id and the later one is
  // refused.
  const Case cases[] = {
      {"01.dat", "<Na>Up</Na><Id>..\\..\\lvl\\x</Id>", "\"/\" or \"\\\""},
      {"02.dat", "<Na>Up</Na><Id>../../x</Id>", "\"/\" or \"\\\""},
      {"03.dat", "<Na>Up</Na><Id>12/34</Id>", "\"/\" or \"\\\""},
      {"04.dat", "<Na>Up</Na><Id>12<b>3</Id>", "\"<\""},
      {"05.dat", "<Na>Up</Na><Id>a..b</Id>", "\"..\""},
      {"06.dat", "<Na>Up</Na><Id></Id>", "no Id"},
      {"07.dat", "<Na>Up</Na>", "no Id"},
      {"08.dat", "<Na>Up</Na><Id>" + std::string(65, '7') + "</Id>", "longer than 64"},
      {"09.dat",
       "<Na>Up</Na><Id>12\x01"
       "3</Id>",
       "outside 32..126"},
      {"10.dat",
       "<Na>Up</Na><Id>12\xdc"
       "3</Id>",
       "outside 32..126"},
      {"11.dat", "<Na>Up</Na><Id>12\x7f</Id>", "outside 32..126"},
      {"12.dat", "<Na>Up/Down</Na><Id>my-level_1</Id>", nullptr},
      {"13.dat", "<Na>The End...</Na><Id>ABC123</Id>", nullptr},
      {"14.dat", "<Na>a\\b</Na><Id>T01</Id>", nullptr},
      {"15.dat", "<Na>a>b</Na><Id>12>3</Id>", nullptr},
      {"16.dat", "<Na>a\tb</Na><Id>12 3</Id>", nullptr},
      {"17.dat", "<Na>Long</Na><Id>" + std::string(64, '7') + "</Id>", nullptr},
      {"18.dat", "<Na>Other case</Na><Id>abc123</Id>", "ABC123"},  // 13.dat has it
      {"19.dat", "<Na>Same</Na><Id>T01</Id>", "14.dat"},
      {"Mixed.Dat", "<Na>Mixed</Na><Id>m1</Id>", nullptr},
  };
  for (const Case& c : cases) WriteUser(c.file, c.header + "\r\n");
  testing::internal::CaptureStderr();
  ListLevels();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(LevelFilesOk);
  std::vector<std::string> listed;
  for (size_t i = 80; i < LevelList.size(); ++i) listed.push_back(LevelList[i].Path);
  std::vector<std::string> expect;
  for (const Case& c : cases) {
    const std::vector<std::string> lines = LinesNaming(err, c.file);
    if (!c.refusal) {
      expect.push_back(StorageFolder + "customlvl\\" + c.file);
      EXPECT_TRUE(lines.empty()) << c.file << ": " << lines.front();
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.file << " is refused with one line:\n" << err;
    EXPECT_NE(lines[0].find(c.refusal), std::string::npos) << lines[0];
  }
  EXPECT_EQ(listed, expect);
  // 01.dat to 11.dat are refused, so 12.dat is at index 80 and 15.dat at 83.
  const tlvl& tag = LevelList[83];
  EXPECT_EQ(tag.Title, "a>b");
  EXPECT_EQ(tag.TimesFile, StorageFolder + "customlvl\\12>3.tim");
  EXPECT_EQ(LevelList.back().Title, "Mixed");
}

TEST_F(LevelListTest, UnreadableUserLevelIsLeftOut) {
  ListLevels();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(AddLevel(StorageFolder + "customlvl\\gone.dat", StorageFolder + "customlvl\\"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(LevelList.size(), 80u);
  EXPECT_EQ(LinesNaming(err, "gone.dat").size(), 1u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // A file the search finds but that cannot be read: the levels after it are still listed.
  LevelList.clear();
  WriteUser("a.dat", LevelHeader("A", "1"));
  // On Linux this file opens, but a read from its start fails because nothing is mapped at address
  // 0. The failure so comes while reading and not at the open.
  std::filesystem::create_symlink("/proc/self/mem", Storage / "customlvl/b.dat");
  WriteUser("c.dat", LevelHeader("C", "3"));
  testing::internal::CaptureStderr();
  ListLevels();
  const std::string err2 = testing::internal::GetCapturedStderr();
  ASSERT_EQ(LevelList.size(), 82u);
  EXPECT_EQ(LevelList[81].Title, "C");
  EXPECT_EQ(LinesNaming(err2, "b.dat").size(), 1u) << err2;
}

TEST_F(LevelListTest, OnlyTheHeaderLineIsReadAndOnlyUpToItsCap) {
  const std::string header = "<Lv><Hd><Na>Big</Na><Id>55</Id>";
  // A header line of 1 MB: the level is left out.
  WriteUser("a.dat", header + std::string(1 << 20, 'x') + "\r\nbody\r\n");
  // No line break at all in a file far larger than memory (sparse).
  WriteUser("b.dat", header);
  std::filesystem::resize_file(Storage / "customlvl/b.dat", uint64_t(64) << 30);
  // A short header line in front of such a file: the level is listed, only its line read.
  WriteUser("c.dat", header + "\r\n");
  std::filesystem::resize_file(Storage / "customlvl/c.dat", uint64_t(64) << 30);
  // A header line of exactly 64 KiB is still read.
  std::string at = "<Lv><Hd><Na>At</Na><Id>56</Id>";
  // The tags and the filler make 65536 bytes together, and the line break is not counted.
  WriteUser("d.dat", at + std::string(64 * 1024 - at.size(), 'x') + "\r\nbody\r\n");
  ListLevels();
  // a.dat and b.dat are left out, so indexes 80 and 81 are c.dat and d.dat.
  ASSERT_EQ(LevelList.size(), 82u);
  EXPECT_EQ(LevelList[80].Path, StorageFolder + "customlvl\\c.dat");
  EXPECT_EQ(LevelList[80].Title, "Big");
  EXPECT_EQ(LevelList[81].Title, "At");
  // A built-in level with such a line cannot be read; the error names its file.
  LevelList.clear();
  WriteBytes(Program / "lvl/07.dat", header + std::string(1 << 20, 'x') + "\r\n");
  try {
    ListLevels();
    ADD_FAILURE() << "read";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("07.dat"), std::string::npos) << e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// Fastest-times files

std::string TimesText(int rows, const std::string& last = "") {
  // Row k is named P and k with the time 1000 * k, so row 3 is P3 with 3000. The last text goes in
  // after those rows, which lets a test add a broken one.
  std::string s = "<Level>";
  for (int k = 1; k <= rows; ++k)
    s += "<Player><Name>P" + std::to_string(k) + "</Name><Time>" + std::to_string(1000 * k) +
         "</Time></Player>";
  return s + last + "</Level>";
}

// A save replaces a file by a new one, which gets another inode, so an equal number before and
// after means that the file was not written. 0 stands for a file that is not there.
ino_t Inode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string ScrambledTimes(int rows) {
  std::string doc = TimesText(rows);
  Scramble(doc);
  return doc + "\r\n";
}

TEST_F(LevelListTest, TimesFilesRoundTripForEveryLevel) {
  WriteUser("u.dat", LevelHeader("User", "42"));
  ListLevels();
  LevelList[80].Times[1] = {"ANNA", "", 1234};
  // This time needs more than 32 bits, so it has to be written and read as a 64-bit number.
  LevelList[80].Times[2] = {"BO B", "", 99999999999};
  LevelList[80].Times[6] = {"SPARE", "", 5};  // row 6 is never stored
  LevelList[3].Times[1] = {"CID", "", 0};
  // The fixture makes no lvl folder under the storage folder, so one has to be made before the
  // first built-in times file can be written.
  SaveTimes(StorageFolder + "lvl\\");
  // Every level gets its file, also one never completed.
  for (const tlvl& level : LevelList) EXPECT_TRUE(FileExists(level.TimesFile)) << level.TimesFile;
  tnode* root = LoadScrambled(LevelList[7].TimesFile, TimesFileCap);
  ASSERT_NE(root, nullptr);
  // The root lies above the document's own elements, so Level is its child. Five rows are stored
  // although a level holds six.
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
  // 0 is a valid time and must not be taken for an empty row, which has -1.
  EXPECT_EQ(LevelList[3].Times[1].Value, 0);
}

TEST_F(LevelListTest, DamagedTimesFilesKeepTheRowsBeforeTheDamage) {
  struct Case {
    const char* what;
    std::string text;  // unscrambled document, "" for an unparsable file
    int filled;        // rows 1..filled hold P1.., the rest are empty
    bool nameOnly;     // row filled + 1 has the file's name but no time
  };
  // Fewer than five whole rows count as damage, even in a well-formed document. 1.5 is not a whole
  // number, so row 3 gets its name P3 while its time stays -1.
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
    // LoadTimes has to empty the rows before it reads, or this old entry would still be in row 4.
    level.Times[4] = {"OLD", "x", 7};
    LoadTimes(level);
    EXPECT_TRUE(level.TimesDamaged) << c.what;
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

// Files are found ignoring letter case, so two user levels whose Ids differ only in case
// would share one fastest-times file: the first keeps it, the second stays out.
TEST_F(LevelListTest, UserLevelsWithOneIdIgnoringCaseKeepOneTimesFileForTheFirst) {
  WriteUser("a.dat", LevelHeader("A", "Ab7"));
  WriteUser("b.dat", LevelHeader("B", "aB7"));
  WriteUser("c.dat", LevelHeader("C", "Ab7"));
  // The name is in a third spelling: the level asks for Ab7.tim and the file is AB7.TIM, so it is
  // found only by a search that ignores case.
  WriteBytes(Storage / "customlvl/AB7.TIM", ScrambledTimes(5));
  testing::internal::CaptureStderr();
  ListLevels();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(LevelList.size(), 81u);
  EXPECT_EQ(LevelList[80].Title, "A");
  EXPECT_EQ(LevelList[80].Times[1].Name, "P1");
  EXPECT_EQ(LinesNaming(err, "b.dat").size(), 1u) << err;
  EXPECT_EQ(LinesNaming(err, "c.dat").size(), 1u) << err;
  LevelList[80].Times[1].Name = "FIRST";
  EXPECT_TRUE(SaveTimes(StorageFolder + "lvl\\").empty());
  // Written over the file it was read from, not beside it.
  std::vector<std::string> times;
  // Lists what lies beside the levels. An Ab7.tim here would mean that the save took the name
  // literally and made a second file.
  for (const auto& e : std::filesystem::directory_iterator(Storage / "customlvl"))
    if (e.path().extension() != ".dat") times.push_back(e.path().filename().string());
  EXPECT_EQ(times, std::vector<std::string>{"AB7.TIM"});
  tlvl again;
  again.TimesFile = LevelList[80].TimesFile;
  LoadTimes(again);
  EXPECT_EQ(again.Times[1].Name, "FIRST");
}

// A quit writes what changed and what is missing; a file read whole with the same rows keeps
// its bytes, so a later quit with nothing changed writes nothing.
TEST_F(LevelListTest, OnlyChangedOrMissingTimesFilesAreWrittenAgain) {
  for (const char* id : {"1", "2", "3", "4"})
    WriteUser(std::string(id) + ".dat", LevelHeader("L", id));
  for (const char* tim : {"1.tim", "2.tim", "4.tim"})
    WriteBytes(Storage / ("customlvl/" + std::string(tim)), ScrambledTimes(5));
  const std::string one = Storage / "customlvl/1.tim", two = Storage / "customlvl/2.tim";
  ListLevels();
  ASSERT_EQ(LevelList.size(), 84u);
  const ino_t oneBefore = Inode(one), twoBefore = Inode(two);
  // Level 1 is at index 80, so 81 to 83 are levels 2 to 4. Row 2 held 2000 in the file.
  LevelList[81].Times[2].Value = 1500;                   // 2.tim changed
  std::filesystem::remove(Storage / "customlvl/4.tim");  // 4.tim gone since it was read
  EXPECT_TRUE(SaveTimes(StorageFolder + "lvl\\").empty());
  EXPECT_EQ(Inode(one), oneBefore);
  EXPECT_EQ(ReadBytes(one), ScrambledTimes(5));
  EXPECT_NE(Inode(two), twoBefore);
  tlvl again;
  again.TimesFile = LevelList[81].TimesFile;
  LoadTimes(again);
  EXPECT_EQ(again.Times[2].Value, 1500);
  EXPECT_TRUE(FileExists(LevelList[82].TimesFile));
  // The file was gone, yet the rows read from it are still in memory, so the same bytes are
  // written again.
  EXPECT_EQ(ReadBytes(Storage / "customlvl/4.tim"), ScrambledTimes(5));
  for (int n = 0; n < OfficialLevelCount; ++n)
    EXPECT_TRUE(FileExists(LevelList[size_t(n)].TimesFile));
  std::vector<ino_t> inodes;
  // The second save finds nothing changed or missing, so no file may get a new inode. That
  // includes the files just written, so a save has to remember what it stored.
  for (const tlvl& level : LevelList) inodes.push_back(Inode(HostPath(level.TimesFile)));
  EXPECT_TRUE(SaveTimes(StorageFolder + "lvl\\").empty());
  for (size_t i = 0; i < LevelList.size(); ++i)
    EXPECT_EQ(Inode(HostPath(LevelList[i].TimesFile)), inodes[i]) << LevelList[i].TimesFile;
}

// A fastest-times file that cannot be written (a folder holds its name) stops no other, and
// its failure names it.
TEST_F(LevelListTest, ATimesFileThatCannotBeWrittenStopsNoOther) {
  for (const char* id : {"1", "2", "3"}) WriteUser(std::string(id) + ".dat", LevelHeader("L", id));
  std::filesystem::create_directories(Storage / "customlvl/2.tim/in-the-way");
  ListLevels();
  ASSERT_EQ(LevelList.size(), 83u);
  // The time is the level's own index, so a row stored under the wrong level would show.
  for (size_t i = 80; i < 83; ++i) LevelList[i].Times[1] = {"WIN", "", int64_t(i)};
  const std::vector<std::string> failures = SaveTimes(StorageFolder + "lvl\\");
  ASSERT_EQ(failures.size(), 1u);
  const std::string blocked = Storage / "customlvl/2.tim";
  EXPECT_NE(failures[0].find(blocked), std::string::npos) << failures[0];
  // The text has to be longer than the path and two more characters, so something must be said
  // besides the name.
  EXPECT_GT(failures[0].size(), blocked.size() + 2) << "and says why: " << failures[0];
  for (size_t i : {80u, 82u}) {
    tlvl again;
    again.TimesFile = LevelList[i].TimesFile;
    LoadTimes(again);
    EXPECT_EQ(again.Times[1].Value, int64_t(i)) << again.TimesFile;
  }
  EXPECT_TRUE(FileExists(LevelList[79].TimesFile));
}

// What a damaged file still held is kept beside it before the quit writes over it.
TEST_F(LevelListTest, ADamagedTimesFileIsSetAsideBeforeItIsWrittenOver) {
  std::string broken = "<Level><Player>";
  Scramble(broken);
  struct Case {
    const char* id;
    std::string bytes;
  };
  // The first file still gives three of its five rows and the second cannot be parsed. Both count
  // as damaged and have to be kept byte for byte.
  const Case cases[] = {{"1", ScrambledTimes(3)}, {"2", broken + "\r\n"}};
  for (const Case& c : cases) {
    WriteUser(std::string(c.id) + ".dat", LevelHeader("L", c.id));
    WriteUser(std::string(c.id) + ".tim", c.bytes);
  }
  // An older copy already has the name the damaged file will get. It has to be replaced, since the
  // check below expects the new bytes there.
  WriteUser("1.tim.damaged", "an older copy");
  WriteUser("3.dat", LevelHeader("L", "3"));
  WriteUser("3.tim", ScrambledTimes(5));
  ListLevels();
  ASSERT_EQ(LevelList.size(), 83u);
  EXPECT_EQ(LevelList[80].Times[3].Name, "P3");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(SaveTimes(StorageFolder + "lvl\\").empty());
  std::string err = testing::internal::GetCapturedStderr();
  for (const Case& c : cases) {
    const std::string tim = Storage / ("customlvl/" + std::string(c.id) + ".tim");
    EXPECT_EQ(ReadBytes(tim + ".damaged"), c.bytes) << c.id;
    EXPECT_EQ(LinesNaming(err, std::string(c.id) + ".tim").size(), 1u) << err;
    tlvl again;
    again.TimesFile = tim;
    LoadTimes(again);
    EXPECT_FALSE(again.TimesDamaged) << c.id;
    // Rows read before the damage go into the new file, so level 1 keeps P1 while level 2 starts
    // again from empty rows.
    EXPECT_EQ(again.Times[1].Name, c.id == std::string("1") ? "P1" : "NORESULT");
  }
  EXPECT_FALSE(std::filesystem::exists(Storage / "customlvl/3.tim.damaged"));
  // Set aside once: the next quit writes over the file it wrote.
  LevelList[80].Times[4] = {"NEW", "", 4};
  testing::internal::CaptureStderr();
  EXPECT_TRUE(SaveTimes(StorageFolder + "lvl\\").empty());
  err = testing::internal::GetCapturedStderr();
  // The changed row 4 made a write necessary, so the silence shows that the damage mark was
  // cleared by the first save, not that the save was skipped.
  EXPECT_EQ(err, "");
  EXPECT_EQ(ReadBytes(Storage / "customlvl/1.tim.damaged"), cases[0].bytes);
}

TEST_F(LevelListTest, SaveTimesIntoAFolderThatCannotBeMadeWritesNothing) {
  ListLevels();
  WriteBytes(Storage / "blocker", "a file where the folder should be");
  // blocker is a file, so no folder of that name can be made and none of these paths can come to
  // exist.
  for (tlvl& level : LevelList) level.TimesFile = StorageFolder + "blocker\\" + level.Id + ".tim";
  EXPECT_NO_THROW(SaveTimes(StorageFolder + "blocker\\"));
  EXPECT_FALSE(FileExists(LevelList[0].TimesFile));
}
}  // namespace
