// The high-score reader on any document: it must survive it, the tables must stay in order
// through entries, and what it read must save into a file that reads back the same.
#include "flow/highscores.h"

#include <cstdint>
#include <cstdlib>

#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "flow/savetext.h"
#include "fuzztemp.h"
#include "world/players.h"

namespace {
bool Same(const ttopten& a, const ttopten& b) {
  for (int r = 1; r <= TopTenRows; ++r)
    if (SaveText(a[size_t(r)].Name) != b[size_t(r)].Name ||
        SaveText(a[size_t(r)].Id) != b[size_t(r)].Id || a[size_t(r)].Value != b[size_t(r)].Value)
      return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StorageFolder = FuzzFolder() + "\\";
  std::string text(reinterpret_cast<const char*>(data), size);
  Scramble(text);
  FuzzFile("highscore.dat", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ResetHighScores();
  ScoreTable[11] = MoneyTable[11] = tscore{};
  LoadHighScores();
  const ttopten score = ScoreTable, money = MoneyTable;
  SaveHighScores();
  ResetHighScores();
  LoadHighScores();
  if (!Same(score, ScoreTable) || !Same(money, MoneyTable)) abort();
  // Entries by two players with values taken from the input.
  CurrentPlayer = 1;
  for (size_t k = 0; k + 4 <= size && k < 64; k += 4) {
    Players[1].Id = (data[k] & 1) ? "a" : "b";
    int32_t v = int32_t(uint32_t(data[k]) | uint32_t(data[k + 1]) << 8 |
                        uint32_t(data[k + 2]) << 16 | uint32_t(data[k + 3]) << 24);
    const int32_t r = EnterTopTen(ScoreTable, v);
    if (r != -1 && (r < 1 || r > TopTenRows || ScoreTable[size_t(r)].Value != v)) abort();
  }
  return 0;
}
