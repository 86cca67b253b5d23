#pragma once
// The list of levels (the 80 built-in ones, then the user levels from the storage folder's
// customlvl\), the check that the built-in level files are the official ones, and the
// levels' fastest-times files <Id>.tim.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "flow/highscores.h"

// One entry of the level list.
struct tlvl {
  std::string Path;       // "lvl\NN.dat" (program folder) or StorageFolder + "customlvl\" + name
  std::string Title;      // from the header line: after the first "<Na>" up to the next "</"
  std::string Id;         // from the header line: after the first "<Id>" up to the next "</"
  std::string TimesFile;  // times folder + Id + ".tim"
  // Rows 1..5: the fastest times, smallest first; row 6 receives the row pushed out of row 5
  // and is never stored. Index 0 is unused. An empty row is "NORESULT", empty Id, -1.
  std::array<tscore, 7> Times;
  int32_t State = 0;  // 0 open, 1 passed by the current player, 2 locked (set by level select)
};
constexpr int LevelTimeRows = 5;

// Indices 0..79 are lvl\01.dat..lvl\80.dat, then the user levels in folder-search order.
// Built once per run; it only grows.
extern std::vector<tlvl> LevelList;
// The level under the level selection's cursor and the one PlayTheGame plays.
extern int32_t CurrentLevel;
// True until a built-in level file's Id differs from its entry in OfficialLevelIds.
extern bool LevelFilesOk;

// Appends lvl\01.dat..lvl\80.dat (times in StorageFolder + "lvl\"), then every *.dat of
// StorageFolder + "customlvl\" in sorted order (times beside them), and runs the official
// check. A built-in level file that cannot be read throws EInOutError (entries added so far
// stay). A user level that cannot be read, or whose Id or title could misdirect a file name or
// break a saved file (see UserLevelAcceptable), is left out of the list.
void ListLevels();
// Appends the entry of one level file, reading its header line and its fastest-times file.
// The entry's index decides: below 80 it is a built-in level, compared with OfficialLevelIds
// (a read error throws EInOutError); from 80 on a user level, left out (false returned) when it
// cannot be read or is not acceptable. True when an entry was appended.
bool AddLevel(const std::string& path, const std::string& timesFolder);
// True when a user level's Id is 1 to 64 decimal digits and its title holds no control byte,
// no "<", ">", "\", "/" and no "..": such a level can neither move its fastest-times file out
// of its folder nor break the player file or a saved document.
bool UserLevelAcceptable(const std::string& id, const std::string& title);
// Fills rows 1..5 of times from a fastest-times file: the rows read before any fault keep the
// file's values (a row's name before its time), the rest "NORESULT" and -1. Rows 1..6 are
// reset first. A missing or unreadable file leaves every row empty. Never throws.
void LoadTimes(tlvl& level);
// The document of a level's fastest-times file: rows 1..5 of Times.
std::string TimesDocument(const tlvl& level);
// Creates folder (and every missing folder above it), then writes every level's fastest-times
// file, in list order, each replaced atomically. A folder that cannot be made writes nothing
// and reports nothing; a file that cannot be written throws EInOutError (earlier files stay
// written).
void SaveTimes(const std::string& folder);
