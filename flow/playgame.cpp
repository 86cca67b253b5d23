/*
 * Books a level's outcome for the current player. PlayTheGame depends on the order: after a
 * completed level BookLevelReward adds the Id first, because OpenAreas and EpilogueDue count
 * passed levels through LevelDone. EnterTopTens runs last, completed or not, so it offers money
 * and score with any reward included.
 */
#include "flow/playgame.h"

#include "engine/wrapint.h"
#include "world/players.h"
#include "world/world.h"

bool LevelPlayed = false;

bool LevelDone(int32_t index) {
  const std::string& id = LevelList[size_t(index)].Id;
  for (const std::string& passed : Players[size_t(CurrentPlayer)].Levels)
    if (passed == id) return true;
  return false;
}

void BookLevelReward(int32_t index, int32_t bonus) {
  tplayer& p = Players[size_t(CurrentPlayer)];
  p.Money = WrapAdd(WrapAdd(p.Money, LevelReward), bonus);
  AddScore(LevelPoints);
  // No test for presence: a passed level cannot be chosen again.
  p.Levels.push_back(LevelList[size_t(index)].Id);
}

void OpenAreas() {
  const int32_t levels = int32_t(LevelList.size());
  // The last area opens nothing.
  for (int32_t a = 0; a <= AreaCount - 2; ++a) {
    int32_t passed = 0;
    for (int32_t i = AreaSize * a; i <= AreaSize * a + AreaSize - 1 && i < levels; ++i)
      if (LevelDone(i)) ++passed;
    const int32_t last = AreaSize * a + AreaSize - 1;
    // Six passed levels are enough: for area 1, last is 19. The comparison keeps
    // HighestLevelPassed from falling.
    if (passed >= 6 && last > HighestLevelPassed) HighestLevelPassed = last;
  }
}

bool EpilogueDue(int32_t index) {
  if (index < 0 || index >= AreaCount * AreaSize) return false;
  const int32_t levels = int32_t(LevelList.size());
  for (int32_t i = 0; i < AreaCount * AreaSize && i < levels; ++i)
    if (!LevelDone(i)) return false;
  return true;
}

int64_t EnterLevelTime(tlvl& level, const std::string& name, int64_t time) {
  int64_t rank = NoTimeRank;
  // Every row is looked at: the new time bubbles up past each row it beats.
  for (int i = LevelTimeRows; i >= 1; --i) {
    const int64_t t = level.Times[size_t(i)].Value;
    // With rows 40, 60 and three empty ones, a time of 50 moves up from row 5 and ends in row 2.
    if (time < t || t < 0) {
      level.Times[size_t(i + 1)] = level.Times[size_t(i)];
      level.Times[size_t(i)].Name = name;
      level.Times[size_t(i)].Value = time;
      rank = i;
    }
  }
  return rank;
}

bool EnterTopTens() {
  const tplayer& p = Players[size_t(CurrentPlayer)];
  bool entered = EnterTopTen(MoneyTable, p.Money) > 0;
  // A separate call, since joining both offers with || would skip the score once the money had
  // entered.
  if (EnterTopTen(ScoreTable, p.Score) > 0) entered = true;
  return entered;
}
