/*
 * Runs InitStoragePath against an application data folder chosen by the test, then checks the
 * StorageFolder global, the folders on disk and the message boxes shown. The folder source, the
 * box hook and StorageFolder outlive a single test, so the fixture clears them in TearDown.
 */
#include "engine/storagepath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/win32/msgbox.h"
#include "platform/win32/shfolder.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

class StoragePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StorageFolder.clear();
    SetMessageBoxHook([this](const MessageBoxRecord& r) { Boxes.push_back(r); });
  }
  void TearDown() override {
    // The hook holds this fixture's address, so it has to go before Boxes is destroyed.
    SetMessageBoxHook({});
    SetCommonAppDataSource({});
    StorageFolder.clear();
  }
  void AppData(const std::string& folder) {
    // Captured by value, since the source is called after AppData has returned.
    SetCommonAppDataSource([folder] { return folder; });
  }
  std::vector<MessageBoxRecord> Boxes;
  TempFolder Temp;
};

TEST_F(StoragePathTest, BuildsAndCreatesFolder) {
  EXPECT_EQ(GetStoragePath(), "");
  AppData(Temp.Path);
  ASSERT_TRUE(InitStoragePath("Tarnwick"));
  EXPECT_EQ(StorageFolder, Temp.Path + "\\Quillon\\Tarnwick\\");
  EXPECT_EQ(GetStoragePath(), StorageFolder);
  EXPECT_TRUE(fs::is_directory(Temp / "Quillon/Tarnwick"));
  EXPECT_TRUE(Boxes.empty());
  // A second run finds the folder and changes nothing.
  WriteBytes(Temp / "Quillon/Tarnwick/players.dat", "keep");
  ASSERT_TRUE(InitStoragePath("Tarnwick"));
  EXPECT_EQ(ReadBytes(Temp / "Quillon/Tarnwick/players.dat"), "keep");
}

TEST_F(StoragePathTest, TrimsAndKeepsOneBackslash) {
  // Blanks and control bytes go from both ends, whatever their order.
  for (const std::string& padded :
       {" \t" + Temp.Path + "\\\r\n", "\n " + Temp.Path + "\\ ", Temp.Path + " \t \r"}) {
    SCOPED_TRACE(padded);
    AppData(padded);
    ASSERT_TRUE(InitStoragePath("Tarnwick"));
    EXPECT_EQ(StorageFolder, Temp.Path + "\\Quillon\\Tarnwick\\");
  }
  // No trailing backslash here: the separator has to be added, while a path above that already
  // ends in one must not get a second.
  AppData("C:\\ProgramData");
  fs::path before = fs::current_path();
  fs::current_path(Temp.Path);  // the relative "C:" folder lands in the scratch folder
  ASSERT_TRUE(InitStoragePath("Tarnwick"));
  fs::current_path(before);
  EXPECT_EQ(StorageFolder, "C:\\ProgramData\\Quillon\\Tarnwick\\");
}

TEST_F(StoragePathTest, NoAppDataFolder) {
  // Blanks alone trim to an empty name, which counts as having no folder: one error box, and
  // nothing created.
  AppData(" \t");
  EXPECT_FALSE(InitStoragePath("Tarnwick"));
  EXPECT_EQ(StorageFolder, "");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].text, "Error: Unable to get Public Document folder.");
  EXPECT_EQ(Boxes[0].caption, "Error");
  EXPECT_EQ(Boxes[0].type, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(fs::is_empty(Temp.Path));
}

TEST_F(StoragePathTest, FolderCannotBeCreated) {
  // A plain file that already holds the name Quillon keeps the folder from being made;
  // StorageFolder must stay empty although the box shows the full path.
  WriteBytes(Temp / "Quillon", "a file in the way");
  AppData(Temp.Path);
  EXPECT_FALSE(InitStoragePath("Tarnwick"));
  EXPECT_EQ(StorageFolder, "");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].text, "Error: Unable to create application data path " + Temp.Path +
                               "\\Quillon\\Tarnwick\\ in the Public Document Folder.");
}
