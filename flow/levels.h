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
  // The document of rows 1..5 as read from TimesFile when it was read whole, else empty: an
  // unchanged file is not written again.
  std::string TimesRead;
  // TimesFile existed but could not be read whole: it is set aside before it is written over.
  bool TimesDamaged = false;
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
// stay). A user level that cannot be read or whose Id is refused (see AddLevel) is left out
// with one line on standard error, and the list goes on. Each times folder is listed once,
// however many levels it holds.
void ListLevels();
// Appends the entry of one level file, reading its header line and its fastest-times file.
// The entry's index decides: below 80 it is a built-in level, compared with OfficialLevelIds
// (a read error throws EInOutError); from 80 on a user level, left out (false returned, one
// line on standard error naming the file and why) when it cannot be read, when its Id has a
// UserLevelIdFault, or when its Id equals that of a user level already in the list ignoring
// ASCII letter case (the file layer finds files ignoring case, so the two would share one
// fastest-times file). The title is only ever drawn and never refuses a level. True when an
// entry was appended.
bool AddLevel(const std::string& path, const std::string& timesFolder);
// Why a user level's Id could change a path or break a saved file, or empty when it cannot:
// it names the level's fastest-times file and enters the player file, so it must not be
// empty or longer than 64 bytes, nor hold "/", "\", "..", "<" or a byte outside 32..126.
std::string UserLevelIdFault(const std::string& id);
// Fills rows 1..5 of times from a fastest-times file: the rows read before any fault keep the
// file's values (a row's name before its time), the rest "NORESULT" and -1. Rows 1..6 are
// reset first. A missing or unreadable file leaves every row empty. Never throws. Sets
// TimesRead and TimesDamaged to what was found.
void LoadTimes(tlvl& level);
// The document of a level's fastest-times file: rows 1..5 of Times.
std::string TimesDocument(const tlvl& level);
// Creates folder (and every missing folder above it), then writes the fastest-times file of
// every level in list order, each replaced atomically and on its own: a file that cannot be
// written stops no other. A file read whole whose rows have not changed since is left as it
// is (writing it would give the same rows); one that existed but could not be read whole is
// set aside before it is written over, or, when it cannot be set aside, left as it was and
// reported. Returns one text per file that could not be written, naming it and why, whatever
// its save threw. A folder that cannot be made writes nothing and reports nothing.
std::vector<std::string> SaveTimes(const std::string& folder);
