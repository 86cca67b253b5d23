// The driver's loading texts and its quit path: every saved file is written, also when one of
// them cannot be, and the engine objects go.
#include "flow/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The table has an empty entry 0 so that a step number indexes it directly. The text holds step *
// 100 / 12 cut down to a whole number: step 5 gives 41.67 and reads 41%, step 11 gives 91.67 and
// reads 91%. LoadingStepCount may not go past 12, or the loop would read beyond the array.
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
  for (int32_t step = 1; step <= LoadingStepCount; ++step)
    EXPECT_EQ(LoadingText(step), expected[step]) << step;
}

// The quit works on global state, so the fixture points those globals at a temporary folder, a
// form and a list of one level. Storage and Form are members and outlive TearDown, so Form1 is
// null before the form it points to is destroyed.
class QuitPath : public ::testing::Test {
 protected:
  void SetUp() override {
    OldStorage = StorageFolder;
    // File names are appended straight to StorageFolder, so it has to end in a backslash.
    StorageFolder = Storage.Path + "\\";
    Form1 = &Form;
    ResetPlayers();
    ResetHighScores();
    LevelList.clear();
    tlvl user;
    user.Id = "123456";
    user.TimesFile = StorageFolder + "customlvl\\123456.tim";
    // Rows count from 1; NORESULT with the time -1 is an empty row.
    for (int r = 1; r <= 6; ++r) user.Times[size_t(r)] = {"NORESULT", "", -1};
    LevelList.push_back(user);
    std::filesystem::create_directories(Storage / "customlvl");
    // The first quit test looks for this text and for 75 in setup.xml, which shows that the quit
    // saves the settings as they stand in memory.
    DialogDisplay = {"Adapter text", 75, 1};
    // Application outlives a test: a flag left set by an earlier quit would let the Terminated
    // checks pass without this one.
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
  // setup.xml is stored as plain text, unlike the scrambled high-score and times files, so its
  // elements can be searched for directly.
  const std::string setup = ReadBytes(Storage / "setup.xml");
  EXPECT_NE(setup.find("Adapter text"), std::string::npos);
  EXPECT_NE(setup.find("<Depth>75</Depth>"), std::string::npos);
  EXPECT_TRUE(Application.Terminated());
}

// The line of the box that names path by its host form, as the user would type it, with the
// reason after it; empty when none does.
std::string ReasonFor(const std::string& box, const std::string& path) {
  // The match may start anywhere in a line, and the 2 skips the colon and the blank: a line that
  // ends in "players.dat: no access" gives "no access". A path with nothing after it also gives an
  // empty result, so a non-empty one proves both the name and a reason.
  std::istringstream lines(box);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(HostPath(path) + ": ");
    if (at != std::string::npos) return line.substr(at + HostPath(path).size() + 2);
  }
  return {};
}

TEST_F(QuitPath, OneFileThatCannotBeWrittenLosesNoOther) {
  std::vector<MessageBoxRecord> boxes;
  // The hook holds boxes by reference, so it is taken off again before boxes goes out of scope.
  SetMessageBoxHook([&boxes](const MessageBoxRecord& r) { boxes.push_back(r); });
  // A folder where the high-score file belongs: it cannot be replaced.
  std::filesystem::create_directories(Storage / "highscore.dat/in-the-way");
  EXPECT_NO_THROW(QuitGame());
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "players.dat"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "customlvl/123456.tim"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "setup.xml"));
  EXPECT_TRUE(Application.Terminated());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(ReasonFor(boxes[0].text, StorageFolder + "highscore.dat"), "");
}

TEST_F(QuitPath, EveryFileIsTriedAndOneBoxNamesEachThatFailedAndWhy) {
  tlvl second = LevelList[0];
  second.Id = "654321";
  second.TimesFile = StorageFolder + "customlvl\\654321.tim";
  // Put in front, the blocked level is saved before 123456, so the check on 123456.tim shows that
  // the saving goes on after a failure.
  LevelList.insert(LevelList.begin(), second);
  std::vector<MessageBoxRecord> boxes;
  SetMessageBoxHook([&boxes](const MessageBoxRecord& r) { boxes.push_back(r); });
  // The inner folder keeps the blocking folder from being empty, so a plain remove cannot clear it
  // away.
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
  EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
  for (const std::string name : {"players.dat", "customlvl\\654321.tim", "setup.xml"})
    EXPECT_NE(ReasonFor(boxes[0].text, StorageFolder + name), "") << name << " in\n"
                                                                  << boxes[0].text;
  EXPECT_EQ(ReasonFor(boxes[0].text, StorageFolder + "highscore.dat"), "");
  EXPECT_EQ(ReasonFor(boxes[0].text, StorageFolder + "customlvl\\123456.tim"), "");
  EXPECT_EQ(boxes[0].text.find('\\'), std::string::npos) << "a path in the game's own form";
}

// The n-th file the quit writes throws something that is no std::exception: that save alone
// fails and is named, every other file is written, and the quit ends as it should.
TEST_F(QuitPath, ASaveThatThrowsAnythingStopsOnlyThatSave) {
  // throwAt counts writes from 1 in the order of the files array below, so 3 hits the times file
  // and 4 hits setup.xml.
  struct Case {
    int throwAt;
    std::string file;
  } cases[] = {{1, "highscore.dat"}, {3, "customlvl\\123456.tim"}, {4, "setup.xml"}};
  const std::string files[] = {"highscore.dat", "players.dat", "customlvl\\123456.tim",
                               "setup.xml"};
  for (const Case& c : cases) {
    // Without the removal, the times file saved in the first round would be present and unchanged
    // in the second and so be skipped, and write 3 would be setup.xml. It also makes the
    // FileExists checks below speak for this quit alone.
    for (const std::string& f : files) std::filesystem::remove(HostPath(StorageFolder + f));
    Application.ResetTerminated();
    std::vector<MessageBoxRecord> boxes;
    SetMessageBoxHook([&boxes](const MessageBoxRecord& r) { boxes.push_back(r); });
    int writes = 0;
    // An int passes by a handler for std::exception, so the quit has to catch anything at all
    // around a save.
    SetAtomicWriteHook([&] {
      if (++writes == c.throwAt) throw 42;
    });
    EXPECT_NO_THROW(QuitGame()) << c.file;
    SetAtomicWriteHook({});
    SetMessageBoxHook(nullptr);
    EXPECT_TRUE(Application.Terminated()) << c.file;
    for (const std::string& f : files)
      EXPECT_EQ(FileExists(StorageFolder + f), f != c.file) << f << " with " << c.file;
    ASSERT_EQ(boxes.size(), 1u) << c.file;
    EXPECT_NE(ReasonFor(boxes[0].text, StorageFolder + c.file), "") << boxes[0].text;
    EXPECT_EQ(std::count(boxes[0].text.begin(), boxes[0].text.end(), '\n'), 1) << boxes[0].text;
  }
}

// A damaged file that cannot be set aside (a folder holds its .damaged name) is not written
// over: it stays as it was, the quit names it, and the next quit tries again.
TEST_F(QuitPath, ADamagedFileThatCannotBeSetAsideIsKeptAndNamed) {
  const std::string damaged[] = {"players.dat", "highscore.dat", "customlvl/123456.tim"};
  for (const std::string& f : damaged) {
    WriteBytes(Storage / f, "damaged " + f);
    std::filesystem::create_directories(Storage / (f + ".damaged/older"));
  }
  // The loads come first because they find the damage; the saves at the quit act on what they
  // found.
  LoadPlayers();
  LoadHighScores();
  LoadTimes(LevelList[0]);
  std::vector<MessageBoxRecord> boxes;
  SetMessageBoxHook([&boxes](const MessageBoxRecord& r) { boxes.push_back(r); });
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(QuitGame());
  (void)testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes.size(), 1u);
  for (const std::string& f : damaged) {
    EXPECT_EQ(ReadBytes(Storage / f), "damaged " + f);
    EXPECT_TRUE(std::filesystem::is_directory(Storage / (f + ".damaged/older"))) << f;
    EXPECT_NE(ReasonFor(boxes[0].text, Storage / f), "") << f << " in\n" << boxes[0].text;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "setup.xml"));
  EXPECT_TRUE(Application.Terminated());
  // Once the way is clear, the next quit keeps each aside and saves.
  for (const std::string& f : damaged) std::filesystem::remove_all(Storage / (f + ".damaged"));
  boxes.clear();
  testing::internal::CaptureStderr();
  // Nothing was loaded in between, so the damage mark has to survive a quit that could not set the
  // file aside.
  QuitGame();
  (void)testing::internal::GetCapturedStderr();
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(boxes.empty());
  for (const std::string& f : damaged) {
    EXPECT_EQ(ReadBytes(Storage / (f + ".damaged")), "damaged " + f);
    EXPECT_NE(ReadBytes(Storage / f), "damaged " + f);
  }
}
