#pragma once
// A clean world for the tests of the level's play: an open floor grid, the player standing
// in its middle, nothing held, no creatures, a fresh current player.
#include <gtest/gtest.h>

#include "platform/win32/random.h"
#include "world/creatures.h"
#include "world/movement.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

// The model and effect numbers as the asset loading gives them.
inline void SetManifestNumbers() {
  for (int32_t i = 0; i < ManifestModelCount; i++)
    if (ManifestModels[i].Global) *ManifestModels[i].Global = i;
  int32_t* effects[25] = {&SndGhost, &SndBelt,   &SndComplete, &SndLats,   &SndPoints,
                          &SndClip,  &SndSpikes, &SndTeleport, &SndButton, &SndShot,
                          nullptr,   nullptr,    &SndStep,     nullptr,    &SndShell,
                          nullptr,   &SndCrack,  &SndClick,    &SndArgh1,  &SndArgh2,
                          &SndAuts,  &SndPickup, &SndHit,      &SndArrow,  &SndRock};
  for (int32_t i = 0; i < 25; i++)
    if (effects[i]) *effects[i] = i;
}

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

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetManifestNumbers();
    for (auto& column : World)
      for (auto& c : column) c = FloorCell();
    ClearCreatures();
    Particles.clear();
    Shots.clear();
    form.Input = nullptr;
    form.Audio = nullptr;
    form.KillCount = form.PotionCount = form.TreasureCount = 0;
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
    Particles.clear();
    Shots.clear();
    Form1 = nullptr;
    SetRandomSource({});
  }
  // Creatures in the list whose body model is deathModel (0 for the blob).
  static int Count(int32_t deathModel) {
    int n = 0;
    for (const auto& c : Creatures) n += c->DeathModel == deathModel;
    return n;
  }
  static int32_t EnergyLost() { return 100 - Players[1].Energy; }
  TForm1 form;
};
