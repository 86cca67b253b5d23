#include "world/monsters.h"

#include <gtest/gtest.h>

#include "playfield.h"

namespace {

using Monsters = PlayField;

// A corridor along X at row z, walls everywhere else.
void Corridor(int32_t z, int32_t fromX, int32_t toX) {
  for (int32_t x = 0; x < GridSize; x++)
    for (int32_t zz = 0; zz < GridSize; zz++)
      if (zz != z || x < fromX || x > toX) PlayField::Wall(x, zz);
}

TEST_F(Monsters, SpawnersSetKindDirectionAndBody) {
  AddZombie(3, 4);
  AddWarrior(5, 6);
  AddGhost(7, 8);
  ASSERT_EQ(Creatures.size(), 3u);
  EXPECT_NE(dynamic_cast<tzombie*>(Creatures[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<twarrior*>(Creatures[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<tghost*>(Creatures[2].get()), nullptr);
  EXPECT_EQ(Creatures[0]->DeathModel, ModelZombieDead);
  EXPECT_EQ(Creatures[1]->DeathModel, ModelWarriorDead);
  EXPECT_EQ(Creatures[2]->DeathModel, ModelGhostDead);
  for (auto& c : Creatures) EXPECT_EQ(c->Dir, 1);
  EXPECT_EQ(World[3][4].Occupant, 1);
  EXPECT_EQ(World[7][8].Occupant, 1);
}

TEST_F(Monsters, ZombieChasesAlongACorridorAndStopsAtAWall) {
  Corridor(10, 2, 7);
  PlayerX = 20;  // beyond the wall at x = 8
  PlayerZ = 10;
  AddZombie(3, 10);
  tcreature& z = *Creatures[0];
  std::vector<float> xs;
  for (int step = 0; step < 300; step++) {
    ASSERT_TRUE(z.Update());
    xs.push_back(z.X);
    // Never into a wall: its cell stays in the corridor.
    ASSERT_EQ(CellOf(z.Z), 10);
    ASSERT_LE(CellOf(z.X), 7);
  }
  // The first steps go straight at D / 3.5 per step.
  EXPECT_NEAR(xs[0], 3 + 0.16 / 3.5, 1e-6);
  EXPECT_NEAR(xs[9], 3 + 10 * 0.16 / 3.5, 1e-5);
  // It comes to rest before the wall: three steps ahead (0.48) would be in the wall cell.
  EXPECT_GT(z.X, 7.5f - 0.48f - 0.16f / 3.5f);
  EXPECT_EQ(xs[299], xs[250]);
  EXPECT_EQ(World[CellOf(z.X)][10].Occupant, 1);
  EXPECT_EQ(Player().Energy, 100);
}

TEST_F(Monsters, DirectionTowardThePlayer) {
  struct {
    float dx, dz;  // player minus creature
    int32_t dir;
    bool moving;
  } cases[] = {{-1, -1, 6, true}, {-1, 0, 7, true}, {-1, 1, 8, true},
               {0, -1, 5, true},  {0, 1, 1, true},  {1, -1, 4, true},
               {1, 0, 3, true},   {1, 1, 2, true},  {0, 0, 4, false}};
  for (auto& c : cases) {
    ClearCreatures();
    PlayerX = 20 + c.dx * 5;
    PlayerZ = 20 + c.dz * 5;
    AddZombie(20, 20);
    Creatures[0]->Dir = 4;
    Creatures[0]->Update();
    EXPECT_EQ(Creatures[0]->Dir, c.dir) << c.dx << "," << c.dz;
    EXPECT_EQ(Creatures[0]->Moving, c.moving);
  }
}

TEST_F(Monsters, ANeighbourDirectionIsTakenWhenTheWayIsShut) {
  // The wall three steps ahead in direction 3; direction 2 is tried next, then 4. From
  // x = 20.05 only the straight probe (0.48 ahead) reaches the wall, the diagonal ones (0.39)
  // stay in the creature's own cell: with both neighbours open, 2 comes first.
  Wall(21, 20);
  struct {
    float x, z;
    int32_t dir;
    bool moving;
  } cases[] = {{20.2f, 20.3f, 2, true},
               {20.2f, 19.6f, 4, true},
               {20.2f, 20.0f, 3, false},
               {20.05f, 20.0f, 2, true}};
  for (auto& c : cases) {
    ClearCreatures();
    PlayerX = 30;
    PlayerZ = c.z;
    AddZombie(c.x, c.z);
    Creatures[0]->Update();
    EXPECT_EQ(Creatures[0]->Dir, c.dir) << c.x << "," << c.z;
    EXPECT_EQ(Creatures[0]->Moving, c.moving) << c.x << "," << c.z;
  }
}

// The stop before a wall looks three steps ahead. A one-cell corridor along +Z ends at the
// wall cell z = 22 (from 21.5 on): from 21.15 the wall is three steps ahead (21.63) but not
// two (21.47), and the diagonal probes (21.54) meet it too, so the walker stands; from 20.9
// even three steps stay in the corridor and it walks.
TEST_F(Monsters, WalkersStopWhenTheWallIsThreeStepsAhead) {
  for (int32_t x = 0; x < GridSize; x++)
    for (int32_t z = 0; z < GridSize; z++)
      if (x != 20 || z < 10 || z > 21) Wall(x, z);
  PlayerX = 20;
  PlayerZ = 30;
  struct {
    bool warrior;
    float z;
    bool walks;
  } cases[] = {
      {false, 21.15f, false}, {false, 20.9f, true}, {true, 21.15f, false}, {true, 20.9f, true}};
  for (auto& c : cases) {
    ClearCreatures();
    if (c.warrior)
      AddWarrior(20, c.z);
    else
      AddZombie(20, c.z);
    ASSERT_TRUE(Creatures[0]->Update());
    EXPECT_EQ(Creatures[0]->Moving, c.walks) << c.warrior << " " << c.z;
    EXPECT_EQ(Creatures[0]->Z > c.z, c.walks) << c.warrior << " " << c.z;
    EXPECT_EQ(Creatures[0]->Dir, 1);
  }
}

// Each kind's own step: ten steps straight at a distant player on open floor go ten times
// the direction's step divided by 3.5 (zombie), 5 (warrior) or 7 (ghost).
TEST_F(Monsters, EachKindStepsItsOwnFractionOfTheDirection) {
  PlayerX = 10;
  PlayerZ = 40;
  struct {
    const char* kind;
    double divisor;
  } cases[] = {{"zombie", 3.5}, {"warrior", 5}, {"ghost", 7}};
  for (auto& c : cases) {
    ClearCreatures();
    const std::string kind = c.kind;
    if (kind == "zombie") AddZombie(10, 10);
    if (kind == "warrior") AddWarrior(10, 10);
    if (kind == "ghost") AddGhost(10, 10);
    for (int step = 0; step < 10; step++) ASSERT_TRUE(Creatures[0]->Update());
    EXPECT_NEAR(Creatures[0]->Z, 10 + 10 * 0.16 / c.divisor, 1e-5) << kind;
    EXPECT_FLOAT_EQ(Creatures[0]->X, 10) << kind;
  }
}

// A shot is judged within 0.8 of a zombie or a warrior (the warrior's longer reach is for its
// blow only); a shot farther off flies on untouched.
TEST_F(Monsters, ShotsAreJudgedWithinPointEight) {
  PlayerX = 30;
  PlayerZ = 30;
  PlayerDir = 3;  // not facing the warrior's front
  struct {
    bool warrior;
    float distance;
    bool judged;
  } cases[] = {{false, 0.75f, true}, {false, 1.0f, false}, {false, 1.3f, false},
               {true, 0.75f, true},  {true, 1.0f, false},  {true, 1.3f, false}};
  for (auto& c : cases) {
    ClearCreatures();
    Shots.clear();
    World[10][10].Visible = 0;  // not yet seen: it stands still, so the distance holds
    if (c.warrior)
      AddWarrior(10, 10);
    else
      AddZombie(10, 10);
    Shots.push_back({10 + c.distance, 1, 10, 3});
    Script({0, 99});  // loudness, then a roll that misses
    ASSERT_TRUE(Creatures[0]->Update());
    EXPECT_EQ(Shots.empty(), c.judged) << c.warrior << " " << c.distance;
  }
}

TEST_F(Monsters, StrikeTiming) {
  struct {
    bool warrior;
    float distance;
    int32_t blow;
  } cases[] = {{false, 0.79f, 18}, {true, 1.19f, 36}};
  for (auto& c : cases) {
    ClearCreatures();
    Player().Energy = 1000;
    PlayerZ = 10 + c.distance;
    if (c.warrior)
      AddWarrior(10, 10);
    else
      AddZombie(10, 10);
    tcreature& k = *Creatures[0];
    std::vector<int> struck;
    Script({});
    SetRandomSource([](int32_t) { return 0; });  // every blow takes its least, blow / 2
    for (int step = 1; step <= 45; step++) {
      int32_t before = Player().Energy;
      ASSERT_TRUE(k.Update());
      EXPECT_TRUE(k.Attacking);
      EXPECT_FALSE(k.Moving);
      if (Player().Energy != before) {
        EXPECT_EQ(before - Player().Energy, c.blow / 2);
        struck.push_back(step);
      }
    }
    EXPECT_EQ(struck, (std::vector<int>{1, 21, 41})) << (c.warrior ? "warrior" : "zombie");
    // Leaving the reach resets the phase: the next blow lands at once.
    PlayerZ = 10 + c.distance + 0.2f;
    k.Update();
    EXPECT_EQ(k.AttackPhase, 0);
    EXPECT_FALSE(k.Attacking);
  }
}

TEST_F(Monsters, PotionsChangeTheChase) {
  PlayerX = 10.5f;
  PlayerZ = 10;
  // Invisible: no blow, no walk.
  InvisibleTimer = 10;
  AddZombie(10, 10);
  EXPECT_TRUE(Creatures[0]->Update());
  EXPECT_EQ(Player().Energy, 100);
  EXPECT_FLOAT_EQ(Creatures[0]->X, 10);
  // Blessed: turned away.
  InvisibleTimer = 0;
  BlessTimer = 10;
  PlayerX = 15;
  Creatures[0]->Update();
  EXPECT_EQ(Creatures[0]->Dir, 7);
  EXPECT_LT(Creatures[0]->X, 10);
  // Invincible within reach, at any height: the walker dies.
  BlessTimer = 0;
  InvincibleTimer = 10;
  PlayerX = Creatures[0]->X + 0.5f;
  PlayerY = -3;
  EXPECT_FALSE(Creatures[0]->Update());
  EXPECT_EQ(Player().Score, 100);
  EXPECT_EQ(form.KillCount, 1);
  EXPECT_EQ(CountParticles(ModelZombieDead), 1u);
}

TEST_F(Monsters, APlayerDownInAPitIsNotStruck) {
  PlayerZ = 10.5f;
  PlayerY = -0.6f;
  PlayerX = 10;
  AddZombie(10, 10);
  AddGhost(11, 10.5f);
  for (int k = 0; k < 5; k++) UpdateCreatures();
  EXPECT_EQ(Player().Energy, 100);
  EXPECT_FALSE(Creatures[0]->Attacking);
}

TEST_F(Monsters, RisingWallAndStoneKill) {
  AddZombie(10, 10);
  World[10][10].Kind = 2;
  Creatures[0]->Dir = 7;
  Script({0, 0, 20, 0, 20});
  EXPECT_FALSE(Creatures[0]->Update());
  ASSERT_EQ(Particles.size(), 1u);
  EXPECT_LT(Particles[0].VX, -0.1f);  // its own direction, -X
  ClearCreatures();
  Particles.clear();
  World[10][10].Kind = 0;
  AddWarrior(10, 10);
  World[10][10].Occupant = 99 + 1;  // a stone rolling +Z
  Script({0, 0, 20, 0, 20});
  EXPECT_FALSE(Creatures[0]->Update());
  ASSERT_EQ(Particles.size(), 1u);
  EXPECT_GT(Particles[0].VZ, 0.1f);
  EXPECT_EQ(World[10][10].Occupant, 0);
}

TEST_F(Monsters, ShotsAreJudgedFromTheLastAndAMissStillTakesTheShot) {
  PlayerX = 30;
  PlayerZ = 30;
  AddZombie(10, 10);
  Shots.push_back({10.3f, 1, 10, 3});  // judged second
  Shots.push_back({9.8f, 1, 10, 3});   // judged first
  Shots.push_back({12, 1, 10, 3});     // out of reach
  Player().Gun = 1;
  // Both miss: loudness, roll (30 needed below) each.
  Script({0, 30, 0, 99});
  EXPECT_TRUE(Creatures[0]->Update());
  ASSERT_EQ(Shots.size(), 1u);
  EXPECT_FLOAT_EQ(Shots[0].X, 12);
  EXPECT_EQ(std::vector<int32_t>(Draws.end() - 4, Draws.end()),
            (std::vector<int32_t>{51, 100, 51, 100}));
}

TEST_F(Monsters, KillChanceByTheGunInHand) {
  struct {
    int32_t gun, chance;
  } cases[] = {{0, 30}, {1, 30}, {2, 25}, {3, 40}, {7, 30}};
  for (auto& c : cases)
    for (int32_t roll : {c.chance - 1, c.chance}) {
      SetUp();
      PlayerX = 30;
      PlayerZ = 30;
      Player().Gun = c.gun;
      AddZombie(10, 10);
      Shots.push_back({10, 1, 10.5f, 3});
      // Nothing before the shot draws here; then loudness, roll.
      Script({0, roll});
      bool alive = Creatures[0]->Update();
      EXPECT_EQ(alive, roll >= c.chance) << "gun " << c.gun << " roll " << roll;
      EXPECT_TRUE(Shots.empty());
    }
}

TEST_F(Monsters, ZombieShotDeadScreamsTwiceAndFliesWithThePlayersFacing) {
  PlayerX = 30;
  PlayerZ = 30;
  PlayerDir = 3;
  AddZombie(10, 10);
  Shots.push_back({10, 1, 10.5f, 5});
  Script({0, 0, 0, 0, 0, 20, 0, 20});
  EXPECT_FALSE(Creatures[0]->Update());
  // The recorded draws of this one update: loudness, roll, scream, then Die's own.
  EXPECT_EQ(Draws, (std::vector<int32_t>{51, 100, 2, 2, 21, 41, 31, 41, 360, 360, 360, 101}));
  ASSERT_EQ(Particles.size(), 1u);
  EXPECT_GT(Particles[0].VX, 0.19f);
  EXPECT_TRUE(Shots.empty());
  EXPECT_EQ(World[10][10].Occupant, 0);
}

TEST_F(Monsters, WarriorsShieldCatchesShotsFromTheFront) {
  PlayerX = 10;
  PlayerZ = 20;  // +Z of the warrior: it turns to face 1
  PlayerDir = 5;
  AddWarrior(10, 10);
  twarrior& w = static_cast<twarrior&>(*Creatures[0]);
  Shots.push_back({10, 1, 10.2f, 5});
  EXPECT_TRUE(w.Update());
  EXPECT_EQ(w.Dir, 1);
  EXPECT_EQ(w.ShieldTimer, 252);
  EXPECT_TRUE(Shots.empty());
  // Standing still with its direction frozen while the shield holds: 62 more steps.
  float z = w.Z;
  PlayerX = 20;
  for (int step = 1; step <= 62; step++) {
    w.Update();
    ASSERT_EQ(w.Dir, 1) << step;
    ASSERT_FLOAT_EQ(w.Z, z) << step;
    ASSERT_EQ(w.ShieldTimer, 252 - 4 * step);
  }
  w.Update();
  EXPECT_EQ(w.ShieldTimer, 0);
  EXPECT_EQ(w.Dir, 2) << "turned and walking again";
  // From any other facing the shot is judged, and the body flies on with the shot.
  PlayerDir = 3;
  PlayerX = 10;
  Shots.push_back({w.X, 1, w.Z, 7});
  Script({0, 0, 0, 0, 20, 0, 20});
  EXPECT_FALSE(w.Update());
  ASSERT_EQ(Particles.size(), 1u);
  EXPECT_LT(Particles[0].VX, -0.19f);
  EXPECT_EQ(std::vector<int32_t>(Draws.begin(), Draws.begin() + 4),
            (std::vector<int32_t>{51, 100, 2, 21}))
      << "no scream of its own";
}

TEST_F(Monsters, GhostPassesWallsAndDrainsEnergy) {
  for (int32_t z = 0; z < GridSize; z++) Wall(12, z);
  PlayerX = 16;
  PlayerZ = 10;
  AddGhost(10, 10);
  tghost& g = static_cast<tghost&>(*Creatures[0]);
  int steps = 0;
  while (Distance(PlayerX, PlayerZ, g.X, g.Z) >= 1.4f && steps < 2000) {
    ASSERT_TRUE(g.Update());
    EXPECT_EQ(WorldCell(CellOf(g.X), CellOf(g.Z)).Occupant, 2);
    steps++;
  }
  EXPECT_GT(g.X, 12.5f) << "through the wall";
  EXPECT_EQ(Player().Energy, 100);
  // In reach: 1 or 2 energy every step, its sound every 15 steps.
  Script({});
  std::vector<int> sounded;
  for (int step = 1; step <= 31; step++) {
    int32_t e = Player().Energy;
    g.Update();
    EXPECT_GE(e - Player().Energy, 1);
    EXPECT_LE(e - Player().Energy, 2);
    if (g.SoundDelay == 15) sounded.push_back(step);
  }
  EXPECT_EQ(sounded, (std::vector<int>{1, 16, 31}));
}

TEST_F(Monsters, UnseenGhostDoesNothingAndKeepsItsMark) {
  World[10][10].Visible = 0;
  PlayerX = 10.5f;
  PlayerZ = 10;
  AddGhost(10, 10);
  EXPECT_TRUE(Creatures[0]->Update());
  EXPECT_EQ(World[10][10].Occupant, 1);
  EXPECT_EQ(Player().Energy, 100);
  EXPECT_FALSE(Creatures[0]->Active);
}

TEST_F(Monsters, WalkersKeepToTheGridEdge) {
  PlayerX = -0.5f;
  PlayerZ = -0.5f;
  AddZombie(0, 0);
  AddWarrior(49, 49);
  AddGhost(0, 49);
  for (int k = 0; k < 100; k++) UpdateCreatures();
  for (auto& c : Creatures) {
    EXPECT_GE(c->X, -0.5f);
    EXPECT_GE(c->Z, -0.5f);
    EXPECT_LT(c->X, 49.5f);
    EXPECT_LT(c->Z, 49.5f);
  }
}

}  // namespace
