/*
 * Checks how arrows, stones and blobs mark the grid, move and hurt what they meet. A test spawns
 * them with the Add functions, then steps a single creature through Update or the whole list
 * through UpdateCreatures, which also drops those that have ended. The results are read back from
 * the shared Creatures, World, Particles and Player. Expected step counts follow from the distance
 * per step, 0.24 for a straight arrow and 0.096 for a straight stone, so a changed speed shifts
 * them.
 */
#include "world/missiles.h"

#include <gtest/gtest.h>

#include "playfield.h"
#include "world/monsters.h"

namespace {

using Missiles = PlayField;

TEST_F(Missiles, SpawnersMarkTheirCell) {
  AddArrow(3, 5, 6);
  AddStone(7, 8, 9, 0);
  AddBlob(10, 11);
  ASSERT_EQ(Creatures.size(), 3u);
  EXPECT_EQ(Creatures[0]->DeathModel, ModelArrowDead);
  EXPECT_EQ(Creatures[1]->DeathModel, ModelRockDead);
  EXPECT_EQ(Creatures[2]->DeathModel, 0);
  EXPECT_EQ(Creatures[0]->Dir, 3);
  EXPECT_EQ(Creatures[1]->Dir, 7);
  EXPECT_EQ(Creatures[2]->Dir, 1);
  // At spawn all three leave the plain mark 1; a stone's own mark, 99 plus its direction, comes
  // with its first Update.
  EXPECT_EQ(World[5][6].Occupant, 1);
  EXPECT_EQ(World[8][9].Occupant, 1);
  EXPECT_EQ(World[10][11].Occupant, 1);
}

TEST_F(Missiles, ArrowHitsThePlayerOnce) {
  PlayerX = 8;
  PlayerZ = 5;
  AddArrow(3, 5, 5);
  tcreature& a = *Creatures[0];
  EXPECT_EQ(World[5][5].Occupant, 1);
  InvincibleTimer = 50;  // no help against arrows
  // The first draw is the damage roll: 0 gives the least damage, the 15 checked below.
  Script({0, 3});
  int steps = 0;
  while (a.Update()) steps++;
  // 5 + 0.24 k within 0.5 of 8 first at k = 11.
  EXPECT_EQ(steps, 10);
  // The loop counts only steps that returned true, but the eleventh, which hit, moved the arrow
  // too: 7.4 is still 0.6 away, 7.64 is within reach.
  EXPECT_NEAR(a.X, 5 + 11 * 0.24, 1e-5);
  EXPECT_EQ(Player().Energy, 100 - 15);
  EXPECT_EQ(CountParticles(ModelBlood), 7u);
  EXPECT_EQ(World[5][5].Occupant, 0) << "the spawn mark is cleared by the first flight step";
  // Damage, loudness, then the drops as HurtPlayer throws them.
  EXPECT_EQ(std::vector<int32_t>(Draws.begin(), Draws.begin() + 4),
            (std::vector<int32_t>{15, 51, 31, 31}));
}

TEST_F(Missiles, ArrowMissesAPlayerOffTheFloor) {
  struct {
    float y;
    bool hit;
  } cases[] = {{0.4f, true}, {0.49f, true}, {0.5f, false}, {-0.5f, true}, {-0.51f, false}};
  // The height window takes in its lower end but not its upper one: -0.5 is hit, 0.5 is not.
  for (auto& c : cases) {
    SetUp();
    PlayerX = 6;
    PlayerZ = 5;
    PlayerY = c.y;
    AddArrow(3, 5, 5);
    // Ten steps would carry the arrow to 7.4, well past the player at 6, so a miss has had its
    // chance to hit.
    for (int k = 0; k < 10 && !Creatures.empty(); k++) UpdateCreatures();
    EXPECT_EQ(Player().Energy < 100, c.hit) << c.y;
  }
}

TEST_F(Missiles, ArrowBreaksOnWallsAndLeavesTheGrid) {
  PlayerX = 8;
  PlayerZ = 5;
  Wall(7, 5);
  AddArrow(3, 5, 5);
  int steps = 0;
  while (Creatures[0]->Update()) steps++;
  // Step 6 ends at 6.44, still in cell 6; step 7 would end at 6.68, inside the wall.
  EXPECT_EQ(steps, 6) << "gone on reaching the wall cell, 6.5 and beyond";
  EXPECT_EQ(Player().Energy, 100);
  // A direct Update leaves the finished arrow in the list, so it must go before Creatures[0] can
  // mean the next one.
  ClearCreatures();
  // Its cell index leaves 0..49 at 49.5 and beyond.
  AddArrow(3, 48.5f, 20);
  steps = 0;
  while (Creatures[0]->Update()) steps++;
  // 48.5 + 4 * 0.24 = 49.46 is the last position inside.
  EXPECT_EQ(steps, 4);
  ClearCreatures();
  AddArrow(7, 0, 20);
  steps = 0;
  while (Creatures[0]->Update()) steps++;
  EXPECT_EQ(steps, 6) << "-1.44 is still cell 0";
  ClearCreatures();
  AddArrow(0, 20, 20);  // no direction to fly
  EXPECT_FALSE(Creatures[0]->Update());
}

TEST_F(Missiles, ArrowClearsTheMarksItCrosses) {
  AddBlob(7, 5);
  AddArrow(3, 5, 5);
  // Only the arrow is stepped; it ends at 7.88, beyond the blob's cell.
  for (int k = 0; k < 12; k++) Creatures[1]->Update();
  EXPECT_EQ(World[7][5].Occupant, 0) << "the blob's mark is gone for good";
  EXPECT_TRUE(Creatures[0]->Update());
  EXPECT_EQ(World[7][5].Occupant, 0);
}

TEST_F(Missiles, StoneGrowsInAndRolls) {
  AddStone(3, 5, 5, 0);
  tcreature& s = *Creatures[0];
  ASSERT_TRUE(s.Update());
  EXPECT_FLOAT_EQ(s.Size, 0.1f);
  EXPECT_NEAR(s.X, 5.096, 1e-6);
  // The mark carries the direction, so a walker killed in this cell can be thrown the way the
  // stone rolls.
  EXPECT_EQ(World[5][5].Occupant, 99 + 3);
  EXPECT_FLOAT_EQ(s.WalkPhase, 1);
  for (int k = 0; k < 9; k++) s.Update();
  EXPECT_GE(s.Size, 1.0f);
  EXPECT_NEAR(s.X, 5 + 10 * 0.096, 1e-4);
  EXPECT_EQ(World[5][5].Occupant, 0);
  EXPECT_EQ(World[6][5].Occupant, 99 + 3);
  ClearCreatures();
  AddStone(2, 5, 5, 0);
  Creatures[0]->Update();
  EXPECT_NEAR(Creatures[0]->X, 5.078, 1e-6);
  EXPECT_NEAR(Creatures[0]->Z, 5.078, 1e-6);
}

TEST_F(Missiles, StoneCrushesThePlayerInEveryStepInReach) {
  PlayerX = 6;
  PlayerZ = 5;
  // Fourteen hits cost 1400, so energy passes below zero here and every hit must still take its
  // full 100.
  Player().Energy = 1000;
  AddStone(3, 5, 5, 0);
  std::vector<int> crushed;
  for (int step = 1; step <= 30; step++) {
    int32_t e = Player().Energy;
    ASSERT_TRUE(Creatures[0]->Update());
    if (Player().Energy != e) {
      EXPECT_EQ(e - Player().Energy, 100);
      crushed.push_back(step);
    }
  }
  // Within 0.7 from 5 + 0.096 (k - 1) > 5.3 to < 6.7: steps 5 to 18.
  ASSERT_FALSE(crushed.empty());
  // Reach is judged before the step's move, hence k - 1: step 4 starts at 5.288, too far, and step
  // 5 at 5.384. Step 18 starts at 6.632, step 19 at 6.728, out of reach again.
  EXPECT_EQ(crushed.front(), 5);
  EXPECT_EQ(crushed.back(), 18);
  EXPECT_EQ(crushed.size(), 14u);
  EXPECT_EQ(CountParticles(ModelBlood), 14u * 50u);
  // A player a whole height above is safe.
  SetUp();
  // Only 0.2 away on the floor, so height alone can spare the player.
  PlayerX = 5.2f;
  PlayerZ = 5;
  PlayerY = 1.0f;
  AddStone(3, 5, 5, 0);
  Creatures[0]->Update();
  EXPECT_EQ(Player().Energy, 100);
}

TEST_F(Missiles, StoneFallsIntoAHole) {
  Hole(7, 5);
  AddStone(3, 5, 5, 0);
  tcreature& s = *Creatures[0];
  int steps = 0;
  while (s.Y == 0 && steps < 100) {
    ASSERT_TRUE(s.Update());
    steps++;
  }
  // The first step whose cell is the hole (X >= 6.5) starts the fall there.
  EXPECT_EQ(steps, 16);
  float x = s.X;
  // Starts at 1 because the last step of the loop above already fell.
  int falling = 1;
  while (s.Update()) {
    EXPECT_FLOAT_EQ(s.X, x) << "straight down";
    falling++;
  }
  EXPECT_EQ(falling + 1, 63) << "falling steps, the one that ends it included";
  // Its cell was freed as it went.
  EXPECT_EQ(World[7][5].Occupant, 0);
}

TEST_F(Missiles, StoneBreaksOnWallsAndAtTheEdge) {
  Wall(6, 5);
  AddStone(3, 5, 5, 0);
  int steps = 0;
  while (Creatures[0]->Update()) steps++;
  // The fifth step ends at 5.48; the sixth would enter the wall cell at 5.576.
  EXPECT_EQ(steps, 5);
  ClearCreatures();
  AddStone(5, 20, 0, 0);
  steps = 0;
  while (Creatures[0]->Update()) steps++;
  EXPECT_EQ(steps, 15) << "-1.5 is off the grid";
}

TEST_F(Missiles, StoneRunningIntoAZombieKillsIt) {
  PlayerX = 30;
  PlayerZ = 30;
  World[9][5].Visible = 0;  // the zombie waits, asleep
  AddZombie(9, 5);
  AddStone(3, 8, 5, 0);
  Script({});
  for (int k = 0; k < 20 && Creatures.size() == 2; k++) UpdateCreatures();
  ASSERT_EQ(Creatures.size(), 1u);
  EXPECT_NE(dynamic_cast<tstone*>(Creatures[0].get()), nullptr);
  ASSERT_EQ(CountParticles(ModelZombieDead), 1u);
  for (const tparticle& p : Particles) {
    if (p.Model != ModelZombieDead) continue;
    EXPECT_GT(p.VX, 0.15f) << "thrown on with the stone";
  }
  EXPECT_EQ(Player().Score, 100);
}

TEST_F(Missiles, BlobBlocksItsCellForWalkers) {
  PlayerX = 14;
  PlayerZ = 10;
  AddBlob(11, 10);
  AddZombie(10.2f, 10);
  tcreature& z = *Creatures[1];
  // One step, to 10.36, would stay in cell 10; the refusal comes from looking three steps ahead,
  // to 10.68 in the blob's cell.
  EXPECT_FALSE(z.CellFree(0.16f, 0));
  for (int k = 0; k < 50; k++) UpdateCreatures();
  EXPECT_LT(CellOf(z.X), 11) << "never steps into the blob's cell";
  EXPECT_TRUE(Creatures[0]->Update());
  EXPECT_EQ(World[11][10].Occupant, 1);
  Creatures[0]->Draw();
  Creatures[0]->Die(1);  // whoever kills it: a body of model 0 and the mark cleared
  EXPECT_EQ(World[11][10].Occupant, 0);
}

}  // namespace
