#include "world/worldtick.h"

#include <gtest/gtest.h>

#include "world/interact.h"
#include "worldfixture.h"

namespace {

class TickTest : public PlayTest {
 protected:
  // Runs frames from the level loop's counter on; returns the frames (1-based) in which
  // creatures with this body model (stones or arrows) were added.
  std::vector<int> FramesWith(int32_t body, int frames) {
    std::vector<int> hits;
    for (int f = 1; f <= frames; f++) {
      int before = Count(body);
      WorldTick(int16_t(++counter));
      if (Count(body) > before) hits.push_back(f);
    }
    return hits;
  }
  int32_t counter = 0;
};

TEST_F(TickTest, CrumblingFloorStartsUnderfootAndCarriesThePlayerDown) {
  tcell& c = World[25][25];
  c.Kind = 5;
  World[30][30].Kind = 5;  // never stepped on: never moves
  for (int i = 0; i < 5; i++) WorldTick(0);
  EXPECT_EQ(c.Height, 0.0f);

  PlayerY = 0.3f;  // in the air: nothing starts
  CellStep(25, 25);
  EXPECT_EQ(c.Phase, 0.0f);
  PlayerY = 0;
  CellStep(25, 25);
  EXPECT_EQ(c.Phase, 0.01f);
  EXPECT_FLOAT_EQ(c.Height, -0.01f);
  PlayerY = c.Height;
  CellStep(25, 25);  // once only
  EXPECT_FLOAT_EQ(c.Height, -0.01f);

  int firstDrop = 0;
  for (int f = 1; f <= 200 && c.Model != -1; f++) {
    float before = c.Height;
    WorldTick(0);
    if (!firstDrop && c.Height < before) firstDrop = f;
    EXPECT_EQ(PlayerY, c.Height) << f;  // riding it
    EXPECT_EQ(PlayerVY, 0.0f) << f;
  }
  // The floor holds while Phase is not above 0.2; by the float sums of 0.01 a frame, Phase
  // first passes 0.2 in frame 19, where the drop begins.
  EXPECT_EQ(firstDrop, 19);
  EXPECT_EQ(c.Model, -1);
  EXPECT_LE(c.Height, -50.0f);
  EXPECT_EQ(World[30][30].Height, 0.0f);
  EXPECT_EQ(World[30][30].Phase, 0.0f);
}

TEST_F(TickTest, TileCreatorPadBecomesFloorOnceLeft) {
  tcell& pad = World[25][25];
  pad = HoleCell();
  pad.Kind = 10;
  PlayerY = 1.0f;  // jumping over it
  CellStep(25, 25);
  EXPECT_EQ(pad.Counter, 1);
  for (int i = 0; i < 3; i++) WorldTick(0);
  EXPECT_EQ(pad.Kind, 10);
  PlayerX = 26.0f;
  WorldTick(0);
  EXPECT_EQ(pad.Kind, 0);
  EXPECT_EQ(pad.Model, FloorModel);
  EXPECT_EQ(pad.Height, 0.0f);
  EXPECT_EQ(pad.Counter, 0);
}

TEST_F(TickTest, PlateOpensItsDoorAndRaisesItsHiddenWall) {
  tcell& plate = World[25][25];
  plate.Kind = 11;
  plate.Link = 3;
  World[30][30] = WallCell();
  World[30][30].Kind = 13;
  World[30][30].Link = 3;
  World[30][30].Variant = 4;
  World[30][30].Item = 6;
  World[31][30] = WallCell();
  World[31][30].Variant = 6;  // a wall beside the door: not the floor it becomes
  World[30][29].Variant = 9;  // the nearest floor gives the sunk door its look
  World[20][20].Kind = 12;
  World[20][20].Link = 3;
  World[20][20].Item = 5;
  World[20][20].Variant = 3;  // its floor, drawn over it while it rises
  World[19][20] = WallCell();
  World[19][20].Variant = 7;
  World[10][10].Kind = 13;  // another channel stays shut
  World[10][10].Link = 4;

  PlayerY = 0.2f;  // not standing on it: nothing
  CellStep(25, 25);
  EXPECT_EQ(plate.Link, 3);
  PlayerY = 0;
  CellStep(25, 25);
  EXPECT_EQ(plate.Link, 0);
  EXPECT_EQ(plate.Height, -0.05f);
  EXPECT_EQ(World[30][30].Kind, 1);
  EXPECT_EQ(World[10][10].Kind, 13);
  const tcell& hidden = World[20][20];
  EXPECT_EQ(hidden.Kind, 2);
  EXPECT_TRUE(hidden.Solid);
  EXPECT_EQ(hidden.Model, ModelWall);
  EXPECT_EQ(hidden.Variant, 7);
  EXPECT_EQ(hidden.FloorVariant, 3);
  EXPECT_EQ(hidden.Height, -2.0f);
  EXPECT_EQ(hidden.Item, 0);

  for (int f = 1; f <= 19; f++) {
    WorldTick(0);
    EXPECT_EQ(World[30][30].Kind, 1) << f;
    EXPECT_EQ(hidden.Kind, 2) << f;
  }
  WorldTick(0);
  const tcell& door = World[30][30];
  EXPECT_EQ(door.Kind, 0);
  EXPECT_FALSE(door.Solid);
  EXPECT_EQ(door.Model, FloorModel);
  EXPECT_EQ(door.Variant, 9);
  EXPECT_EQ(door.Item, 0);
  EXPECT_EQ(door.Link, 0);
  EXPECT_EQ(door.Height, 0.0f);
  EXPECT_EQ(hidden.Kind, 0);
  EXPECT_TRUE(hidden.Solid);
  EXPECT_NEAR(hidden.Height, 0.0, 1e-5);

  PlayerY = plate.Height;  // pressed once only
  World[10][10].Link = 0;
  CellStep(25, 25);
  EXPECT_EQ(plate.Height, -0.05f);
}

TEST_F(TickTest, TimedTrapsFireOnTheirPeriod) {
  World[10][10] = WallCell();
  World[10][10].Model = ModelRockTrap;
  World[10][10].Kind = 6;
  World[10][10].Period = 100;
  EXPECT_EQ(FramesWith(ModelRockDead, 300), (std::vector<int>{100, 200, 300}));

  SetUp();
  World[10][10] = WallCell();
  World[10][10].Kind = 7;
  World[10][10].Period = 100;
  EXPECT_EQ(FramesWith(ModelArrowDead, 303), (std::vector<int>{101, 202, 303}));

  SetUp();
  World[10][10] = WallCell();
  World[10][10].Kind = 6;
  World[10][10].Period = 40;
  World[10][10].Counter = 30;  // the file's start value
  EXPECT_EQ(FramesWith(ModelRockDead, 60), (std::vector<int>{10, 50}));

  SetUp();
  World[10][10] = WallCell();
  World[10][10].Kind = 7;
  World[10][10].Period = 0;
  EXPECT_EQ(FramesWith(ModelArrowDead, 3), (std::vector<int>{1, 2, 3}));
}

TEST_F(TickTest, TrapsFireAwayFromThemselvesIntoOpenCells) {
  World[0][10] = WallCell();
  World[0][10].Kind = 6;
  World[0][11] = WallCell();
  WorldTick(0);                     // Period 0: fires at once
  ASSERT_EQ(Creatures.size(), 2u);  // left is off the grid, up is a wall
  EXPECT_EQ(Creatures[0]->Dir, 3);
  EXPECT_EQ(Creatures[0]->X, 1.0f);
  EXPECT_EQ(Creatures[0]->DeathModel, ModelRockDead);
  EXPECT_EQ(Creatures[1]->Dir, 5);
  EXPECT_EQ(Creatures[1]->Z, 9.0f);

  ClearCreatures();
  ShootArrows(20, 20);
  ASSERT_EQ(Creatures.size(), 4u);
  const int32_t dirs[4] = {7, 3, 5, 1};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(Creatures[size_t(i)]->Dir, dirs[i]);
    EXPECT_EQ(Creatures[size_t(i)]->DeathModel, ModelArrowDead);
  }
}

TEST_F(TickTest, SpikesRiseTogetherAndHurtOnlyStandingPlayers) {
  World[25][25].Kind = 3;
  World[40][40].Kind = 3;
  PlayerY = 0.4f;  // jumping
  WorldTick(0);
  EXPECT_EQ(World[25][25].Kind, 4);
  EXPECT_EQ(World[25][25].Phase, 0.5f);
  EXPECT_EQ(EnergyLost(), 0);
  std::vector<int> ups;
  PlayerY = 0;
  for (int f = 2; f <= 120; f++) {
    int32_t kind = World[25][25].Kind;
    WorldTick(0);
    if (kind == 3 && World[25][25].Kind == 4) ups.push_back(f);
    EXPECT_EQ(World[25][25].Kind, World[40][40].Kind);
  }
  ASSERT_EQ(ups.size(), 3u);
  EXPECT_EQ(ups[1] - ups[0], 36);
  EXPECT_EQ(ups[2] - ups[1], 36);
  EXPECT_GE(EnergyLost(), 3 * 15);  // three times HurtPlayer(30)
  EXPECT_LE(EnergyLost(), 3 * 30);
}

TEST(DistanceFactor, FallsOffInQuarters) {
  EXPECT_EQ(DistanceFactor(0, 3), 1.0);
  EXPECT_EQ(DistanceFactor(3, 3), 1.0);
  EXPECT_EQ(DistanceFactor(4, 3), 0.75);
  EXPECT_EQ(DistanceFactor(6, 3), 0.25);
  EXPECT_EQ(DistanceFactor(7, 3), -1.0);
  EXPECT_EQ(DistanceFactor(6, 2), -1.0);
}

}  // namespace
