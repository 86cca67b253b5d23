// The player-file reader on any document: it must survive it, and what it read must save
// into a file that reads back the same.
#include "world/players.h"

#include <cstdint>
#include <cstdlib>

#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "fuzztemp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StorageFolder = FuzzFolder() + "\\";
  // The input is the document; the file holds it scrambled, as the game writes it.
  std::string text(reinterpret_cast<const char*>(data), size);
  Scramble(text);
  FuzzFile("players.dat", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  HighestLevelPassed = 0;
  ResetPlayers();
  LoadPlayers();
  for (int n = 1; n <= MaxPlayers; ++n) {
    const tplayer& p = Players[n];
    if (p.Gun < 0 || p.Gun > 3 || !p.Own[size_t(p.Gun)] || !p.Own[0]) abort();
  }
  const auto loaded = Players;
  const int32_t highest = HighestLevelPassed;
  SavePlayers();
  ResetPlayers();
  HighestLevelPassed = 0;
  LoadPlayers();
  if (HighestLevelPassed != highest) abort();
  for (int n = 1; n <= MaxPlayers; ++n) {
    const tplayer &a = loaded[n], &b = Players[n];
    if (a.Score != b.Score || a.Lives != b.Lives || a.Energy != b.Energy || a.Gun != b.Gun ||
        a.Money != b.Money || a.Jump != b.Jump || a.Own != b.Own || a.AmmoAll != b.AmmoAll ||
        a.AmmoCurrent != b.AmmoCurrent || b.Levels.size() > a.Levels.size())
      abort();
  }
  return 0;
}
