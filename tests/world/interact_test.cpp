/*
 * Plays single frames of CellStep and ItemStep on a few hand-placed cells and checks the globals
 * they leave behind, such as position, fades, timers, scores, creatures and particles. The cell to
 * act on is passed in, while the player's height and vertical speed are read from globals, so a
 * test must set both sides to agree. State carries over between calls, which is how a teleport is
 * followed frame by frame. Loops whose cases must not inherit counts or locks call SetUp again.
 */
#include "world/interact.h"

#include <gtest/gtest.h>

#include "world/missiles.h"
#include "world/monsters.h"
#include "worldfixture.h"

namespace {

using InteractTest = PlayTest;

tcell Teleport(int32_t link) {
  tcell c = FloorCell();
  c.Model = ModelTeleport;
  c.Link = link;
  return c;
}

// From 5,5 the candidates are 20,5 and 7,30. The last match of the scan wins, so z 30 beats z 5
// although its x is smaller.
TEST_F(InteractTest, TeleportsPairByChannel) {
  World[5][5] = Teleport(5);
  World[20][5] = Teleport(5);
  World[7][30] = Teleport(5);  // last of the others, z outer, x inner
  World[40][40] = Teleport(6);
  World[2][45] = Teleport(6);
  PlayerX = PlayerZ = 5;
  float fade[10];
  for (int f = 0; f < 10; f++) {
    // Taken before the step, so fade[f] is the size after f calls: 1.0 at first, then 0.1 less
    // each time, down to 0.1 before the tenth.
    fade[f] = TeleportFade;
    CellStep(CellOf(PlayerX), CellOf(PlayerZ));
    if (f < 9) {
      EXPECT_EQ(PlayerX, 5.0f) << f;
      EXPECT_FALSE(TeleportLock) << f;
    }
  }
  EXPECT_EQ(fade[0], 1.0f);
  EXPECT_NEAR(fade[9], 0.1f, 1e-5);
  EXPECT_TRUE(TeleportLock);
  EXPECT_EQ(PlayerX, 7.0f);
  EXPECT_EQ(PlayerZ, 30.0f);
  EXPECT_NEAR(TeleportFade, 0.2f, 1e-5);  // already growing again
  for (int f = 0; f < 20; f++) CellStep(CellOf(PlayerX), CellOf(PlayerZ));
  EXPECT_EQ(PlayerX, 7.0f);  // the arrival does not send him back
  EXPECT_GE(TeleportFade, 1.0f);
  EXPECT_TRUE(TeleportLock);
  PlayerX = 8;  // off the teleport
  // A cell without a teleport frees the lock and puts the fade at exactly 1; while growing it only
  // has to reach at least 1.
  CellStep(8, 30);
  EXPECT_FALSE(TeleportLock);
  EXPECT_EQ(TeleportFade, 1.0f);

  PlayerX = 40;  // the other channel
  PlayerZ = 40;
  for (int f = 0; f < 10; f++) CellStep(40, 40);
  EXPECT_EQ(PlayerX, 2.0f);
  EXPECT_EQ(PlayerZ, 45.0f);
}

// Standing on a teleport: it shrinks the player for nine frames, jumps (locks) in the 10th and
// has him at full size again in the 18th, with a partner or without one.
TEST_F(InteractTest, TeleportJumpsInTheTenthFrameAndRegrowsByTheEighteenth) {
  for (bool partner : {true, false}) {
    // Without a fresh world the second pass would still find the pad at 20,5 and the lock from the
    // first.
    SetUp();
    World[5][5] = Teleport(5);
    if (partner) World[20][5] = Teleport(5);
    PlayerX = PlayerZ = 5;
    int jump = 0, whole = 0;
    // The jump frame ends with the fade at 0.2, and 0.1 more per frame makes it whole eight frames
    // later, 10 + 8 = 18. An event that never comes leaves its counter at 0 and fails the check.
    for (int f = 1; f <= 30 && !whole; f++) {
      CellStep(CellOf(PlayerX), CellOf(PlayerZ));
      if (!jump && TeleportLock) jump = f;
      if (jump && TeleportFade >= 1.0f) whole = f;
    }
    EXPECT_EQ(jump, 10) << partner;
    EXPECT_EQ(whole, 18) << partner;
    EXPECT_EQ(PlayerX, partner ? 20.0f : 5.0f);
  }
}

TEST_F(InteractTest, TeleportWithoutPartnerShrinksAndGrowsInPlace) {
  World[5][5] = Teleport(9);
  PlayerX = PlayerZ = 5;
  for (int f = 0; f < 30; f++) CellStep(5, 5);
  EXPECT_EQ(PlayerX, 5.0f);
  EXPECT_TRUE(TeleportLock);
  EXPECT_GE(TeleportFade, 1.0f);
  PlayerVY = 0.3f;  // in the air: nothing starts either
  // Lock and fade are put back by hand so that only the vertical speed can hold the shrinking
  // back.
  TeleportLock = false;
  TeleportFade = 1.0f;
  CellStep(5, 5);
  EXPECT_EQ(TeleportFade, 1.0f);
}

TEST_F(InteractTest, ConveyorPush) {
  struct {
    int32_t code;
    float dx, dz;
  } cases[] = {{0, 0.07f, 0}, {1, -0.07f, 0}, {2, 0, -0.08f}, {3, 0, 0.08f}, {4, 0, 0}};
  for (const auto& c : cases) {
    World[25][25].Model = ModelConveyor;
    World[25][25].Counter = c.code;
    PlayerX = PlayerZ = 25;
    CellStep(25, 25);
    EXPECT_NEAR(PlayerX - 25, c.dx, 1e-5) << c.code;
    EXPECT_NEAR(PlayerZ - 25, c.dz, 1e-5) << c.code;
  }
  // A wall at the probe stops the push; so does being in the air.
  World[25][25].Counter = 0;
  World[26][25] = WallCell();
  PlayerX = 25.0f;  // probe at 25.64, cell 26
  CellStep(25, 25);
  EXPECT_EQ(PlayerX, 25.0f);
  World[26][25] = FloorCell();
  PlayerVY = -0.1f;
  CellStep(25, 25);
  EXPECT_EQ(PlayerX, 25.0f);
}

// The border counts as wall for the probe, and the push never leaves -0.5..49.49.
TEST_F(InteractTest, ConveyorsStayInsideTheGrid) {
  World[49][25].Model = ModelConveyor;
  World[49][25].Counter = 0;
  PlayerX = 48.9f;
  PlayerZ = 25;
  CellStep(49, 25);
  EXPECT_EQ(PlayerX, 48.9f);  // probe in column 50
  World[0][25].Model = ModelConveyor;
  World[0][25].Counter = 1;
  // A full push of 0.07 would end at -0.52, so the result is held at the bound. The z case below
  // is held the same way, from -0.57.
  PlayerX = -0.45f;
  CellStep(0, 25);
  EXPECT_EQ(PlayerX, -0.5f);
  World[25][0].Model = ModelConveyor;
  World[25][0].Counter = 2;
  PlayerX = 25;
  PlayerZ = -0.49f;
  CellStep(25, 0);
  EXPECT_EQ(PlayerZ, -0.5f);
  World[25][49].Model = ModelConveyor;
  World[25][49].Counter = 3;
  PlayerZ = 49.49f;
  CellStep(25, 49);
  EXPECT_EQ(PlayerZ, 49.49f);
}

TEST_F(InteractTest, GoalIsReachedOnce) {
  World[25][25].Model = ModelGoal;
  PlayerY = 0.5f;
  PlayerVY = 0.1f;
  CellStep(25, 25);
  EXPECT_FALSE(GoalReached);
  // Only the height is lowered and PlayerVY keeps its 0.1, so the goal goes by the height of the
  // feet, whereas teleports and conveyors are held back by vertical speed.
  PlayerY = 0;
  CellStep(25, 25);
  EXPECT_TRUE(GoalReached);
  EXPECT_EQ(FinishFade, 1);
  // Stands for a fade already under way; a second trigger would set it back to 1.
  FinishFade = 3;
  CellStep(25, 25);
  EXPECT_EQ(FinishFade, 3);
}

TEST_F(InteractTest, PickUps) {
  // Each row is the full state expected after one item. Energy starts at 40 so that the refill by
  // item 2 shows, and item 8 counts as a potion even with no monster to kill. Rows with both
  // counts 0 are items that must stay where they are.
  struct {
    int32_t item;
    int32_t treasures, potions;
    int32_t score, bonus, energy, lives, speed, bless, invincible, invisible;
  } cases[] = {
      {1, 1, 0, 150, 5, 40, 3, 100, 0, 0, 0},  {16, 1, 0, 150, 5, 40, 3, 100, 0, 0, 0},
      {17, 1, 0, 150, 5, 40, 3, 100, 0, 0, 0}, {2, 0, 1, 0, 0, 100, 3, 100, 0, 0, 0},
      {3, 0, 1, 0, 0, 40, 4, 100, 0, 0, 0},    {4, 0, 1, 0, 0, 40, 3, 360, 0, 0, 0},
      {5, 0, 1, 0, 0, 40, 3, 100, 360, 0, 0},  {6, 0, 1, 0, 0, 40, 3, 100, 0, 360, 0},
      {7, 0, 1, 0, 0, 40, 3, 100, 0, 0, 360},  {8, 0, 1, 0, 0, 40, 3, 100, 0, 0, 0},
      {9, 0, 0, 0, 0, 40, 3, 100, 0, 0, 0},    {15, 0, 0, 0, 0, 40, 3, 100, 0, 0, 0},
      {18, 0, 0, 0, 0, 40, 3, 100, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    Players[1].Energy = 40;
    SpeedTimer = 100;  // a new potion sets the timer, it does not add
    World[25][25].Item = c.item;
    ItemStep(25, 25);
    EXPECT_EQ(form.TreasureCount, c.treasures) << c.item;
    EXPECT_EQ(form.PotionCount, c.potions) << c.item;
    EXPECT_EQ(Players[1].Score, c.score) << c.item;
    EXPECT_EQ(LevelBonus, c.bonus) << c.item;
    EXPECT_EQ(Players[1].Energy, c.energy) << c.item;
    EXPECT_EQ(Players[1].Lives, c.lives) << c.item;
    EXPECT_EQ(SpeedTimer, c.speed) << c.item;
    EXPECT_EQ(BlessTimer, c.bless) << c.item;
    EXPECT_EQ(InvincibleTimer, c.invincible) << c.item;
    EXPECT_EQ(InvisibleTimer, c.invisible) << c.item;
    const bool taken = c.treasures + c.potions > 0;
    EXPECT_EQ(World[25][25].Item, taken ? 0 : c.item) << c.item;
    EXPECT_EQ(Particles.size(), taken ? 1u : 0u) << c.item;
  }
}

TEST_F(InteractTest, PickUpNeedsTheFeetAtTheFloor) {
  World[25][25].Item = 2;
  World[25][25].Height = -0.05f;
  // That is 0.25 above the cell's Height of -0.05, too far; 0.04 is 0.09 above it. The distance is
  // measured from the cell, not from zero.
  PlayerY = 0.2f;
  ItemStep(25, 25);
  EXPECT_EQ(World[25][25].Item, 2);
  PlayerY = 0.04f;  // within 0.1
  ItemStep(25, 25);
  EXPECT_EQ(World[25][25].Item, 0);
  JumpGuide = true;  // treasure points are halved under the jump guide
  World[25][25].Item = 1;
  ItemStep(25, 25);
  EXPECT_EQ(Players[1].Score, 75);
  JumpGuide = false;
}

TEST_F(InteractTest, PickUpParticleDrawsInOrder) {
  std::vector<int32_t> draws;
  // Returns the largest value each draw allows, so the speeds below follow from the recorded
  // limits.
  SetRandomSource([&](int32_t n) {
    draws.push_back(n);
    return n - 1;
  });
  World[25][25].Item = 4;
  ItemStep(25, 25);
  ASSERT_GE(draws.size(), 6u);  // the particle list draws on for its own scale
  draws.resize(6);
  EXPECT_EQ(draws, (std::vector<int32_t>{41, 61, 41, 360, 360, 360}));
  ASSERT_EQ(Particles.size(), 1u);
  const tparticle& p = Particles[0];
  EXPECT_EQ(p.Model, ModelPotionSpeed);
  EXPECT_EQ(p.X, 25.0f);
  EXPECT_EQ(p.Y, 0.0f);
  EXPECT_FLOAT_EQ(p.VX, 0.2f);  // (40 - 20) / 100
  EXPECT_FLOAT_EQ(p.VY, 1.2f);  // 60 / 100 + 0.6
  EXPECT_FLOAT_EQ(p.VZ, 0.2f);
}

TEST_F(InteractTest, KillAllTakesSeenMonstersOnly) {
  AddZombie(10, 10);   // seen
  AddZombie(30, 30);   // not seen
  AddGhost(11, 10);    // seen
  AddWarrior(12, 10);  // seen
  AddBlob(13, 10);     // seen, spared
  AddStone(3, 14, 10, 0);
  AddArrow(3, 15, 10);
  for (int x = 10; x <= 15; x++) World[x][10].Visible = 2;
  World[25][25].Item = 8;
  ItemStep(25, 25);
  EXPECT_EQ(form.PotionCount, 1);
  EXPECT_EQ(form.KillCount, 3);
  EXPECT_EQ(Players[1].Score, 300);
  // The survivors keep their order of creation: the unseen zombie, then blob, stone and arrow,
  // which are spared although their cells are seen.
  ASSERT_EQ(Creatures.size(), 4u);
  EXPECT_EQ(Creatures[0]->X, 30.0f);
  EXPECT_EQ(Creatures[1]->X, 13.0f);
  EXPECT_EQ(Creatures[2]->X, 14.0f);
  EXPECT_EQ(Creatures[3]->X, 15.0f);
  // Walked from the last entry down: the bodies fly off warrior, ghost, zombie.
  std::vector<int32_t> bodies;
  for (const tparticle& q : Particles)
    if (q.Model != ModelPotionKill) bodies.push_back(q.Model);
  EXPECT_EQ(bodies, (std::vector<int32_t>{ModelWarriorDead, ModelGhostDead, ModelZombieDead}));
}

}  // namespace
