/*
 * Checks how particles and shots move and end, by putting entries into the global lists, stepping
 * them and reading back positions, speeds and what is left. The PlayField fixture rebuilds grid,
 * lists and player before each test, and its random source records every request in Draws, so a
 * test can pin both an outcome and the draws behind it. Script empties that record, so it has to
 * come just before the call being measured. Several setups start just short of a half-way line
 * between cells, because positions round to the nearest cell.
 */
#include "world/particles.h"

#include <gtest/gtest.h>

#include "playfield.h"

namespace {

using Particles_ = PlayField;
using ShotsTest = PlayField;

// The scale takes one draw from 0 to 100 as a percentage of the way from minimum to maximum: 50
// between 0.1 and 0.5 gives 0.1 + 0.4 x 0.5 = 0.3. The draw is made even when both ends are equal.
TEST_F(Particles_, ScaleIsDrawnBetweenMinimumAndMaximum) {
  struct {
    int32_t draw;
    float min, max, scale;
  } cases[] = {{0, 0.2f, 0.6f, 0.2f},
               {100, 0.2f, 0.6f, 0.6f},
               {50, 0.1f, 0.5f, 0.3f},
               {77, 1.0f, 1.0f, 1.0f}};
  for (auto& c : cases) {
    Particles.clear();
    Script({c.draw});
    AddParticle(ModelBlood, 1, 2, 3, 0, 0, 0, 0, 0, 0, c.min, c.max, 0.5f);
    ASSERT_EQ(Particles.size(), 1u);
    EXPECT_FLOAT_EQ(Particles[0].Scale, c.scale) << c.draw;
    EXPECT_FLOAT_EQ(Particles[0].ScaleFactor, c.scale * 0.5f);
    EXPECT_EQ(Draws, std::vector<int32_t>{101});
  }
}

TEST_F(Particles_, EmptyListsDoNothing) {
  MoveParticles();
  DrawParticles();
  MoveShots();
  DrawShots();
  EXPECT_TRUE(Particles.empty());
  EXPECT_TRUE(Shots.empty());
  EXPECT_TRUE(Draws.empty());
}

TEST_F(Particles_, FallsUnderGravitySpinsAndVanishesBelowItsFloor) {
  AddParticle(ModelBlood, 10, 1.0f, 10, 0.1f, 0.2f, 0, 0, 0, 0, 1, 1, 1);
  MoveParticles();
  ASSERT_EQ(Particles.size(), 1u);
  // Gravity takes 0.05 off the speed before the speed is added to the height: 0.2 becomes 0.15,
  // then 1.0 becomes 1.15. The other order would give 1.2 and change the step count below.
  EXPECT_FLOAT_EQ(Particles[0].VY, 0.15f);
  EXPECT_FLOAT_EQ(Particles[0].Y, 1.15f);
  EXPECT_FLOAT_EQ(Particles[0].X, 10.1f);
  EXPECT_FLOAT_EQ(Particles[0].RX, 0.1f);
  int steps = 1;
  while (!Particles.empty() && steps < 100) {
    MoveParticles();
    steps++;
  }
  // 1.0 + sum of (0.2 - 0.05 k) goes below 0 at step 11.
  EXPECT_EQ(steps, 11);
}

TEST_F(Particles_, OverAHoleFallsPastMinusFifty) {
  // Hole puts this cell's floor at -50, so the fall goes on past 0: the height is -49.5 after 44
  // steps and -51.75 after 45.
  Hole(10, 10);
  AddParticle(ModelBlood, 10, 0, 10, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  int steps = 0;
  while (!Particles.empty() && steps < 200) {
    MoveParticles();
    steps++;
  }
  // -0.05 k (k + 1) / 2 < -50 first at k = 45.
  EXPECT_EQ(steps, 45);
}

TEST_F(Particles_, OnlyCasingsBounceOffWalls) {
  Wall(11, 10);
  AddParticle(ModelBlood, 10.45f, 5, 10, 0.1f, 0, 0, 0, 0, 0, 1, 1, 1);
  AddParticle(ModelShell, 10.45f, 5, 10, 0.1f, 0, 0, 0, 0, 0, 1, 1, 1);
  // Both start in cell 10, and a step of 0.1 would reach 10.55, inside wall cell 11. Blood is
  // removed; the casing's speed is reversed before it is applied, so it ends at 10.35.
  MoveParticles();
  ASSERT_EQ(Particles.size(), 1u);
  EXPECT_EQ(Particles[0].Model, ModelShell);
  EXPECT_FLOAT_EQ(Particles[0].VX, -0.1f);
  EXPECT_FLOAT_EQ(Particles[0].X, 10.35f);
}

TEST_F(Particles_, CasingIntoACornerReversesBothAndStillVanishesInAWall) {
  Wall(11, 10);
  Wall(10, 11);
  AddParticle(ModelShell, 10.45f, 5, 10.45f, 0.1f, 0, 0.1f, 0, 0, 0, 1, 1, 1);
  MoveParticles();
  ASSERT_EQ(Particles.size(), 1u);
  EXPECT_FLOAT_EQ(Particles[0].VX, -0.1f);
  EXPECT_FLOAT_EQ(Particles[0].VZ, -0.1f);
  // Passing a lone corner diagonally, a casing that reaches a wall vanishes all the same.
  Particles.clear();
  // With only the diagonal cell solid, a step along X alone or Z alone ends in an open cell, so
  // neither speed is reversed and the casing arrives at (10.55, 10.55), inside the wall.
  World[11][10].Solid = World[10][11].Solid = false;
  Wall(11, 11);
  AddParticle(ModelShell, 10.45f, 5, 10.45f, 0.1f, 0, 0.1f, 0, 0, 0, 1, 1, 1);
  MoveParticles();
  EXPECT_TRUE(Particles.empty());
}

TEST_F(Particles_, OnlyALandingCasingClicks) {
  AddParticle(ModelBlood, 10, 0.01f, 10, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  AddParticle(ModelShell, 12, 0.01f, 12, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  // Adding a particle draws for its scale, so the record is emptied here to leave only what
  // landing asks for.
  Script({});
  MoveParticles();
  EXPECT_TRUE(Particles.empty());
  EXPECT_EQ(Draws, std::vector<int32_t>{2}) << "one of the two shell sounds, once";
}

TEST_F(Particles_, LeavingTheGridVanishesWithoutReadingOffIt) {
  struct {
    float x, z, vx, vz;
    int32_t model;
  } cases[] = {{0, 10, -1.6f, 0, 0},
               {49, 10, 0.6f, 0, 0},
               {10, -1.4f, 0, -0.2f, 0},
               {10, 49.4f, 0, 0.2f, 0},
               {-1.6f, 10, 0, 0, 0}};
  for (auto& c : cases) {
    for (int32_t model : {ModelBlood, ModelShell}) {
      Particles.clear();
      AddParticle(model, c.x, 5, c.z, c.vx, 0, c.vz, 0, 0, 0, 1, 1, 1);
      MoveParticles();
      MoveParticles();
      // A casing may have turned back at the edge, so a survivor is allowed as long as it stands
      // on the grid; blood has to be gone.
      for (const tparticle& p : Particles) {
        EXPECT_GE(CellOf(p.X), 0);
        EXPECT_LE(CellOf(p.X), 49);
        EXPECT_GE(CellOf(p.Z), 0);
        EXPECT_LE(CellOf(p.Z), 49);
      }
      if (model == ModelBlood) {
        EXPECT_TRUE(Particles.empty()) << c.x << "," << c.z;
      }
    }
  }
}

TEST_F(ShotsTest, FliesOneAndAHalfStepsAndIgnoresHeight) {
  Hole(11, 10);
  World[12][10].Height = 3;
  Shots.push_back({10, 1.5f, 10, 3});
  Shots.push_back({10, 1.5f, 10, 2});
  for (int i = 0; i < 5; i++) MoveShots();
  ASSERT_EQ(Shots.size(), 2u);
  EXPECT_NEAR(Shots[0].X, 10 + 5 * 0.24, 1e-5);
  EXPECT_FLOAT_EQ(Shots[0].Z, 10);
  EXPECT_NEAR(Shots[1].X, 10 + 5 * 0.195, 1e-5);
  EXPECT_NEAR(Shots[1].Z, 10 + 5 * 0.195, 1e-5);
  EXPECT_FLOAT_EQ(Shots[0].Y, 1.5f);
}

TEST_F(ShotsTest, StopsInASolidCellWithoutMoving) {
  Wall(10, 10);
  Shots.push_back({10, 1, 10, 3});
  Shots.push_back({5, 1, 5, 3});
  // The cell is tested before the shot moves: the first shot goes at once, the second advances by
  // 0.24.
  MoveShots();
  ASSERT_EQ(Shots.size(), 1u);
  EXPECT_FLOAT_EQ(Shots[0].X, 5.24f);
  // A shot that has just entered a wall goes in the next step.
  Wall(6, 5);
  // 5.4 still rounds to cell 5, so the next step carries the shot to 5.64, inside wall cell 6, and
  // only the step after that finds it there.
  Shots[0].X = 5.4f;
  MoveShots();
  EXPECT_EQ(Shots.size(), 1u);
  MoveShots();
  EXPECT_TRUE(Shots.empty());
}

TEST_F(ShotsTest, BreaksABreakableWall) {
  for (bool guide : {false, true}) {
    // Each pass needs a fresh grid and score. JumpGuide is set afterwards because SetUp clears it.
    SetUp();
    JumpGuide = guide;
    World[20][20] = tcell{};
    World[20][20].Model = BreakableMarker;
    World[20][20].Solid = true;
    World[20][20].Variant = 4;
    World[20][20].Item = 9;
    World[20][20].Kind = 0;
    World[20][19].Variant = 7;  // the first floor tile around gives its look
    Shots.push_back({20.2f, 1, 19.8f, 1});
    Script({});
    MoveShots();
    EXPECT_TRUE(Shots.empty());
    ASSERT_EQ(Particles.size(), 11u);
    // Fragments start at the cell's centre, not at the shot's (20.2, 19.8), and take the broken
    // wall's variant. They have not been moved yet, so VY is still the launch speed.
    for (const tparticle& p : Particles) {
      EXPECT_EQ(p.Model, ModelWall + 4);
      EXPECT_FLOAT_EQ(p.X, 20);
      EXPECT_FLOAT_EQ(p.Y, 0);
      EXPECT_FLOAT_EQ(p.Z, 20);
      EXPECT_GE(p.VY, 0.4f);
      EXPECT_LE(p.VY, 0.8f);
      EXPECT_GE(p.Scale, 0.1f);
      EXPECT_LE(p.Scale, 0.5f);
    }
    const tcell& c = World[20][20];
    EXPECT_EQ(c.Model, FloorModel);
    EXPECT_EQ(c.Variant, 7);
    EXPECT_FALSE(c.Solid);
    EXPECT_EQ(c.Item, 0);
    EXPECT_EQ(Player().Score, guide ? 10 : 20);
    // Each fragment: VX, VY, VZ, three turns, its scale.
    std::vector<int32_t> one = {61, 41, 61, 360, 360, 360, 101};
    // Eleven fragments with seven draws each make 77; a changed order of draws would show in the
    // first seven.
    ASSERT_EQ(Draws.size(), 77u);
    EXPECT_EQ(std::vector<int32_t>(Draws.begin(), Draws.begin() + 7), one);
    // The next shot passes through.
    Shots.push_back({20, 1, 20, 1});
    MoveShots();
    EXPECT_EQ(Shots.size(), 1u);
  }
}

TEST_F(ShotsTest, GoneOnceItsCellLeavesTheGrid) {
  struct {
    float x, z;
    bool kept;
  } cases[] = {{-0.5f, 10, true},  {-1.4f, 10, true},  {-1.5f, 10, false}, {49.49f, 10, true},
               {49.5f, 10, false}, {10, -1.5f, false}, {10, 49.5f, false}, {10, 60, false}};
  for (auto& c : cases) {
    Shots.clear();
    Shots.push_back({c.x, 1, c.z, 1});
    MoveShots();
    EXPECT_EQ(Shots.size(), c.kept ? 1u : 0u) << c.x << "," << c.z;
  }
}

TEST_F(ShotsTest, AStrayDirectionIsDropped) {
  // Both shots start over open floor in mid-grid, so neither a wall nor the edge can be what
  // removes them.
  Shots.push_back({10, 1, 10, 9});
  Shots.push_back({10, 1, 10, 0});
  MoveShots();
  EXPECT_TRUE(Shots.empty());
}

}  // namespace
