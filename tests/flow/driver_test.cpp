// The driver's loading texts and its quit path: every saved file is written, also when one of
// them cannot be, and the engine objects go.
#include "flow/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "engine/storagepath.h"
#include "flow/highscores.h"
#include "flow/levels.h"
#include "platform/win32/application.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "tempfolder.h"
#include "world/players.h"
#include "world/unit1.h"

// A step's percentage is step * 100 / 12 rounded down, not to the nearest: step 2 is 16.67 and
// reads 16%, step 11 is 91.67 and reads 91%.
TEST(Driver, LoadingStepsReadTheirPercentages) {
  const char* expected[13] = {"",
                              "Loading 8%",
                              "Loading 16%",
                              "Loading 25%",
                              "Loading 33%",
                              "Loading 41%",
                              "Loading 50%",
                              "Loading 58%",
                              "Loading 66%",
                              "Loading 75%",
                              "Loading 83%",
                              "Loading 91%",
                              "Loading 100%"};
  // Entry 0 only lets the step serve as the index. The table ends at step 12, so a larger
  // LoadingStepCount needs more entries here, or the loop reads past the end.
  for (int32_t step = 1; step <= LoadingStepCount; ++step)
    EXPECT_EQ(LoadingText(step), expected[step]) << step;
}

// Sets up the globals that a quit saves from, with one user level in the list and a temporary
// folder as storage. Each test then calls QuitGame and looks at the files in that folder.
class QuitPath : public ::testing::Test {
 protected:
  void SetUp() override {
    OldStorage = StorageFolder;
    // The backslash belongs to the value, since file names are appended to it directly.
    StorageFolder = Storage.Path + "\\";
    // Form1 points into the fixture, so TearDown has to clear it before Form is destroyed.
    Form1 = &Form;
    ResetPlayers();
    ResetHighScores();
    LevelList.clear();
    tlvl user;
    user.Id = "123456";
    user.TimesFile = StorageFolder + "customlvl\\123456.tim";
    // Rows count from 1 and entry 0 is skipped. NORESULT with -1 is an empty row.
    for (int r = 1; r <= 6; ++r) user.Times[size_t(r)] = {"NORESULT", "", -1};
    LevelList.push_back(user);
    std::filesystem::create_directories(Storage / "customlvl");
    // Values that the first test can find again in setup.xml.
    DialogDisplay = {"Adapter text", 75, 1};
    // The flag is global and QuitGame sets it. Without the reset, a quit in an earlier test would
    // satisfy the Terminated checks.
    Application.ResetTerminated();
  }
  void TearDown() override {
    StorageFolder = OldStorage;
    LevelList.clear();
    Form1 = nullptr;
    Application.ResetTerminated();
  }
  TempFolder Storage;
  std::string OldStorage;
  TForm1 Form;
};

TEST_F(QuitPath, WritesEverySavedFileAndEnds) {
  QuitGame();
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "highscore.dat"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "players.dat"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "customlvl/123456.tim"));
  // setup.xml is searched as read, with no unscrambling as for the high-score file.
  const std::string setup = ReadBytes(Storage / "setup.xml");
  EXPECT_NE(setup.find("Adapter text"), std::string::npos);
  EXPECT_NE(setup.find("<Depth>75</Depth>"), std::string::npos);
  EXPECT_TRUE(Application.Terminated());
}

// The line of the box that names path (as the game writes it or in its host form), with the
// reason after it; empty when none does.
std::string ReasonFor(const std::string& box, const std::string& path) {
  // Searches line by line for the path followed by a colon and a space, and returns the rest of
  // that line. With the path "a\setup.xml", the line "a\setup.xml: denied" gives "denied". A path
  // without a reason also gives "", so comparing with "" checks both at once.
  std::istringstream lines(box);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& named : {path, HostPath(path)}) {
      const size_t at = line.find(named + ": ");
      if (at != std::string::npos) return line.substr(at + named.size() + 2);
    }
  }
  return {};
}

TEST_F(QuitPath, OneFileThatCannotBeWrittenLosesNoOther) {
  std::vector<MessageBoxRecord> boxes;
  // The hook holds a reference to the local boxes, so it must be taken out before the test
  // returns.
  SetMessageBoxHook([&boxes](const MessageBoxRecord& r) { boxes.push_back(r); });
  // A folder where the high-score file belongs: it cannot be replaced.
  std::filesystem::create_directories(Storage / "highscore.dat/in-the-way");
  EXPECT_NO_THROW(QuitGame());
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "players.dat"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "customlvl/123456.tim"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "setup.xml"));
  EXPECT_TRUE(Application.Terminated());
  // ASSERT, not EXPECT: boxes[0] below must exist.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(ReasonFor(boxes[0].text, StorageFolder + "highscore.dat"), "");
}

TEST_F(QuitPath, EveryFileIsTriedAndOneBoxNamesEachThatFailedAndWhy) {
  // A copy, because the insert below moves the list's elements.
  tlvl second = LevelList[0];
  second.Id = "654321";
  second.TimesFile = StorageFolder + "customlvl\\654321.tim";
  // The level whose file will fail goes first, so the other one shows that saving goes on after a
  // failure.
  LevelList.insert(LevelList.begin(), second);
  std::vector<MessageBoxRecord> boxes;
  SetMessageBoxHook([&boxes](const MessageBoxRecord& r) { boxes.push_back(r); });
  // A folder with something in it takes each file's name, which blocks the write.
  for (const char* inTheWay : {"players.dat", "customlvl/654321.tim", "setup.xml"})
    std::filesystem::create_directories(Storage / (std::string(inTheWay) + "/in-the-way"));
  EXPECT_NO_THROW(QuitGame());
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "highscore.dat"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "customlvl/123456.tim"))
      << "the fastest-times file after the one that failed";
  EXPECT_TRUE(Application.Terminated());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  // type is a set of flags, so the icon is tested as a bit.
  EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
  for (const std::string name : {"players.dat", "customlvl\\654321.tim", "setup.xml"})
    EXPECT_NE(ReasonFor(boxes[0].text, StorageFolder + name), "") << name << " in\n"
                                                                  << boxes[0].text;
  // Files that were written must not appear in the box.
  EXPECT_EQ(ReasonFor(boxes[0].text, StorageFolder + "highscore.dat"), "");
  EXPECT_EQ(ReasonFor(boxes[0].text, StorageFolder + "customlvl\\123456.tim"), "");
}
