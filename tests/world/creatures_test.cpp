/*
 * Checks the behaviour creatures get from tcreature and the functions that manage the Creatures
 * list: spawning, the update pass, damage to the player, facing, stepping, cell probes and death.
 * The tests act on the world state the PlayField fixture provides, such as World, Player(),
 * Particles and PlayerX/PlayerZ, and then read that same state back. Chance is taken out by Script
 * and ScriptHighest, which fix what the random draws return, while Draws records the range asked
 * for in each draw. A script must therefore be set before the call under test, and its values
 * follow the order in which that call draws.
 */
#include "world/creatures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "playfield.h"

namespace {

using Creatures_ = PlayField;

// A creature that counts its updates and can be told to finish or to note its freeing.
class tprobe : public tcreature {
 public:
  tprobe(float x, float z, bool finish, int* freed)
      : tcreature(1, x, z), finish(finish), freed(freed) {}
  // Counts through the caller's pointer, because a member would vanish with the probe; a null
  // pointer means nobody is counting.
  ~tprobe() override {
    if (freed) ++*freed;
  }
  // Returning false asks the update pass to remove and free this creature; the count rises first,
  // so a finishing update is counted too.
  bool Update() override {
    updates++;
    return !finish;
  }
  int updates = 0;
  bool finish;
  int* freed;
};

TEST_F(Creatures_, ConstructionMarksTheSpawnCell) {
  tcreature c(3, 4.2f, 5.6f);
  // Positions round to the nearest cell: 4.2 gives 4 and 5.6 gives 6.
  EXPECT_EQ(World[4][6].Occupant, 1);
  EXPECT_EQ(c.Dir, 3);
  EXPECT_FALSE(c.Active);
  EXPECT_EQ(c.WalkPhase, 0);
  EXPECT_TRUE(c.Update());
  // Off the grid nothing is written anywhere.
  tcreature off(1, -3, 70);
  // A cell outside the grid reads as occupied even though the constructor stored nothing there.
  EXPECT_EQ(WorldCell(-2, 70).Occupant, 1);
}

TEST_F(Creatures_, UpdatePassRunsEachOnceAndFreesTheFinished) {
  int freed = 0;
  std::vector<tprobe*> probes;
  for (int i = 0; i < 5; i++) {
    // Probes 1 and 3 finish, so those at X = 0, 2 and 4 survive the pass.
    Creatures.push_back(std::make_unique<tprobe>(float(i), 0.0f, i % 2 == 1, &freed));
    probes.push_back(static_cast<tprobe*>(Creatures.back().get()));
  }
  std::vector<int> counts;
  for (tprobe* p : probes) counts.push_back(p->updates);
  UpdateCreatures();
  ASSERT_EQ(Creatures.size(), 3u);
  EXPECT_EQ(freed, 2);
  // Exactly one update each: removing a neighbour during the pass must neither skip the next
  // creature nor run it twice.
  for (auto& c : Creatures) EXPECT_EQ(static_cast<tprobe&>(*c).updates, 1);
  // Order of spawn is kept.
  EXPECT_FLOAT_EQ(Creatures[0]->X, 0);
  EXPECT_FLOAT_EQ(Creatures[1]->X, 2);
  EXPECT_FLOAT_EQ(Creatures[2]->X, 4);
  RemoveCreature(1);
  EXPECT_EQ(freed, 3);
  RemoveCreature(7);  // no such entry
  // Frees the two that are left, taking the count from 3 to 5; the update and draw passes below
  // must then cope with an empty list.
  ClearCreatures();
  EXPECT_EQ(freed, 5);
  UpdateCreatures();
  DrawCreatures();
}

TEST_F(Creatures_, RandomFromHalfAndHurtPlayer) {
  struct {
    int32_t n, low, high;
  } cases[] = {{1, 0, 0}, {3, 1, 2}, {18, 9, 18}, {30, 15, 30}, {36, 18, 36}, {0, 0, 0}};
  for (auto& c : cases) {
    Script({0});
    EXPECT_EQ(RandomFromHalf(c.n), c.low) << c.n;
    ScriptHighest();
    EXPECT_EQ(RandomFromHalf(c.n), c.high) << c.n;
    for (bool highest : {false, true}) {
      Particles.clear();
      Player().Energy = 100;
      if (highest)
        ScriptHighest();
      else
        Script({0});
      InvincibleTimer = 100;  // no help
      HurtPlayer(c.n);
      int32_t h = highest ? c.high : c.low;
      EXPECT_EQ(Player().Energy, 100 - h) << c.n;
      // One drop of blood for every two points of damage, rounded down: 9 points give 4 drops, 1
      // point gives none.
      ASSERT_EQ(Particles.size(), size_t(h / 2)) << c.n;
      for (const tparticle& p : Particles) {
        EXPECT_EQ(p.Model, ModelBlood);
        EXPECT_FLOAT_EQ(p.X, PlayerX);
        EXPECT_FLOAT_EQ(p.Y, 1.0f);
      }
    }
  }
  // Per drop: VX, VY, VZ, three turns, the scale.
  Script({0});
  HurtPlayer(4);
  // The leading 3 is the damage draw, 2 + Random(3) for n = 4. Scripted to 0 it makes 2 points of
  // damage, hence one drop and its seven draws.
  EXPECT_EQ(Draws, (std::vector<int32_t>{3, 31, 31, 31, 360, 360, 360, 101}));
  // Energy is not clamped and wraps as a 32-bit value.
  Player().Energy = INT32_MIN;
  Script({0});
  HurtPlayer(2);
  // The scripted damage for n = 2 is 1, and INT32_MIN - 1 wraps to INT32_MAX.
  EXPECT_EQ(Player().Energy, INT32_MAX);
}

TEST_F(Creatures_, DistanceAndAngle) {
  EXPECT_FLOAT_EQ(Distance(0, 0, 3, 4), 5);
  struct {
    double x, z, angle;
  } cases[] = {{0, 0, 0},  {1, 0, 90},   {-1, 0, 270},  {0, 1, 0},    {0, -1, 180},
               {1, 1, 45}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315}, {1, std::sqrt(3.0), 30}};
  // Angles run from +Z towards +X in the range 0 to 360: (1, 0) is 90 and (-1, 0) is 270 rather
  // than -90. Two equal points give 0.
  for (auto& c : cases) EXPECT_NEAR(Angle(c.x, c.z, 0, 0), c.angle, 1e-9) << c.x << "," << c.z;
}

// A creature position whose angle from the player, held as Single, is exactly the wanted
// value when some float position nearby gives it (searched over neighbouring floats).
tcreature AtAngle(double degrees) {
  double a = degrees * std::numbers::pi / 180;
  float x0 = float(PlayerX + 2 * std::sin(a)), z0 = float(PlayerZ + 2 * std::cos(a));
  // Moves v by k representable floats; the 1000s only set the direction.
  auto walk = [](float v, int k) {
    for (; k > 0; k--) v = std::nextafter(v, 1000.0f);
    for (; k < 0; k++) v = std::nextafter(v, -1000.0f);
    return v;
  };
  for (int i = -40; i <= 40; i++)
    for (int j = -40; j <= 40; j++) {
      float x = walk(x0, i), z = walk(z0, j);
      if (float(Angle(x, z, PlayerX, PlayerZ)) == float(degrees)) return tcreature(1, x, z);
    }
  // No exact match was found, so the rounded position is returned; the caller asserts the angle it
  // really got.
  return tcreature(1, x0, z0);
}

TEST_F(Creatures_, FacePlayerBySector) {
  // The angle runs from the player to the creature; the creature faces back along it.
  struct {
    // Sectors are 45 degrees wide, centred on multiples of 45, and include their lower edge: 22.4
    // still gives 5, 22.5 gives 6. Dir runs from 1 to 8, so 8 is followed by 1 at 157.5.
    double angle;
    int32_t dir;
  } cases[] = {{0, 5},     {22.4, 5},  {22.5, 6},  {67.5, 7},  {112.5, 8}, {157.5, 1},
               {202.5, 2}, {247.5, 3}, {292.5, 4}, {337.4, 4}, {337.5, 5}, {359, 5}};
  for (auto& c : cases) {
    tcreature k = AtAngle(c.angle);
    float angle = float(Angle(k.X, k.Z, PlayerX, PlayerZ));
    // Cases ending in .5 lie on a sector edge, where the neighbouring float below would select
    // another direction, so they must be hit exactly.
    if (c.angle - std::floor(c.angle) == 0.5)
      ASSERT_EQ(angle, float(c.angle)) << "boundary not reached";
    else
      ASSERT_NEAR(angle, c.angle, 1e-3);
    k.FacePlayer();
    EXPECT_EQ(k.Dir, c.dir) << c.angle;
  }
  tcreature on(3, PlayerX, PlayerZ);
  on.FacePlayer();
  EXPECT_EQ(on.Dir, 5);
}

TEST_F(Creatures_, StepTowardPlayerNeverPassesIt) {
  struct {
    // Only a step that would cross the player is cut short: 9.9 + 0.2 stops at 10. Steps away from
    // him, or starting level with him, keep their full length.
    float x, dx, player, to;
  } cases[] = {{9.9f, 0.2f, 10, 10},
               {10.1f, -0.2f, 10, 10},
               {9.9f, -0.2f, 10, 9.7f},
               {10, 0.2f, 10, 10.2f},
               {9.0f, 0.2f, 10, 9.2f}};
  for (auto& c : cases) {
    PlayerX = c.player;
    PlayerZ = c.player;
    tcreature k(1, c.x, c.x);
    k.StepTowardPlayer(c.dx, c.dx);
    EXPECT_FLOAT_EQ(k.X, c.to) << c.x << " " << c.dx;
    EXPECT_FLOAT_EQ(k.Z, c.to) << c.x << " " << c.dx;
  }
}

TEST_F(Creatures_, BlockedWakesOnASeenCellAndStaysAwake) {
  World[5][5].Visible = 0;
  tcreature k(1, 5, 5);
  // A probe 0.48 ahead still rounds to cell 5, so the creature's own cell is also the one tested.
  EXPECT_TRUE(k.Blocked(0, 0.48f));
  EXPECT_FALSE(k.Active);
  World[5][5].Visible = 2;
  EXPECT_FALSE(k.Blocked(0, 0.48f));
  EXPECT_TRUE(k.Active);
  World[5][5].Visible = 0;
  EXPECT_FALSE(k.Blocked(0, 0.48f));
}

TEST_F(Creatures_, BlockedKeepsWalkersOnPlainFloor) {
  struct {
    int32_t model, kind;
    bool blocked;
  } cases[] = {{-2, 0, false}, {-2, 11, false}, {-2, 12, false}, {-2, 1, true},
               {-2, 5, true},  {-2, 10, true},  {-1, 0, true},   {26, 0, true},
               {0, 0, true},   {17, 0, true},   {15, 0, true}};
  for (auto& c : cases) {
    // -2 in the table stands for FloorModel. The 0.6 probe reaches 5.6, which rounds to cell 6.
    World[5][6].Model = c.model == -2 ? FloorModel : c.model;
    World[5][6].Kind = c.kind;
    tcreature k(1, 5, 5);
    EXPECT_EQ(k.Blocked(0, 0.6f), c.blocked) << c.model << " kind " << c.kind;
  }
}

TEST_F(Creatures_, ProbesOffTheGridAreBlockedAndNotFree) {
  for (auto [x, z, dx, dz] :
       {std::tuple{0.f, 10.f, -1.6f, 0.f}, std::tuple{49.f, 10.f, 0.6f, 0.f},
        std::tuple{10.f, 0.f, 0.f, -1.6f}, std::tuple{10.f, 49.f, 0.f, 0.6f}}) {
    tcreature k(1, x, z);
    // The constructor has just marked this cell as occupied; without clearing it, the creature's
    // own mark would make CellFree(0, 0) fail.
    World[CellOf(x)][CellOf(z)].Occupant = 0;
    EXPECT_TRUE(k.Blocked(dx, dz));
    EXPECT_FALSE(k.CellFree(dx, dz));
    EXPECT_TRUE(k.CellFree(0, 0));
  }
}

TEST_F(Creatures_, DeathScoresCountsAndThrowsTheBody) {
  for (bool guide : {false, true}) {
    Particles.clear();
    Player().Score = 0;
    JumpGuide = guide;
    form.KillCount = 4;
    tcreature k(1, 7, 8);
    k.DeathModel = ModelZombieDead;
    Script({});
    k.Die(3);
    EXPECT_EQ(World[7][8].Occupant, 0);
    // The jump guide halves the reward for a kill.
    EXPECT_EQ(Player().Score, guide ? 50 : 100);
    EXPECT_EQ(form.KillCount, 5);
    ASSERT_EQ(Particles.size(), 1u);
    EXPECT_EQ(Particles[0].Model, ModelZombieDead);
    EXPECT_FLOAT_EQ(Particles[0].X, 7);
    EXPECT_FLOAT_EQ(Particles[0].Y, 0);
    EXPECT_FLOAT_EQ(Particles[0].Scale, 1.0f);
    // scream, speed, X jitter, VY, Z jitter, three turns, scale
    EXPECT_EQ(Draws, (std::vector<int32_t>{2, 21, 41, 31, 41, 360, 360, 360, 101}));
  }
}

TEST_F(Creatures_, TheBodyLeavesAroundTheGivenOrThePlayersDirection) {
  struct {
    int32_t dir, playerDir;
    // Direction d points (d - 1) x 45 degrees from +Z towards +X, so 3 is +X and 2 the diagonal. A
    // dir of -1 means PlayerDir is used instead.
    float sx, sz;  // signs of VX and VZ (0: near zero)
  } cases[] = {{3, 1, 1, 0},  {7, 1, -1, 0}, {1, 5, 0, 1},  {-1, 5, 0, -1},
               {-1, 3, 1, 0}, {2, 1, 1, 1},  {6, 1, -1, -1}};
  for (auto& c : cases) {
    Particles.clear();
    PlayerDir = c.playerDir;
    tcreature k(1, 7, 8);
    // Speed 0.2 and no jitter: both jitters at 20.
    Script({0, 0, 20, 10, 20});
    k.Die(c.dir);
    ASSERT_EQ(Particles.size(), 1u);
    const tparticle& p = Particles[0];
    // Sines and cosines of right angles leave tiny remainders, which must count as zero.
    auto sign = [](float v) { return std::fabs(v) < 1e-6 ? 0.f : (v > 0 ? 1.f : -1.f); };
    EXPECT_EQ(sign(p.VX), c.sx) << c.dir;
    EXPECT_EQ(sign(p.VZ), c.sz) << c.dir;
    // Diagonal throws are no faster: the length stays 0.2 in every direction.
    EXPECT_NEAR(std::hypot(p.VX, p.VZ), 0.2, 1e-6);
    EXPECT_FLOAT_EQ(p.VY, 0.4f);
  }
}

}  // namespace
