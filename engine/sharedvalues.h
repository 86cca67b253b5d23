#pragma once
// Values the game and the data generator must agree on; kept in one place so the two can
// never drift.
#include <array>
#include <string_view>

// The line scrambler's period and offset. The largest shift, ScramblePeriod - 1 +
// ScrambleOffset, is at most 129, so printable text (32..126) never becomes a CR or LF.
constexpr int ScramblePeriod = 17;
constexpr int ScrambleOffset = 42;
static_assert(ScramblePeriod > 0 && ScrambleOffset > 0);
static_assert(126 + ScramblePeriod - 1 + ScrambleOffset <= 255);

// The Id (23 decimal digits) that the official file of each built-in level lvl\01.dat to
// lvl\80.dat carries in its header line, in that order. Empty until the official levels are
// made (every entry is an empty placeholder until then); the level list compares against
// this table and the generator writes these Ids into the level files.
constexpr int OfficialLevelCount = 80;
inline constexpr std::array<std::string_view, OfficialLevelCount> OfficialLevelIds{};
