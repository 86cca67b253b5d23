// TForm1::PlayTheGame: one level from the level selection to the results screen.
#include <cstdio>
#include <string>

#include "engine/xmlparser.h"
#include "flow/playgame.h"
#include "platform/win32/clock.h"
#include "platform/win32/errors.h"
#include "world/level.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

namespace {
// The level file's tree, or nullptr with why set when it is missing, unreadable, does not
// parse or lacks what a level needs: such a level is not played, and the player loses nothing.
tnode* LoadPlayableLevel(const std::string& path, std::string& why) {
  tnode* tree = nullptr;
  try {
    tree = LoadHeaderAndScrambled(path, LevelFileCap);
  } catch (const EInOutError& e) {
    why = e.what();
    return nullptr;
  }
  if (!tree) {
    why = "its text is not a well-formed level document";
  } else if (!LevelReadable(tree)) {
    why = "it lacks what a level needs or holds values out of range";
    tnode::FreeTree(tree);
    tree = nullptr;
  }
  return tree;
}
}  // namespace

void TForm1::PlayTheGame(int32_t& MenuOption) {
  // The level's time counts everything from the loading of the file to the last attempt's end.
  const uint32_t t0 = GetTickCount();
  ScoreAtStart = Players[size_t(CurrentPlayer)].Score;
  tlvl& level = LevelList[size_t(CurrentLevel)];
  LevelPlayed = false;
  std::string why;
  LevelTree = LoadPlayableLevel(level.Path, why);
  if (!LevelTree) {
    // The player goes back to the level selection; the reason is for whoever made the level.
    std::fprintf(stderr, "Tarnwick: the level %s was not played: %s\n", level.Path.c_str(),
                 why.c_str());
    return;
  }
  LevelPlayed = true;
  try {
    GameLoop();
  } catch (...) {
    tnode::FreeTree(LevelTree);
    LevelTree = nullptr;
    throw;
  }
  tnode::FreeTree(LevelTree);
  LevelTree = nullptr;
  const uint32_t t1 = GetTickCount();
  LevelTime = int64_t(uint32_t(t1 - t0));  // the tick count wraps every 49.7 days
  TimeRank = NoTimeRank;

  if (FinishFade > 0) {
    BookLevelReward(CurrentLevel, LevelBonus);
    OpenAreas();
    if (EpilogueDue(CurrentLevel)) PlayEpilogue();
    TimeRank = EnterLevelTime(level, Players[size_t(CurrentPlayer)].Name, LevelTime);
  }
  if (EnterTopTens()) MenuOption = 1;
}
