/*
 * Checks the grid rules that the rest of the world code leans on: which cell a coordinate falls
 * in, how the eight directions turn and step, what lies outside the grid, what the player sees and
 * which floor variant a cell takes over. The grid, the player and the scores are globals.
 * WorldTest therefore clears the cells before each test, and some tests call SetUp again midway
 * for a fresh grid. Anything else a test needs, such as the player's position, it sets itself.
 */
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "world/players.h"
#include "world/unit1.h"

namespace {

// Only model and variant are set; the rest keeps the defaults of tcell.
tcell Family(int32_t model, int32_t variant) {
  tcell c;
  c.Model = model;
  c.Variant = variant;
  return c;
}

// Every test starts from an open grid: nothing solid, nothing seen.
class WorldTest : public ::testing::Test {
 protected:
  // Clears cells and the guide flag only. The player's position and direction survive, which the
  // tests that call this midway rely on.
  void SetUp() override {
    for (auto& column : World)
      for (auto& c : column) c = tcell{};
    JumpGuide = false;
  }
  // The flag is global and halves scores, so it must not leak into later tests.
  void TearDown() override { JumpGuide = false; }
  static int SeenCount() {
    int n = 0;
    for (auto& column : World)
      for (auto& c : column) n += c.Visible == 2;
    return n;
  }
};

TEST(CellOf, Edges) {
  // The cases agree with adding a half and cutting toward zero. That makes cell 0 wider than the
  // others on its negative side: -1.49 gives -0.99 and so 0, while -1.5 gives -1.
  struct {
    float v;
    int32_t cell;
  } cases[] = {{-0.7f, 0},   {-1.5f, -1}, {-1.49f, 0},  {0.0f, 0},   {0.49f, 0},
               {0.5f, 1},    {10.0f, 10}, {10.49f, 10}, {10.5f, 11}, {49.0f, 49},
               {49.49f, 49}, {49.5f, 50}, {-0.5f, 0}};
  for (const auto& c : cases) EXPECT_EQ(CellOf(c.v), c.cell) << c.v;
}

// Huge values, infinity and NaN end one step outside the grid, at -1 or GridSize, where WorldCell
// answers with a solid wall. Converting them straight to an integer would be undefined.
TEST(CellOf, FarOffValuesStayOffTheGrid) {
  EXPECT_EQ(CellOf(1e30f), GridSize);
  EXPECT_EQ(CellOf(-1e30f), -1);
  EXPECT_EQ(CellOf(std::numeric_limits<float>::quiet_NaN()), -1);
  EXPECT_EQ(CellOf(std::numeric_limits<float>::infinity()), GridSize);
}

TEST(Directions, TurnsAndOpposites) {
  // Directions run from 1 to 8, so entry 0 is only padding. Turning wraps at both ends: right of 8
  // is 1, left of 1 is 8.
  const int32_t right[9] = {0, 2, 3, 4, 5, 6, 7, 8, 1};
  const int32_t left[9] = {0, 8, 1, 2, 3, 4, 5, 6, 7};
  const int32_t opposite[9] = {0, 5, 6, 7, 8, 1, 2, 3, 4};
  for (int32_t d = 1; d <= 8; d++) {
    EXPECT_EQ(TurnRight(d), right[d]) << d;
    EXPECT_EQ(TurnLeft(d), left[d]) << d;
    EXPECT_EQ(Opposite(d), opposite[d]) << d;
    EXPECT_EQ(TurnLeft(TurnRight(d)), d);
    EXPECT_EQ(Opposite(Opposite(d)), d);
  }
}

TEST(Directions, StepsMatchAngles) {
  for (int32_t d = 1; d <= 8; d++) {
    // Angles grow counterclockwise from +X, while direction numbers grow clockwise from +Z.
    // Direction 4 at 315 degrees therefore steps toward +X and -Z.
    double a = DirAngle[d] * std::numbers::pi / 180;
    // Each step points the way its angle does; straight steps 0.16, diagonal 0.13 per axis.
    double len = std::hypot(DirDX[d], DirDZ[d]);
    EXPECT_NEAR(DirDX[d] / len, std::cos(a), 1e-6) << d;
    EXPECT_NEAR(DirDZ[d] / len, std::sin(a), 1e-6) << d;
    if (d % 2) {
      EXPECT_FLOAT_EQ(len, 0.16f) << d;
    } else {
      EXPECT_FLOAT_EQ(std::fabs(DirDX[d]), 0.13f) << d;
      EXPECT_FLOAT_EQ(std::fabs(DirDZ[d]), 0.13f) << d;
    }
  }
  EXPECT_EQ(DirDZ[1], 0.16f);  // 1 is +Z
  EXPECT_EQ(DirDX[3], 0.16f);  // 3 is +X
  EXPECT_EQ(DirAngle[4], 315.0f);
  // A model facing 5 (-Z) is drawn unturned; facing 1 it is turned half round.
  EXPECT_DOUBLE_EQ(DirRotation(5), 0.0);
  // The sign matters here: half a turn is expected as minus pi, though plus pi would look the same
  // on screen.
  EXPECT_DOUBLE_EQ(DirRotation(1), -std::numbers::pi);
  EXPECT_DOUBLE_EQ(DirRotation(7), std::numbers::pi / 2);
}

TEST_F(WorldTest, OutsideCellsAreSolidWallsThatForgetWrites) {
  const int32_t probes[][2] = {{50, 0}, {-1, 10}, {10, 50}, {3, -1}, {50, 50}, {-1, -1}};
  for (const auto& p : probes) {
    tcell& c = WorldCell(p[0], p[1]);
    EXPECT_TRUE(c.Solid);
    EXPECT_EQ(c.Occupant, 1);
    EXPECT_EQ(c.Model, ModelWall);
    // A wall model equal to either of these special values would make the outside pass for
    // something other than a wall.
    EXPECT_NE(c.Model, -1);
    EXPECT_NE(c.Model, BreakableMarker);
    EXPECT_EQ(c.Item, 0);
    EXPECT_EQ(c.Kind, 0);
    // WorldCell hands out a writable reference, so a caller may scribble on an outside cell. The
    // next request must still return a fresh wall.
    c.Model = -1;
    c.Solid = false;
    c.Occupant = 0;
    c.Visible = 2;
    const tcell& again = WorldCell(p[0], p[1]);
    EXPECT_TRUE(again.Solid);
    EXPECT_EQ(again.Model, ModelWall);
    EXPECT_EQ(again.Occupant, 1);
    EXPECT_EQ(again.Visible, 0);
  }
  // None of the writes of Visible landed in a real cell.
  EXPECT_EQ(SeenCount(), 0);
}

TEST_F(WorldTest, InsideCellsAreTheGrid) {
  EXPECT_EQ(&WorldCell(0, 0), &World[0][0]);
  EXPECT_EQ(&WorldCell(49, 49), &World[49][49]);
  EXPECT_EQ(&WorldCell(3, 7), &World[3][7]);
}

TEST_F(WorldTest, MarkSeen) {
  EXPECT_FALSE(MarkSeen(50, 3));
  EXPECT_FALSE(MarkSeen(-1, 0));
  EXPECT_FALSE(MarkSeen(0, 50));
  EXPECT_FALSE(MarkSeen(0, -1));
  EXPECT_EQ(SeenCount(), 0);
  EXPECT_TRUE(MarkSeen(0, 49));
  EXPECT_EQ(World[0][49].Visible, 2);
  World[5][6].Solid = true;
  // The result tells whether sight goes on, not whether the cell was marked: a solid cell returns
  // false yet becomes seen.
  EXPECT_FALSE(MarkSeen(5, 6));
  EXPECT_EQ(World[5][6].Visible, 2);
  EXPECT_EQ(SeenCount(), 2);
}

TEST_F(WorldTest, SightReachesTwelveCells) {
  PlayerX = 10;
  PlayerZ = 10;
  for (int32_t dir = 1; dir <= 8; dir++) {
    // Wipes what the previous direction saw; the player stays at (10, 10).
    SetUp();
    PlayerDir = dir;
    SightPass();
    EXPECT_EQ(World[22][10].Visible, 2) << dir;
    EXPECT_EQ(World[23][10].Visible, 0) << dir;
    EXPECT_EQ(World[10][22].Visible, 2) << dir;
    EXPECT_EQ(World[10][23].Visible, 0) << dir;
    // Reach is measured as a straight distance: 8 cells on both axes are 11.3 away and seen, 9 on
    // both are 12.7 and not.
    EXPECT_EQ(World[18][18].Visible, 2) << dir;
    EXPECT_EQ(World[19][19].Visible, 0) << dir;
    EXPECT_EQ(World[0][10].Visible, 2) << dir;  // 10 cells along -X, within reach
    EXPECT_EQ(World[10][10].Visible, 2) << dir;
  }
}

TEST_F(WorldTest, SightStopsAtWallsAndGridEdge) {
  PlayerX = 20;
  PlayerZ = 20;
  PlayerDir = 1;
  World[20][21].Solid = true;
  SightPass();
  EXPECT_EQ(World[20][21].Visible, 2);  // the wall is seen
  EXPECT_EQ(World[20][22].Visible, 0);  // what is behind it is not
  EXPECT_EQ(World[21][22].Visible, 2);  // beside it, sight passes

  // Also removes the wall placed above.
  SetUp();
  PlayerX = 0.2f;  // near the corner, rays leave the grid without reading outside
  // This position falls in cell (0, 49), so the cells 12 steps along +X and -Z are the ones
  // checked.
  PlayerZ = 49.4f;
  SightPass();
  EXPECT_EQ(World[0][49].Visible, 2);
  EXPECT_EQ(World[12][49].Visible, 2);
  EXPECT_EQ(World[0][37].Visible, 2);
}

TEST_F(WorldTest, PlayerInsideSolidCellSeesOnlyIt) {
  PlayerX = 5;
  PlayerZ = 5;
  PlayerDir = 3;
  World[5][5].Solid = true;
  // The player's own cell is marked before its solidity stops the sight.
  SightPass();
  EXPECT_EQ(World[5][5].Visible, 2);
  EXPECT_EQ(SeenCount(), 1);
}

TEST_F(WorldTest, FloorVariantNear) {
  // Variants placed below are never 0, so a result of 0 can only mean that no cell of this model
  // was found.
  const int32_t model = 7;
  EXPECT_EQ(FloorVariantNear(10, 10, model), 0);  // none anywhere

  // Cells pile up from here on without a reset, so each new one has to win or lose against those
  // already placed.
  World[10][10] = Family(model, 9);  // the centre is never tried
  EXPECT_EQ(FloorVariantNear(10, 10, model), 0);

  World[12][10] = Family(model, 2);
  EXPECT_EQ(FloorVariantNear(10, 10, model), 2);
  // Distance counts in square rings, so a diagonal neighbour is as near as a straight one.
  World[11][11] = Family(model, 1);  // distance 1 beats distance 2
  EXPECT_EQ(FloorVariantNear(10, 10, model), 1);
  World[11][10] = Family(model, 3);  // (x + 1, z) ...
  World[10][11] = Family(model, 4);  // ... loses to (x, z + 1)
  EXPECT_EQ(FloorVariantNear(10, 10, model), 4);
  World[9][9] = Family(model, 5);  // the corner (x - 1, z - 1) comes after them
  EXPECT_EQ(FloorVariantNear(10, 10, model), 4);
  World[10][9] = Family(model, 6);  // (x, z - 1) comes first of all
  EXPECT_EQ(FloorVariantNear(10, 10, model), 6);
}

TEST_F(WorldTest, FloorVariantNearAtEdgesAndFarAway) {
  const int32_t model = 7;
  World[49][49] = Family(model, 8);
  EXPECT_EQ(FloorVariantNear(0, 0, model), 8);  // distance 49, the last ring
  EXPECT_EQ(FloorVariantNear(49, 0, model), 8);
  EXPECT_EQ(FloorVariantNear(49, 48, model), 8);
  // From the corners the search runs over the whole grid for a model nobody placed, and most of
  // each ring lies outside.
  for (int32_t x : {0, 49})
    for (int32_t z : {0, 49}) EXPECT_EQ(FloorVariantNear(x, z, model + 1), 0);
}

TEST_F(WorldTest, AddScore) {
  // Not player 1, so that points credited to a fixed slot would show up in Players[1].
  CurrentPlayer = 3;
  struct {
    bool guide;
    int32_t start, n, expected;
  } cases[] = {
      {false, 0, 100, 100},
      {true, 0, 100, 50},
      {true, 0, 20, 10},
      {true, 0, 7, 3},
      {true, 0, -7, -3},                      // halving truncates toward zero
      {false, 2147483600, 100, -2147483596},  // wraps at 32 bits
      {true, 2147483640, 20, -2147483646},
  };
  for (const auto& c : cases) {
    JumpGuide = c.guide;
    Players[3].Score = c.start;
    Players[1].Score = 0;
    AddScore(c.n);
    EXPECT_EQ(Players[3].Score, c.expected) << c.start << " + " << c.n << " guide " << c.guide;
    EXPECT_EQ(Players[1].Score, 0);
  }
  // Global as well, so it is put back for the tests that follow.
  CurrentPlayer = 1;
}

}  // namespace
