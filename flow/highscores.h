#pragma once
// The two top-10 rankings shared by every player slot (score and money), the row record they
// and the levels' fastest times use, and the high-score file highscore.dat.
#include <array>
#include <cstdint>
#include <string>

// One row of a ranking. Name is "unknown" in a default top-10 row and "NORESULT" in an empty
// time row; Id is the player's Id (empty in default rows and in every time row); Value is
// points, whole money units, or a time in milliseconds (-1 for an empty time row).
struct tscore {
  std::string Name;
  std::string Id;
  int64_t Value = 0;
};

// Rows 1..10 of a table, the largest value first, and row 11, the spare that receives the row
// pushed out of row 10. Index 0 is unused. Row 11 is never drawn or stored.
using ttopten = std::array<tscore, 12>;
constexpr int TopTenRows = 10;

extern ttopten ScoreTable;
extern ttopten MoneyTable;

// Rows 1..10 of both tables become Name "unknown", empty Id, Value 0 (the spare row is left
// alone). The driver calls it before LoadHighScores.
void ResetHighScores();
// The last of rows 1..10 whose Id equals the current player's Id, or -1 when there is none.
int32_t FindPlayerEntry(const ttopten& table);
// Offers the current player with value to the table. A value not above row 10 returns -1 and
// changes nothing; otherwise the player's old row (if any) is taken out, the new row goes
// below the rows holding the same or a larger value, and its row 1..10 is returned.
int32_t EnterTopTen(ttopten& table, int32_t value);
// Writes rows 1..10 of both tables to StorageFolder + "highscore.dat", replacing the old file
// atomically. Throws EInOutError when it cannot be written (the old file then survives). When
// the last LoadHighScores found a file it could not read whole, that file is first set aside as
// highscore.dat.damaged (SetAsideDamaged); when it cannot be, it is left as it was, not
// written over, and EInOutError is thrown.
void SaveHighScores();
// Reads StorageFolder + "highscore.dat" into rows 1..10 of both tables when it exists; stops
// silently at the first missing element or bad number, keeping the rows read so far (score
// list first, then money list). A file over HighScoreFileCap or beyond the parser's limits is read
// as one that does not parse. Never throws.
void LoadHighScores();
