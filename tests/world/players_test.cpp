/*
 * Exercises how player slots are reset, started, saved and loaded, with the file in a temporary
 * folder and the clock frozen. The slots, HighestLevelPassed and StorageFolder are globals, so a
 * round trip fills slots, saves, wipes memory with ResetPlayers and only then loads; without the
 * wipe, a load that did nothing would pass. Damaged input starts as plain text, is altered by
 * string edits and is written scrambled. Loading keeps what it read before the first fault, and
 * the next save sets a file found damaged aside before writing over it.
 */
#include "world/players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "platform/win32/clock.h"
#include "platform/win32/errors.h"
#include "tempfolder.h"

namespace {
const char* kFile = "players.dat";

class PlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StorageFolder = Temp.Path + "\\";
    HighestLevelPassed = 0;
    // Ids are built from this fixed time, with month to second padded to two digits and
    // milliseconds to three, so 10 ms ends an Id in 010. The source has to be in place before
    // ResetPlayers, which gives each slot its Id.
    SetLocalTimeSource([] {
      SYSTEMTIME t{};
      t.wYear = 2024, t.wMonth = 5, t.wDay = 6, t.wHour = 7, t.wMinute = 8, t.wSecond = 9;
      t.wMilliseconds = 10;
      return t;
    });
    ResetPlayers();
  }
  // Clock source, folder and highest level are globals that outlive the fixture, so they are put
  // back for whatever test runs next.
  void TearDown() override {
    SetLocalTimeSource({});
    StorageFolder.clear();
    HighestLevelPassed = 0;
  }
  // Writes text as the player file, scrambled as the game writes it.
  void WriteFile(const std::string& text) { SaveScrambled(Temp / kFile, text); }
  // The unscrambled text of the player file.
  std::string FileText() {
    std::string line = ReadBytes(Temp / kFile);
    // The line break is added after scrambling and is not part of the scrambled text, so it is cut
    // off before unscrambling.
    line = line.substr(0, line.find("\r\n"));
    Unscramble(line);
    return line;
  }
  TempFolder Temp;
};

// One complete player element, with the parts a test wants to change.
std::string PlayerXml(const std::string& name, const std::string& gun = "0",
                      const std::string& own1 = "0", const std::string& levels = "") {
  // The order of elements matters to the tests that break a file part-way: Name and Id come before
  // Score, Lives after it. The three entries in Guns are guns 1 to 3; gun 0 has no entry. Gun 2 is
  // owned here and gun 3 is not.
  return "<Player><Name>" + name + "</Name><Id>20240101000000000</Id><Score>5</Score>" +
         "<Lives>3</Lives><Energy>90</Energy><Gun>" + gun + "</Gun><Money>12</Money>" +
         "<Jump>80</Jump><Guns><Gun><Own>" + own1 + "</Own><AmmoCurrent>1</AmmoCurrent>" +
         "<AmmoAll>2</AmmoAll></Gun><Gun><Own>1</Own><AmmoCurrent>3</AmmoCurrent>" +
         "<AmmoAll>4</AmmoAll></Gun><Gun><Own>0</Own><AmmoCurrent>5</AmmoCurrent>" +
         "<AmmoAll>6</AmmoAll></Gun></Guns><Levels>" + levels + "</Levels></Player>";
}

// An unused slot has 0 lives, where NewPlayer gives 7. Gun 0 is owned from the start, and under
// the frozen clock all slots share one Id.
void ExpectEmptySlot(int n) {
  const tplayer& p = Players[n];
  EXPECT_EQ(p.Name, "PLAYER " + std::to_string(n));
  EXPECT_EQ(p.Id, "20240506070809010");
  EXPECT_EQ(p.Lives, 0);
  EXPECT_EQ(p.Energy, 100);
  EXPECT_EQ(p.Jump, 100);
  EXPECT_EQ(p.Money, 0);
  EXPECT_EQ(p.Score, 0);
  EXPECT_EQ(p.Gun, 0);
  EXPECT_EQ(p.Own, (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(p.AmmoCurrent, (std::array<int32_t, 4>{}));
  EXPECT_EQ(p.AmmoAll, (std::array<int32_t, 4>{}));
  EXPECT_TRUE(p.Levels.empty());
}
}  // namespace

TEST_F(PlayersTest, ResetGivesTenEmptySlots) {
  for (int n = 1; n <= MaxPlayers; ++n) ExpectEmptySlot(n);
  EXPECT_EQ(HighestLevelPassed, 0);
  EXPECT_EQ(CurrentPlayer, 1);
}

TEST_F(PlayersTest, NewPlayerAndTheTwoNames) {
  struct Case {
    const char* name;
    int32_t money;
    int32_t highest;
  } cases[] = {{"Ann", 0, 0},
               {"BROMDEV", 10000000, 0},
               {"bromdev", 0, 0},
               {"gravimose", 0, 0},
               {"GRAVIMOSE", 0, 100}};
  for (const Case& c : cases) {
    // Cleared for each case so that one name's effect cannot leak into the next. The last case
    // leaves 100 behind, which the check after the loop relies on, so it has to stay last.
    HighestLevelPassed = 0;
    Players[4] = tplayer{};
    Players[4].Name = c.name;
    // A leftover level and gun show that NewPlayer wipes the slot's progress while keeping the
    // name.
    Players[4].Levels = {"x"};
    Players[4].Own[2] = true;
    NewPlayer(4);
    const tplayer& p = Players[4];
    EXPECT_EQ(p.Name, c.name);
    EXPECT_EQ(p.Money, c.money) << c.name;
    EXPECT_EQ(HighestLevelPassed, c.highest) << c.name;
    EXPECT_EQ(p.Lives, 7);
    EXPECT_EQ(p.Energy, 100);
    EXPECT_EQ(p.Jump, 100);
    EXPECT_EQ(p.Id, "20240506070809010");
    EXPECT_TRUE(p.Levels.empty());
    EXPECT_EQ(p.Own, (std::array<bool, 4>{true, false, false, false}));
  }
  // A later player does not lower it.
  Players[5].Name = "Bob";
  NewPlayer(5);
  EXPECT_EQ(HighestLevelPassed, 100);
}

TEST_F(PlayersTest, SaveAndLoadGiveBackEveryField) {
  Players[2].Name = "GRAVIMOSE";
  NewPlayer(2);
  tplayer& p = Players[3];
  p.Name = "Ann Lee";
  NewPlayer(3);
  p.Score = -5;
  p.Lives = 2;
  p.Energy = 61;
  // Has to be a gun marked as owned below, since loading replaces an unowned gun in hand with 0.
  p.Gun = 2;
  p.Own = {true, true, true, false};
  p.AmmoCurrent = {0, 7, 25, 0};
  p.AmmoAll = {0, 70, 250, 30};
  p.Money = 2147483647;
  p.Jump = 33;
  p.Levels = {"12345678901234567890123", "00000000000000000000001"};
  Players[9].Lives = 0;  // game over, kept as it is
  Players[9].Money = 44;
  const auto saved = Players;
  SavePlayers();
  std::string text = FileText();
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // file's opening text.
  EXPECT_EQ(text.rfind("<Players><HighestLevelPassed>100</HighestLevelPassed><Player>", 0), 0u);
  EXPECT_NE(text.find("<Levels></Levels>"), std::string::npos);
  ResetPlayers();
  HighestLevelPassed = 0;
  LoadPlayers();
  EXPECT_EQ(HighestLevelPassed, 100);
  for (int n = 1; n <= MaxPlayers; ++n) {
    const tplayer &a = saved[n], &b = Players[n];
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Id, b.Id);
    EXPECT_EQ(a.Score, b.Score);
    EXPECT_EQ(a.Lives, b.Lives);
    EXPECT_EQ(a.Energy, b.Energy);
    EXPECT_EQ(a.Gun, b.Gun);
    EXPECT_EQ(a.Own, b.Own);
    EXPECT_EQ(a.AmmoCurrent, b.AmmoCurrent);
    EXPECT_EQ(a.AmmoAll, b.AmmoAll);
    EXPECT_EQ(a.Levels, b.Levels);
    EXPECT_EQ(a.Money, b.Money);
    EXPECT_EQ(a.Jump, b.Jump);
  }
  ParseBuffer = text;
  // Parse reads the global ParseBuffer and returns a node above the document element, which is why
  // Players is looked up as its child. The caller frees the whole tree.
  tnode* root = Parse();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->FindChild("Players", 0)->CountChildren("Player"), 10);
  tnode::FreeTree(root);
}

TEST_F(PlayersTest, MissingOrUnparseableFileKeepsEmptySlots) {
  LoadPlayers();
  for (int n = 1; n <= MaxPlayers; ++n) ExpectEmptySlot(n);
  WriteFile("<Players><HighestLevelPassed>5</HighestLevelPassed>");  // unclosed
  LoadPlayers();
  // The 5 stood before the missing end tag, yet it is not taken: a text that fails to parse yields
  // no values at all.
  EXPECT_EQ(HighestLevelPassed, 0);
  for (int n = 1; n <= MaxPlayers; ++n) ExpectEmptySlot(n);
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // These bytes are written without scrambling.
  WriteBytes(Temp / kFile, std::string("\xff\x00\x01<<<>>>", 9));
  LoadPlayers();
  ExpectEmptySlot(1);
}

TEST_F(PlayersTest, ReadingStopsAtFirstFaultKeepingWhatWasRead) {
  // Slot 1 whole, slot 2 stops at its Score, nothing after.
  std::string second = PlayerXml("Bea");
  // The letter makes the number unreadable. Name and Id come earlier in the element and are kept,
  // while Score and Lives stay at the empty slot's 0 although the file says 3 lives.
  second.replace(second.find("<Score>5"), 8, "<Score>x5");
  WriteFile("<Players><HighestLevelPassed>7</HighestLevelPassed>" + PlayerXml("Ann") + second +
            PlayerXml("Cid") + "</Players>");
  LoadPlayers();
  EXPECT_EQ(HighestLevelPassed, 7);
  EXPECT_EQ(Players[1].Name, "Ann");
  EXPECT_EQ(Players[1].AmmoAll[3], 6);
  EXPECT_EQ(Players[2].Name, "Bea");
  EXPECT_EQ(Players[2].Id, "20240101000000000");
  EXPECT_EQ(Players[2].Score, 0);
  EXPECT_EQ(Players[2].Lives, 0);
  ExpectEmptySlot(3);
}

TEST_F(PlayersTest, SurvivesDamagedFiles) {
  const std::string head = "<Players><HighestLevelPassed>1</HighestLevelPassed>";
  std::string noGuns = PlayerXml("Dee");
  noGuns.erase(noGuns.find("<Guns>"), noGuns.find("<Levels>") - noGuns.find("<Guns>"));
  std::string oneGun = PlayerXml("Eve");
  // Adding 6 skips the first gun's own end tag, so the cut runs from the second gun up to the end
  // of the list and leaves one whole gun.
  oneGun.erase(oneGun.find("</Gun><Gun>") + 6,
               oneGun.find("</Guns>") - oneGun.find("</Gun><Gun>") - 6);
  const std::string docs[] = {
      "",
      "<Players></Players>",
      "<Other></Other>",
      head + "</Players>",
      head + PlayerXml("A") + "</Players>",
      head + noGuns + "</Players>",
      head + oneGun + "</Players>",
      head + "<Player></Player></Players>",
      "<Players><HighestLevelPassed></HighestLevelPassed></Players>",
      "<Players><HighestLevelPassed>1e9</HighestLevelPassed></Players>",
  };
  for (const std::string& doc : docs) {
    ResetPlayers();
    WriteFile(doc);
    LoadPlayers();
    // No document here holds more than one player, so slots 2 to 10 must come out empty whatever
    // happens to slot 1.
    for (int n = 2; n <= MaxPlayers; ++n) ExpectEmptySlot(n);
    for (int n = 1; n <= MaxPlayers; ++n)
      EXPECT_TRUE(Players[n].Gun == 0 || Players[n].Own[size_t(Players[n].Gun)]) << doc;
  }
}

// A gun in hand outside 0 to 3, or one not owned, becomes gun 0. In the file its number comes
// before the list of owned guns, so it can be judged only once that list is read. 4294967298 is
// 2^32 + 2, which is cut to 2, an owned gun.
TEST_F(PlayersTest, GunInHandMustBeOwned) {
  struct Case {
    const char* gun;
    const char* own1;
    int32_t expect;
  } cases[] = {{"1", "1", 1}, {"1", "0", 0},  {"2", "0", 2},          {"3", "0", 0},
               {"4", "1", 0}, {"-1", "1", 0}, {"4294967298", "0", 2}, {"0", "2", 0}};
  for (const Case& c : cases) {
    ResetPlayers();
    std::string doc = "<Players><HighestLevelPassed>0</HighestLevelPassed>";
    // All ten slots get the same gun and only the last is checked: reaching it proves that a
    // refused gun is corrected without stopping the reading as a fault would.
    for (int n = 1; n <= MaxPlayers; ++n) doc += PlayerXml("P", c.gun, c.own1);
    WriteFile(doc + "</Players>");
    LoadPlayers();
    EXPECT_EQ(Players[10].Gun, c.expect) << c.gun << " own1=" << c.own1;
    EXPECT_EQ(Players[10].Own[1], std::string(c.own1) == "1");  // 2 reads as not owned
  }
}

// Values wrap instead of failing: 4294967301 is 2^32 + 5 and reads as 5, 2^32 reads as 0, and
// -2147483649, one below the smallest 32-bit number, comes round to the largest, 2147483647.
TEST_F(PlayersTest, NumbersKeepLow32Bits) {
  std::string p = PlayerXml("Big");
  p.replace(p.find("<Score>5"), 8, "<Score>4294967301");
  p.replace(p.find("<Money>12"), 9, "<Money>-2147483649");
  WriteFile("<Players><HighestLevelPassed>4294967296</HighestLevelPassed>" + p + "</Players>");
  LoadPlayers();
  EXPECT_EQ(HighestLevelPassed, 0);
  EXPECT_EQ(Players[1].Score, 5);
  EXPECT_EQ(Players[1].Money, 2147483647);
}

TEST_F(PlayersTest, ExtraPlayersAndHugeLevelListsAreFine) {
  std::string levels;
  // Foreign elements between the names must be skipped, so 20000 levels are expected and not
  // 40000. The two players beyond the tenth have no slot and are ignored.
  for (int i = 0; i < 20000; ++i)
    levels += "<Name>" + std::to_string(i) + "</Name><Other>x</Other>";
  std::string doc = "<Players><HighestLevelPassed>0</HighestLevelPassed>";
  for (int n = 1; n <= 12; ++n)
    doc += PlayerXml("P" + std::to_string(n), "0", "0", n == 1 ? levels : "");
  WriteFile(doc + "</Players>");
  LoadPlayers();
  EXPECT_EQ(Players[1].Levels.size(), 20000u);
  EXPECT_EQ(Players[1].Levels[19999], "19999");
  EXPECT_EQ(Players[10].Name, "P10");
}

// The two kinds of text are treated differently. A name loses just the offending characters, so
// "A<n>n" and a line break become "An>n"; a level with such a character is dropped whole, as a
// shortened one would be a different name.
TEST_F(PlayersTest, WriterNeverWritesTagCharactersOrLineBreaks) {
  tplayer& p = Players[1];
  p.Name = "Ann";
  NewPlayer(1);
  p.Name = "A<n>n\r\n";
  p.Levels = {"11111111111111111111111", "bad<Id>", "bad\r", "bad\n", "bad\xd0",
              "22222222222222222222222"};
  SavePlayers();
  std::string bytes = ReadBytes(Temp / kFile);
  EXPECT_EQ(bytes.find_first_of("\r\n"), bytes.size() - 2);  // one line, one break
  ResetPlayers();
  LoadPlayers();
  EXPECT_EQ(Players[1].Name, "An>n");
  EXPECT_EQ(Players[1].Levels,
            (std::vector<std::string>{"11111111111111111111111", "22222222222222222222222"}));
  // Lives come after the name in the file, so a right value here shows that the odd name did not
  // upset the elements behind it.
  EXPECT_EQ(Players[1].Lives, 7);
  EXPECT_EQ(Players[2].Name, "PLAYER 2");
}

TEST_F(PlayersTest, AGreaterThanSignIsKeptByTheWriter) {
  // The text of an element runs to the next "<", so ">" reads back as written.
  tplayer& p = Players[1];
  p.Name = "Ann";
  NewPlayer(1);
  p.Name = "A>B";
  p.Levels = {">", "my>level", "a>>b>"};
  SavePlayers();
  ResetPlayers();
  LoadPlayers();
  EXPECT_EQ(Players[1].Name, "A>B");
  EXPECT_EQ(Players[1].Levels, (std::vector<std::string>{">", "my>level", "a>>b>"}));
  EXPECT_EQ(Players[1].Lives, 7);
}

namespace {
// A complete, undamaged player file's text: slot n named "P" + n.
std::string WholeFile() {
  std::string doc = "<Players><HighestLevelPassed>3</HighestLevelPassed>";
  for (int n = 1; n <= MaxPlayers; ++n) doc += PlayerXml("P" + std::to_string(n));
  return doc + "</Players>";
}
}  // namespace

TEST_F(PlayersTest, AFileTooLargeToReadIsReadAsDamaged) {
  std::string line = WholeFile();
  Scramble(line);
  line += "\r\n";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool read;
  } cases[] = {
      {"sparse, 64 GB",
       [](const std::string& f) {
         WriteBytes(f, "");
         // The cast comes before the shift because 64 shifted by 30 does not fit in a 32-bit int.
         std::filesystem::resize_file(f, uint64_t(64) << 30);
       },
       false},
      {"a whole document, then padding up to the cap",
       [&](const std::string& f) {
         // The size includes the line break, so the file is exactly PlayerFileCap bytes long. The
         // padding lies behind the break, outside the one line that holds the document.
         WriteBytes(f, line + std::string(PlayerFileCap - line.size(), 'x'));
       },
       true},
      {"the same, one byte over the cap",
       [&](const std::string& f) {
         WriteBytes(f, line + std::string(PlayerFileCap - line.size() + 1, 'x'));
       },
       false},
      {"nesting past the parser's depth limit",
       [](const std::string& f) {
         std::string doc;
         for (int i = 0; i < 100000; ++i) doc += "<Players>";
         // Scrambled like a real file, so that the text reaches the parser and it is the nesting
         // that gets refused.
         Scramble(doc);
         WriteBytes(f, doc + "\r\n");
       },
       false},
  };
  for (const Case& c : cases) {
    ResetPlayers();
    HighestLevelPassed = 0;
    c.make(Temp / kFile);
    testing::internal::CaptureStderr();
    LoadPlayers();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;  // silently
    EXPECT_EQ(Players[10].Name, c.read ? "P10" : "PLAYER 10") << c.what;
    EXPECT_EQ(HighestLevelPassed, c.read ? 3 : 0) << c.what;
    if (!c.read)
      for (int n = 1; n <= MaxPlayers; ++n) ExpectEmptySlot(n);
  }
}

TEST_F(PlayersTest, ADamagedFileIsSetAsideBeforeTheFirstSaveOverIt) {
  // Slot 1 whole, slot 2 cut at its Score, slot 3 never reached.
  std::string second = PlayerXml("Bea");
  second.replace(second.find("<Score>5"), 8, "<Score>x5");
  struct Case {
    const char* what;
    std::string doc;
    bool damaged;
  } cases[] = {
      {"a bad number in slot 2",
       "<Players><HighestLevelPassed>7</HighestLevelPassed>" + PlayerXml("Ann") + second +
           PlayerXml("Cid") + "</Players>",
       true},
      {"not a document", "<Players><HighestLevelPassed>7</HighestLevelPassed>", true},
      {"only one player",
       "<Players><HighestLevelPassed>7</HighestLevelPassed>" + PlayerXml("Ann") + "</Players>",
       true},
      {"a whole file", WholeFile(), false},
      {"a whole file with an eleventh player",
       WholeFile().insert(WholeFile().size() - 10, PlayerXml("Extra")), false},
  };
  // Fewer than ten players counts as damage, but an eleventh does not. That extra one is inserted
  // 10 characters from the end, the length of the closing Players tag.
  for (const Case& c : cases) {
    std::filesystem::remove(Temp / "players.dat.damaged");
    // Planted so that both outcomes can be seen: a damaged file must replace this copy, and a
    // whole one must leave it alone.
    WriteBytes(Temp / "players.dat.damaged", "an older damaged file");
    ResetPlayers();
    WriteFile(c.doc);
    const std::string before = ReadBytes(Temp / kFile);
    LoadPlayers();
    testing::internal::CaptureStderr();
    SavePlayers();
    std::string said = testing::internal::GetCapturedStderr();
    if (c.damaged) {
      EXPECT_EQ(ReadBytes(Temp / "players.dat.damaged"), before) << c.what;
      // Loading says nothing; the save that sets the file aside reports it in a single line naming
      // the file.
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
      EXPECT_NE(said.find("players.dat"), std::string::npos) << said;
    } else {
      EXPECT_EQ(ReadBytes(Temp / "players.dat.damaged"), "an older damaged file") << c.what;
      EXPECT_EQ(said, "") << c.what;
    }
    // The new file is whole, and a second save does not set it aside again.
    const std::string saved = ReadBytes(Temp / kFile);
    // Loading the file just written and saving it again must give the same bytes with no message,
    // which shows that the first save left nothing damaged.
    ResetPlayers();
    LoadPlayers();
    testing::internal::CaptureStderr();
    SavePlayers();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_EQ(ReadBytes(Temp / kFile), saved) << c.what;
    if (c.damaged) {
      EXPECT_EQ(ReadBytes(Temp / "players.dat.damaged"), before) << c.what;
    }
  }
  // The first case left the slots as the reading has them: slot 1 whole, slot 2 its name and Id.
  ResetPlayers();
  WriteFile(cases[0].doc);
  LoadPlayers();
  EXPECT_EQ(Players[1].Name, "Ann");
  EXPECT_EQ(Players[1].AmmoAll[3], 6);
  EXPECT_EQ(Players[2].Name, "Bea");
  EXPECT_EQ(Players[2].Score, 0);
  ExpectEmptySlot(3);
  // This save reports the damaged file as well; the capture keeps that expected line out of the
  // test output.
  testing::internal::CaptureStderr();
  SavePlayers();
  (void)testing::internal::GetCapturedStderr();
  ResetPlayers();
  LoadPlayers();
  // The half-read slot is saved as it stood in memory, so its name survives. The third player was
  // never read, so the new file has an empty slot there and only the copy set aside still holds
  // that player.
  EXPECT_EQ(Players[2].Name, "Bea");
  EXPECT_EQ(Players[3].Name, "PLAYER 3");
}

TEST_F(PlayersTest, FailedSaveKeepsOldFileAndSlots) {
  Players[1].Name = "Ann";
  NewPlayer(1);
  SavePlayers();
  std::string before = ReadBytes(Temp / kFile);
  // The folder does not exist, so the file cannot be written and SavePlayers throws. The score
  // changed in memory must survive that, and the file saved earlier is read straight from the
  // temporary folder to compare its bytes.
  StorageFolder = Temp.Path + "\\missing\\";
  Players[1].Score = 99;
  EXPECT_THROW(SavePlayers(), EInOutError);
  EXPECT_EQ(Players[1].Score, 99);
  EXPECT_EQ(ReadBytes(Temp / kFile), before);
}
