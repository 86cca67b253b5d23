/*
 * Drives the weapon code through whole logic frames or single steps and compares the globals it
 * leaves behind: ammo, cooldowns, reload timers, shots and casings. Most of that state outlives a
 * call, so cases run in a loop call SetUp again before each round. Frame fixes the order of the
 * steps, and several expected numbers hold only for that order. Tests that need exact random
 * results script the draws first and call the steps directly.
 */
#include "world/weapons.h"

#include <gtest/gtest.h>

#include <cmath>

#include "playfield.h"

namespace {

using Weapons = PlayField;

// The weapon steps of one logic frame, the drawn-frame reload after them.
void Frame(bool fire, bool change = false, bool drawn = true) {
  // Cleared before FireGun, so a true value after the frame means that this frame fired.
  ShotFired = false;
  // The switch comes before everything else, so the muzzle point, the shot, the recoil and the
  // reload of this frame all belong to the new gun.
  ChangeGun(change);
  SetMuzzlePoint();
  FireGun(fire);
  MoveShots();
  MoveParticles();
  // Recoil counts in the same frame as the shot. A delay of 5 set in frame 0 is 4 when that frame
  // ends and 0 after frame 4, so frame 5 fires again.
  WeaponRecoil();
  if (drawn) {
    DrawMuzzleLight();
    // The reload counts drawn frames only, while the cooldown above counts every logic frame.
    ReloadCountdown();
    DrawMuzzleFlame();
  }
}

// Rounds are moved, not made: magazine plus reserve is the same before and after in each case. An
// overfull magazine gives its surplus back, so 10 of 8 with 4 in reserve becomes 8 with 6.
TEST_F(Weapons, RefillMagazine) {
  struct {
    int32_t magazine, size, reserve, magazineAfter, reserveAfter;
  } cases[] = {{0, 8, 20, 8, 12}, {3, 8, 20, 8, 15}, {0, 8, 5, 5, 0},    {0, 8, 0, 0, 0},
               {8, 8, 4, 8, 4},   {10, 8, 4, 8, 6},  {2, 50, 48, 50, 0}, {0, 30, 29, 29, 0}};
  for (auto& c : cases) {
    int32_t m = c.magazine, r = c.reserve;
    RefillMagazine(m, c.size, r);
    EXPECT_EQ(m, c.magazineAfter) << c.magazine << "/" << c.size << "/" << c.reserve;
    EXPECT_EQ(r, c.reserveAfter) << c.magazine << "/" << c.size << "/" << c.reserve;
  }
}

TEST_F(Weapons, HoldingFireFiresEveryDelay) {
  // The frames in which a held trigger fires within 40 frames; their spacing is the gun's delay,
  // 13, 5 and 7.
  struct {
    int32_t gun;
    std::vector<int> frames;
  } cases[] = {{1, {0, 13, 26, 39}}, {2, {0, 5, 10, 15, 20, 25, 30, 35}}, {3, {0, 7, 14, 21, 28, 35}}};
  for (auto& c : cases) {
    SetUp();
    Player().Own = {true, true, true, true};
    Player().Gun = c.gun;
    // Far more than the eight shots of the fastest gun, so no reload can interrupt the rhythm.
    Player().AmmoCurrent[size_t(c.gun)] = 100;
    std::vector<int> fired;
    for (int f = 0; f < 40; f++) {
      Frame(true);
      if (ShotFired) fired.push_back(f);
    }
    EXPECT_EQ(fired, c.frames) << "gun " << c.gun;
    EXPECT_EQ(form.ShotCount, int32_t(c.frames.size()));
    EXPECT_EQ(Player().AmmoCurrent[size_t(c.gun)], 100 - int32_t(c.frames.size()));
  }
}

TEST_F(Weapons, EighthPistolShotEmptiesAndSixtyDrawnFramesReload) {
  for (int32_t reserve : {20, 5, 0}) {
    SetUp();
    Player().Own[1] = true;
    Player().Gun = 1;
    Player().AmmoCurrent[1] = 8;
    Player().AmmoAll[1] = reserve;
    // The loop ends with the frame that fires the last round, so the timer below is read right
    // after that shot's own frame.
    int shots = 0;
    while (Player().AmmoCurrent[1] > 0) {
      Frame(true);
      shots += ShotFired;
    }
    EXPECT_EQ(shots, 8);
    // 60 from the shot, and the drawn part of the same frame counts the first.
    EXPECT_EQ(ReloadTimer[1], reserve > 0 ? 59 : 60);
    // Frames that are not drawn do not count.
    for (int f = 0; f < 30; f++) Frame(false, false, false);
    // With no reserve the timer stands still at 60 even in drawn frames, so the gun can never
    // finish a reload.
    EXPECT_EQ(ReloadTimer[1], reserve > 0 ? 59 : 60);
    // 59 less 58 leaves 1, one frame short of the refill. Together with the shot's own frame and
    // the one below, that makes 60 drawn frames.
    for (int f = 0; f < 58; f++) Frame(false);
    EXPECT_EQ(Player().AmmoCurrent[1], 0);
    Frame(false);
    EXPECT_EQ(Player().AmmoCurrent[1], std::min(8, reserve)) << reserve;
    EXPECT_EQ(Player().AmmoAll[1], reserve - std::min(8, reserve));
    if (reserve == 0) {
      for (int f = 0; f < 200; f++) Frame(true);
      EXPECT_EQ(Player().AmmoCurrent[1], 0) << "stays empty";
    }
  }
}

TEST_F(Weapons, SwitchingGunsPausesTheReload) {
  Player().Own = {true, true, true, false};
  Player().Gun = 1;
  Player().AmmoCurrent[1] = 1;
  Player().AmmoAll[1] = 10;
  Frame(true);
  for (int f = 0; f < 20; f++) Frame(false);
  // 59 after the frame of the shot, less 20.
  EXPECT_EQ(ReloadTimer[1], 39);
  // Gun 1 is already put away when this frame's countdown runs, so its timer keeps 39.
  Frame(false, true);  // to gun 2
  EXPECT_EQ(Player().Gun, 2);
  for (int f = 0; f < 100; f++) Frame(false);
  EXPECT_EQ(ReloadTimer[1], 39);
  Frame(false, true);  // to 0
  // Releases the change key; without this frame the next press would count as still held.
  Frame(false, false);
  Frame(false, true);  // to 1
  EXPECT_EQ(Player().Gun, 1);
  // The frame that switches back already counts, since the change runs before the countdown: 39
  // becomes 38.
  EXPECT_EQ(ReloadTimer[1], 38);
  for (int f = 0; f < 37; f++) Frame(false);
  EXPECT_EQ(Player().AmmoCurrent[1], 0);
  Frame(false);
  EXPECT_EQ(Player().AmmoCurrent[1], 8);
}

TEST_F(Weapons, ChangeCyclesOwnedGunsOncePerPress) {
  Player().Own = {true, true, false, true};
  Player().Gun = 1;
  ChangeGun(true);
  EXPECT_EQ(Player().Gun, 3);
  ChangeGun(true);
  ChangeGun(true);
  EXPECT_EQ(Player().Gun, 3) << "held: once";
  ChangeGun(false);
  ChangeGun(true);
  EXPECT_EQ(Player().Gun, 0);
  ChangeGun(false);
  ChangeGun(true);
  EXPECT_EQ(Player().Gun, 1);
  // Owning nothing: stays at no gun, and firing does nothing.
  Player().Own = {true, false, false, false};
  Player().Gun = 0;
  Player().AmmoCurrent = {5, 5, 5, 5};
  // The key is still held from the press above, so frame 0 changes nothing; frames 2 and 4 are
  // fresh presses after a release.
  for (int f = 0; f < 5; f++) {
    Frame(true, f % 2 == 0);
    EXPECT_EQ(Player().Gun, 0);
  }
  EXPECT_TRUE(Shots.empty());
  EXPECT_EQ(form.ShotCount, 0);
  // A damaged slot that owns nothing at all, or holds no gun number, ends with no gun.
  Player().Own = {false, false, false, false};
  // A release first, so that the next call counts as a new press.
  ChangeGun(false);
  ChangeGun(true);
  EXPECT_EQ(Player().Gun, 0);
  Player().Own = {true, true, false, false};
  Player().Gun = -5;
  ChangeGun(false);
  ChangeGun(true);
  EXPECT_EQ(Player().Gun, 1);
}

TEST_F(Weapons, ARoundsCasingShotAndDrawOrder) {
  Player().Own[2] = true;
  Player().Gun = 2;
  Player().AmmoCurrent[2] = 10;
  PlayerDir = 2;
  PlayerX = 10;
  PlayerZ = 20;
  PlayerY = 0.5f;
  // light, casing VY, three turns, casing scale, shot a, shot b
  Script({7, 20, 90, 180, 0, 0, 9, 3});
  SetMuzzlePoint();
  FireGun(true);
  // Draws holds the range asked for by each draw, not its result, so both the order and the limits
  // are checked. A draw added or moved in FireGun shifts each later scripted value.
  EXPECT_EQ(Draws, (std::vector<int32_t>{20, 21, 360, 360, 360, 101, 10, 10}));
  // The scripted 7 on top of a base of 20.
  EXPECT_EQ(MuzzleLight, 27);
  EXPECT_EQ(Cooldown[2], 5);
  ASSERT_EQ(Particles.size(), 1u);
  const tparticle& c = Particles[0];
  EXPECT_EQ(c.Model, ModelShell);
  EXPECT_FLOAT_EQ(c.X, 10.685f);
  EXPECT_FLOAT_EQ(c.Y, 2.04f);
  EXPECT_FLOAT_EQ(c.Z, 20.378f);
  EXPECT_FLOAT_EQ(c.VY, 0.4f);
  EXPECT_EQ(c.VX, 0) << "the first casing has no sideways speed";
  EXPECT_EQ(c.VZ, 0);
  EXPECT_NEAR(c.RX, std::numbers::pi / 2, 1e-6);
  EXPECT_NEAR(c.RY, std::numbers::pi, 1e-6);
  ASSERT_EQ(Shots.size(), 1u);
  const tshot& s = Shots[0];
  EXPECT_EQ(s.Dir, 2);
  // Player position, plus the muzzle offset of gun 2 facing 2, plus the scatter: 10 + 1.019 +
  // 0.117 = 11.136. The two axes take separate draws.
  EXPECT_FLOAT_EQ(s.X, 10 + 1.019f + 9 * 0.013f);
  EXPECT_FLOAT_EQ(s.Z, 20 + 0.712f + 3 * 0.013f) << "off the diagonal";
  EXPECT_FLOAT_EQ(s.Y, 0.5f + 1.427f);
  // A drawn frame with the shot sets the next casings' sideways speed.
  Script({49});
  DrawMuzzleFlame();
  EXPECT_FLOAT_EQ(FlameScale, 1.5f);
  // The first shot left a cooldown of 5, which would block the second.
  Cooldown[2] = 0;
  Particles.clear();
  Script({});
  FireGun(true);
  ASSERT_EQ(Particles.size(), 1u);
  // Direction 4 is the player's right when facing 2.
  EXPECT_FLOAT_EQ(Particles[0].VX, 0.13f / 2 * 1.5f);
  EXPECT_FLOAT_EQ(Particles[0].VZ, -0.13f / 2 * 1.5f);
}

TEST_F(Weapons, MuzzlePointFollowsGunAndFacing) {
  PlayerX = 5;
  PlayerZ = 6;
  PlayerY = 1;
  struct {
    // The offset of the gun and facing is added to the player's position: gun 1 facing 1 gives 5 +
    // 0.218, 1 + 1.678 and 6 + 0.988. With gun 0 the point is the player's position itself.
    int32_t gun, dir;
    float x, y, z;
  } cases[] = {{1, 1, 5.218f, 2.678f, 6.988f}, {3, 7, 3.77f, 2.393f, 6.259f},
               {2, 5, 4.782f, 2.427f, 4.776f}, {0, 3, 5, 1, 6}};
  for (auto& c : cases) {
    Player().Gun = c.gun;
    PlayerDir = c.dir;
    SetMuzzlePoint();
    EXPECT_FLOAT_EQ(MuzzlePoint.X, c.x) << c.gun << "/" << c.dir;
    EXPECT_FLOAT_EQ(MuzzlePoint.Y, c.y) << c.gun << "/" << c.dir;
    EXPECT_FLOAT_EQ(MuzzlePoint.Z, c.z) << c.gun << "/" << c.dir;
  }
}

TEST_F(Weapons, OffsetRowsAreTheFirstRowTurned) {
  for (int g = 1; g <= 3; g++)
    for (int d = 1; d <= 8; d++)
      for (const auto* table : {&MuzzleOffset, &EjectOffset}) {
        const tpoint3& first = (*table)[g][1];
        const tpoint3& row = (*table)[g][d];
        double a = -(d - 1) * std::numbers::pi / 4;  // clockwise seen from above
        double x = first.X * std::cos(a) - first.Z * std::sin(a);
        double z = first.X * std::sin(a) + first.Z * std::cos(a);
        // The tables are rounded to three decimals, so exact equality would fail. Gun 2 turned to
        // direction 2 works out at z = 0.711 where the row holds 0.712.
        EXPECT_NEAR(row.X, x, 0.002) << g << "/" << d;
        EXPECT_NEAR(row.Z, z, 0.002) << g << "/" << d;
        EXPECT_EQ(row.Y, first.Y);
      }
}

TEST_F(Weapons, MuzzleLightHalvesInDrawnFrames) {
  MuzzleLight = 39;
  std::vector<int32_t> seen;
  while (MuzzleLight > 0) {
    DrawMuzzleLight();
    seen.push_back(MuzzleLight);
  }
  // Integer halving drops the remainder, 39 to 19, and so reaches 0 instead of lingering at 1.
  EXPECT_EQ(seen, (std::vector<int32_t>{19, 9, 4, 2, 1, 0}));
}

TEST_F(Weapons, RecoilCountsDownOnlyTheGunInHand) {
  Player().Own = {true, true, true, true};
  Player().Gun = 3;
  Cooldown[1] = 5;
  Cooldown[3] = 2;
  WeaponRecoil();
  EXPECT_EQ(Cooldown[3], 1);
  EXPECT_EQ(Cooldown[1], 5);
  WeaponRecoil();
  // One call more than the count needs: the cooldown must stop at 0 and not go negative.
  WeaponRecoil();
  EXPECT_EQ(Cooldown[3], 0);
}

}  // namespace
