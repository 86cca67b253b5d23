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

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model numbers of the manifest's load order.
    for (int32_t i = 0; i < ManifestModelCount; i++)
      if (ManifestModels[i].Global) *ManifestModels[i].Global = i;
    for (auto& column : World)
      for (auto& c : column) c = FloorCell();
    ClearCreatures();
    Particles.clear();
    form.KillCount = form.PotionCount = form.TreasureCount = form.ShotCount = 0;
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
    Form1 = nullptr;
    SetRandomSource({});
  }
  // What the creature and particle modules were asked, as seen in their lists: particles
  // thrown, creatures killed.
  int Calls(const std::string& what) const {
    if (what == "AddParticle") return int(Particles.size());
    if (what == "Die") return form.KillCount;
    ADD_FAILURE() << what;
    return 0;
  }
  // The kind of creature entry i, by its spawner's name.
  static std::string Kind(size_t i) {
    tcreature* c = Creatures[i].get();
    if (dynamic_cast<tzombie*>(c)) return "AddZombie";
    if (dynamic_cast<twarrior*>(c)) return "AddWarrior";
    if (dynamic_cast<tghost*>(c)) return "AddGhost";
    if (dynamic_cast<tblob*>(c)) return "AddBlob";
    if (dynamic_cast<tstone*>(c)) return "AddStone";
    if (dynamic_cast<tarrow*>(c)) return "AddArrow";
    return "?";
  }
  TForm1 form;
};
