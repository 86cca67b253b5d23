#pragma once
// Playing one level and booking what the player earned: reward money, completion points, the
// passed level, the opening of further areas, the epilogue after the last built-in level, the
// level's fastest times and the two top-10 tables. TForm1::PlayTheGame (world/unit1.h) runs
// these pieces around the attempt loop.
#include <cstdint>
#include <string>

#include "flow/levels.h"

// The built-in levels: 8 areas of 10 at LevelList indices 0..79.
constexpr int32_t AreaCount = 8;
constexpr int32_t AreaSize = 10;
constexpr int32_t LevelReward = 300;  // money for a completed level, plus the attempt's bonus
constexpr int32_t LevelPoints = 100;  // points for a completed level (halved with the guide)
constexpr int64_t NoTimeRank = 10;    // TimeRank when the time reached none of the five rows

// False when the last TForm1::PlayTheGame found its level file missing, unreadable or not a
// playable level and so played nothing (the play flow then goes back to the level selection
// without a results screen); true once a level was played.
extern bool LevelPlayed;

// True when the current player's passed levels hold the Id of LevelList[index] (exact).
// The caller keeps index within LevelList.
bool LevelDone(int32_t index);
// The reward of a completed level for the current player: Money + 300 + bonus (wrapping),
// AddScore(100), and the level's Id appended to the player's passed levels.
void BookLevelReward(int32_t index, int32_t bonus);
// For each area 0..6 with 6 or more passed levels, raises HighestLevelPassed to its last index.
void OpenAreas();
// True when index is a built-in level and the current player has passed every built-in level
// in the list: the epilogue is due.
bool EpilogueDue(int32_t index);
// Enters time (ms) into rows 1..5 of level.Times by insertion from the bottom under name; a
// tie does not beat a row, an empty row (-1) is always beaten; the row pushed out of row 5
// goes to row 6. Returns the row 1..5 reached, or NoTimeRank.
int64_t EnterLevelTime(tlvl& level, const std::string& name, int64_t time);
// Offers the current player's money, then score, to the top-10 tables; true when either
// entered (the main menu then opens on its High Scores row).
bool EnterTopTens();
