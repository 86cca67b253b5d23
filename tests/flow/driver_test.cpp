// The driver's loading texts and its quit path: every saved file is written, also when one of
// them cannot be, and the engine objects go.
#include "flow/driver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/settings.h"
#include "engine/storagepath.h"
#include "flow/highscores.h"
#include "flow/levels.h"
#include "platform/win32/application.h"
#include "platform/win32/errors.h"
#include "tempfolder.h"
#include "world/players.h"
#include "world/unit1.h"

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

class QuitPath : public ::testing::Test {
 protected:
  void SetUp() override {
    OldStorage = StorageFolder;
    StorageFolder = Storage.Path + "\\";
    Form1 = &Form;
    ResetPlayers();
    ResetHighScores();
    LevelList.clear();
    tlvl user;
    user.Id = "123456";
    user.TimesFile = StorageFolder + "customlvl\\123456.tim";
    for (int r = 1; r <= 6; ++r) user.Times[size_t(r)] = {"NORESULT", "", -1};
    LevelList.push_back(user);
    std::filesystem::create_directories(Storage / "customlvl");
    DialogDisplay = {"Adapter text", 75, 1};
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
  const std::string setup = ReadBytes(Storage / "setup.xml");
  EXPECT_NE(setup.find("Adapter text"), std::string::npos);
  EXPECT_NE(setup.find("<Depth>75</Depth>"), std::string::npos);
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(QuitPath, OneFileThatCannotBeWrittenLosesNoOther) {
  // A folder where the high-score file belongs: it cannot be replaced.
  std::filesystem::create_directories(Storage / "highscore.dat/in-the-way");
  EXPECT_THROW(QuitGame(), EInOutError);
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "players.dat"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "customlvl/123456.tim"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Storage / "setup.xml"));
  EXPECT_TRUE(Application.Terminated());
}
