#include "flow/levels.h"

#include <cstdio>

#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "flow/savetext.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

std::vector<tlvl> LevelList;
int32_t CurrentLevel = 0;
bool LevelFilesOk = true;

namespace {
constexpr size_t MaxIdLength = 64;

const tscore EmptyTime{"NORESULT", "", -1};

std::string HeaderLine(const std::string& path) {
  TTextReader f(path);
  return f.ReadLine();
}
}  // namespace

bool UserLevelAcceptable(const std::string& id, const std::string& title) {
  if (id.empty() || id.size() > MaxIdLength) return false;
  for (unsigned char c : id)
    if (c < '0' || c > '9') return false;
  for (unsigned char c : title)
    if (c < 32 || c == 127 || c == '<' || c == '>' || c == '\\' || c == '/') return false;
  return title.find("..") == std::string::npos;
}

void LoadTimes(tlvl& level) {
  for (int k = 1; k <= LevelTimeRows + 1; ++k) level.Times[size_t(k)] = EmptyTime;
  if (!FileExists(level.TimesFile)) return;
  tnode* root = nullptr;
  try {
    root = LoadScrambled(level.TimesFile);
    if (root) {
      const tnode* rows = NeedChild(root, "Level");
      for (int k = 1; k <= LevelTimeRows; ++k) {
        const tnode* p = NeedChild(rows, "Player", k - 1);
        level.Times[size_t(k)].Name = NeedChild(p, "Name")->Text;
        level.Times[size_t(k)].Value = NeedChild(p, "Time")->AsInt64();
      }
    }
  } catch (const EMissingElement&) {
  } catch (const EConvertError&) {
  } catch (const EInOutError&) {
  }
  tnode::FreeTree(root);
}

bool AddLevel(const std::string& path, const std::string& timesFolder) {
  const size_t i = LevelList.size();
  const bool builtIn = i < size_t(OfficialLevelCount);
  tlvl level;
  level.Path = path;
  std::string line;
  if (builtIn) {
    // An unreadable built-in level is left to the caller: the game cannot run without it.
    line = HeaderLine(path);
  } else {
    try {
      line = HeaderLine(path);
    } catch (const EInOutError&) {
      return false;
    }
  }
  level.Title = Between(line, "<Na>", "</");
  level.Id = Between(line, "<Id>", "</");
  if (builtIn) {
    if (level.Id != OfficialLevelIds[i]) LevelFilesOk = false;
  } else if (!UserLevelAcceptable(level.Id, level.Title)) {
    // User levels come from outside: their Id names a file and enters the player file.
    return false;
  }
  level.TimesFile = timesFolder + level.Id + ".tim";
  LoadTimes(level);
  LevelList.push_back(std::move(level));
  return true;
}

void ListLevels() {
  const std::string builtInTimes = StorageFolder + "lvl\\";
  for (int n = 1; n <= OfficialLevelCount; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "lvl\\%02d.dat", n);
    AddLevel(name, builtInTimes);
  }
  const std::string userFolder = StorageFolder + "customlvl\\";
  for (const std::string& file : FindDatFiles(userFolder)) AddLevel(userFolder + file, userFolder);
}

std::string TimesDocument(const tlvl& level) {
  std::string s = "<Level>";
  for (int k = 1; k <= LevelTimeRows; ++k) {
    const tscore& row = level.Times[size_t(k)];
    s += "<Player>";
    SaveTag(s, "Name", SaveText(row.Name));
    SaveTag(s, "Time", std::to_string(row.Value));
    s += "</Player>";
  }
  s += "</Level>";
  return s;
}

void SaveTimes(const std::string& folder) {
  if (!ForceDirectories(folder)) return;
  for (const tlvl& level : LevelList) SaveScrambled(level.TimesFile, TimesDocument(level));
}
