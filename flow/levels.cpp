#include "flow/levels.h"

#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "flow/savetext.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/folderindex.h"
#include "platform/win32/sysutils.h"

std::vector<tlvl> LevelList;
int32_t CurrentLevel = 0;
bool LevelFilesOk = true;

namespace {
constexpr size_t MaxIdLength = 64;

const tscore EmptyTime{"NORESULT", "", -1};

std::string HeaderLine(const std::string& path) { return ReadFirstLine(path, LevelHeaderLineCap); }

// The folders of the times files, each listed once for as long as the listing lasts.
class tfolders {
 public:
  TFolderIndex& Of(const std::string& folder) {
    std::unique_ptr<TFolderIndex>& index = Indexes[folder];
    if (!index) index = std::make_unique<TFolderIndex>(folder);
    return *index;
  }

 private:
  std::map<std::string, std::unique_ptr<TFolderIndex>> Indexes;
};

// What adding user levels needs beside the list: the user levels' Ids in lower case, with the
// index of the entry that holds each, and the times folders.
struct tlisting {
  tlisting() {
    for (size_t i = size_t(OfficialLevelCount); i < LevelList.size(); ++i)
      UserIds.emplace(LowerCase(LevelList[i].Id), i);
  }
  std::unordered_map<std::string, size_t> UserIds;
  tfolders Folders;
};

void Refuse(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "Tarnwick: user level %s left out: %s\n", HostPath(path).c_str(),
               why.c_str());
}

// Fills the rows from the times file at path, or leaves them empty when path is empty (there
// is no such file).
void ReadTimes(tlvl& level, const std::string& path) {
  for (int k = 1; k <= LevelTimeRows + 1; ++k) level.Times[size_t(k)] = EmptyTime;
  level.TimesRead.clear();
  level.TimesDamaged = false;
  if (path.empty()) return;
  tnode* root = nullptr;
  int rows = 0;
  try {
    root = LoadScrambled(path, TimesFileCap);
    if (root) {
      const tnode* list = NeedChild(root, "Level");
      for (int k = 1; k <= LevelTimeRows; ++k) {
        const tnode* p = NeedChild(list, "Player", k - 1);
        level.Times[size_t(k)].Name = NeedChild(p, "Name")->Text;
        level.Times[size_t(k)].Value = NeedChild(p, "Time")->AsInt64();
        rows = k;
      }
    }
  } catch (const EMissingElement&) {
  } catch (const EConvertError&) {
  } catch (const EInOutError&) {
  }
  tnode::FreeTree(root);
  if (rows == LevelTimeRows)
    level.TimesRead = TimesDocument(level);
  else
    level.TimesDamaged = true;
}

bool AddLevelTo(tlisting& listing, const std::string& path, const std::string& timesFolder) {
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
    } catch (const EInOutError& e) {
      Refuse(path, e.what());
      return false;
    }
  }
  level.Title = Between(line, "<Na>", "</");
  level.Id = Between(line, "<Id>", "</");
  std::string key;
  if (builtIn) {
    if (level.Id != OfficialLevelIds[i]) LevelFilesOk = false;
  } else {
    // User levels come from outside: their Id names a file and enters the player file.
    std::string why = UserLevelIdFault(level.Id);
    key = LowerCase(level.Id);
    auto taken = listing.UserIds.find(key);
    if (why.empty() && taken != listing.UserIds.end())
      why = "its Id \"" + level.Id + "\" equals \"" + LevelList[taken->second].Id + "\" of " +
            ExtractFileName(LevelList[taken->second].Path) + " ignoring letter case";
    if (!why.empty()) {
      Refuse(path, why);
      return false;
    }
  }
  level.TimesFile = timesFolder + level.Id + ".tim";
  const std::string name = ExtractFileName(level.TimesFile);
  const TFolderIndex& times = listing.Folders.Of(ExtractFilePath(level.TimesFile));
  std::string found = times.Contains(name) ? times.HostPath(name) : std::string();
  if (!found.empty() && !FileExists(found)) found.clear();
  ReadTimes(level, found);
  LevelList.push_back(std::move(level));
  if (!builtIn) listing.UserIds.emplace(std::move(key), i);
  return true;
}
}  // namespace

std::string UserLevelIdFault(const std::string& id) {
  if (id.empty()) return "its header line has no Id";
  if (id.size() > MaxIdLength) return "its Id is longer than 64 bytes";
  for (unsigned char c : id) {
    if (c < 32 || c > 126) return "its Id holds a byte outside 32..126";
    if (c == '/' || c == '\\') return "its Id holds \"/\" or \"\\\"";
    if (c == '<') return "its Id holds \"<\"";
  }
  if (id.find("..") != std::string::npos) return "its Id holds \"..\"";
  return {};
}

void LoadTimes(tlvl& level) {
  ReadTimes(level, FileExists(level.TimesFile) ? level.TimesFile : std::string());
}

bool AddLevel(const std::string& path, const std::string& timesFolder) {
  tlisting listing;
  return AddLevelTo(listing, path, timesFolder);
}

void ListLevels() {
  tlisting listing;
  const std::string builtInTimes = StorageFolder + "lvl\\";
  for (int n = 1; n <= OfficialLevelCount; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "lvl\\%02d.dat", n);
    AddLevelTo(listing, name, builtInTimes);
  }
  const std::string userFolder = StorageFolder + "customlvl\\";
  for (const std::string& file : FindDatFiles(userFolder))
    AddLevelTo(listing, userFolder + file, userFolder);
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

std::vector<std::string> SaveTimes(const std::string& folder) {
  std::vector<std::string> failures;
  if (!ForceDirectories(folder)) return failures;
  // Listed now, not when the list was built: a file removed meanwhile is written again. The
  // index gives each file's exact host path, so writing it lists no folder.
  tfolders folders;
  for (tlvl& level : LevelList) {
    const std::string name = ExtractFileName(level.TimesFile);
    TFolderIndex& index = folders.Of(ExtractFilePath(level.TimesFile));
    const std::string document = TimesDocument(level);
    if (!level.TimesDamaged && !level.TimesRead.empty() && document == level.TimesRead &&
        index.Contains(name))
      continue;
    const std::string path = index.HostPath(name);
    try {
      // A damaged file that cannot be kept aside is not written over either: its rows may
      // still be read by hand, and the next quit tries again.
      if (level.TimesDamaged && index.Contains(name)) SetAsideDamaged(path);
      level.TimesDamaged = false;
      SaveScrambledToHostPath(path, document);
      index.Add(ExtractFileName(path));
      level.TimesRead = document;
    } catch (...) {
      failures.push_back(SaveFailureText(path));
    }
  }
  return failures;
}
