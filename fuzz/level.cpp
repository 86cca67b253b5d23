// The level loader on any document: an unreadable level is refused with nothing changed, a
// readable one loads with the player inside the grid; never a crash or a leak.
#include "world/level.h"

#include <cstdint>
#include <cstdlib>

#include "engine/xmlparser.h"
#include "world/creatures.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParseBuffer.assign(reinterpret_cast<const char*>(data), size);
  LevelTree = Parse();
  if (LevelTree) {
    const bool readable = LevelReadable(LevelTree);
    PlayerX = -7;
    const bool loaded = LoadLevel();
    if (loaded && !readable) abort();
    if (!loaded && PlayerX != -7) abort();
    if (loaded && (PlayerX < 0 || PlayerX > 49 || PlayerZ < 0 || PlayerZ > 49)) abort();
    if (loaded && (!(LightDirX * LightDirX + LightDirY * LightDirY + LightDirZ * LightDirZ > 0.99)))
      abort();
  }
  ClearCreatures();
  tnode::FreeTree(LevelTree);
  LevelTree = nullptr;
  return 0;
}
