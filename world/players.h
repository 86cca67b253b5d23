#pragma once
// The ten player slots, the value shared by all of them, and the player file players.dat.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One player slot. Arrays keep the game's index ranges: AmmoCurrent and AmmoAll are used at
// 1..3 (pistol, submachine gun, assault rifle; index 0 stays 0), Own at 0..3 (Own[0], no gun,
// is always true).
struct tplayer {
  std::string Name;
  std::string Id;  // 17 digits from MakeTimestampId
  int32_t Score = 0;
  int32_t Lives = 0;  // a slot is in use while Lives > 0
  int32_t Energy = 0;
  std::array<int32_t, 4> AmmoCurrent{};
  std::array<int32_t, 4> AmmoAll{};
  int32_t Gun = 0;  // gun in hand: 0 none, 1..3
  std::array<bool, 4> Own{true, false, false, false};
  std::vector<std::string> Levels;  // Ids of completed levels, in order of completion
  int32_t Money = 0;
  int32_t Jump = 0;
};

constexpr int MaxPlayers = 10;

// Slots 1..10; index 0 is unused.
extern std::array<tplayer, MaxPlayers + 1> Players;
// The slot in play, 1..10; starts at 1 in every run and is not stored.
extern int32_t CurrentPlayer;
// The highest level index counted as passed, shared by all slots; stored in players.dat.
extern int32_t HighestLevelPassed;

// Makes slot n (1..10) a new player under the name it already holds: fresh Id, 7 lives,
// energy and jump 100, no guns, no levels; "BROMDEV" gets money, "GRAVIMOSE" opens all levels.
void NewPlayer(int n);
// Makes all ten slots empty ("PLAYER 1".."PLAYER 10", Lives 0). HighestLevelPassed is kept.
void ResetPlayers();
// Fills HighestLevelPassed and the slots from StorageFolder + "players.dat" when it exists
// and parses; stops silently at the first fault, keeping what was read. A file larger than
// PlayerFileCap (engine/xmlparser.h) or beyond the parser's limits is read as one that does not
// parse. Never throws.
void LoadPlayers();
// Writes HighestLevelPassed and the ten slots to StorageFolder + "players.dat", replacing
// the old file atomically. Throws EInOutError when the file cannot be written. When the last
// LoadPlayers found a file it could not read whole, that file is first set aside as
// players.dat.damaged (SetAsideDamaged), so the progress past its damage is not lost; when it
// cannot be set aside, it is left as it was, not written over, and EInOutError is thrown.
void SavePlayers();
