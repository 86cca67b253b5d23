#pragma once
// A clean world for the tests of the level's play: an open floor grid, the player standing
// in its middle, nothing held, no creatures, a fresh current player.
#include <gtest/gtest.h>

#include "platform/win32/random.h"
#include "world/movement.h"
#include "world/players.h"
#include "world/playlinks.h"
#include "world/world.h"

inline tcell FloorCell(int32_t variant = 0) {
  tcell c;
  c.Model = FloorModel;
  c.Variant = variant;
  return c;
}
inline tcell WallCell() {
  tcell c;
  c.Model = ModelWall;
  c.Solid = true;
  return c;
}
inline tcell HoleCell() {
  tcell c;
  c.Model = -1;
  c.Height = -50;
  return c;
}

inline void ClearCreatures() {
  for (tcreature* c : Creatures) delete c;
  Creatures.clear();
  PlayLinkCalls.clear();
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& column : World)
      for (auto& c : column) c = FloorCell();
    ClearCreatures();
    form = TForm1{};
    Form1 = &form;
    CurrentPlayer = 1;
    Players[1] = tplayer{};
    Players[1].Lives = 3;
    Players[1].Energy = 100;
    Players[1].Jump = 100;
    PlayerX = PlayerZ = 25;
    PlayerY = PlayerVY = 0;
    PlayerDir = 1;
    SpeedTimer = BlessTimer = InvincibleTimer = InvisibleTimer = 0;
    TeleportLock = false;
    TeleportFade = 1.0f;
    GoalReached = false;
    FinishFade = LevelBonus = 0;
    JumpGuide = false;
    MoveDir = 0;
    LastFloorCellX = LastFloorCellZ = 0;
    PlayerWalkPhase = PoseBlend = 0;
    SavedPose = TeeterCount = 0;
    TeeterLatch = false;
  }
  void TearDown() override {
    ClearCreatures();
    Form1 = nullptr;
    SetRandomSource({});
  }
  int Calls(const std::string& what) const {
    int n = 0;
    for (const auto& c : PlayLinkCalls) n += c.What == what;
    return n;
  }
  TForm1 form;
};
