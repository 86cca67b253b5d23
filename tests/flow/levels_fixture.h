#pragma once
// A program folder with 80 built-in level files and a storage folder with customlvl\, for the
// tests of the level list, the booking and the saved files. The working folder is the program
// folder while a test runs, as it is in the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "flow/highscores.h"
#include "flow/levels.h"
#include "tempfolder.h"
#include "world/players.h"

// The plain header line of a level file and a body line that the list never reads.
inline std::string LevelHeader(const std::string& title, const std::string& id) {
  return "<Lv><Hd><Na>" + title + "</Na><Id>" + id + "</Id>\r\nbody\r\n";
}

// The folders and the globals they feed; Enter makes them current, Leave puts things back.
struct tlevelfolders {
  void Enter() {
    OldDir = std::filesystem::current_path();
    for (int n = 1; n <= OfficialLevelCount; ++n)
      WriteBuiltIn(n, std::string(OfficialLevelIds[size_t(n - 1)]));
    std::filesystem::create_directories(Storage / "customlvl");
    std::filesystem::current_path(Program.Path);
    OldStorage = StorageFolder;
    StorageFolder = Storage.Path + "\\";
    LevelList.clear();
    CurrentLevel = 0;
    LevelFilesOk = true;
    ResetPlayers();
    HighestLevelPassed = 0;
    CurrentPlayer = 1;
    NewPlayer(1);
  }
  void Leave() {
    std::filesystem::current_path(OldDir);
    StorageFolder = OldStorage;
    LevelList.clear();
    LevelFilesOk = true;
    CurrentLevel = 0;
  }
  void WriteBuiltIn(int n, const std::string& id, const std::string& title = "Level") {
    char name[16];
    std::snprintf(name, sizeof name, "lvl/%02d.dat", n);
    WriteBytes(Program / name, LevelHeader(title, id));
  }
  void WriteUser(const std::string& file, const std::string& bytes) {
    WriteBytes(Storage / ("customlvl/" + file), bytes);
  }

  TempFolder Program;
  TempFolder Storage;
  std::filesystem::path OldDir;
  std::string OldStorage;
};

class LevelFolders : public ::testing::Test, public tlevelfolders {
 protected:
  void SetUp() override { Enter(); }
  void TearDown() override { Leave(); }
};
