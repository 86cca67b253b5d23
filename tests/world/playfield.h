#pragma once
// A small play field for the logic tests of creatures, particles, shots and weapons: an open,
// seen grid of plain floor, the manifest's model and effect numbers, a game form with no
// device, one fresh player, empty lists, and a random source that can be scripted and that
// records every draw.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/win32/random.h"
#include "world/creatures.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/weapons.h"
#include "world/world.h"

class PlayField : public ::testing::Test {
 public:
  void SetUp() override {
    for (int32_t i = 0; i < ManifestModelCount; i++)
      if (ManifestModels[i].Global) *ManifestModels[i].Global = i;
    int32_t n = 0;
    for (int32_t* snd : {&SndGhost, &SndBelt, &SndComplete, &SndLats, &SndPoints, &SndClip,
                         &SndSpikes, &SndTeleport, &SndButton, &SndShot})
      *snd = n++;
    SndStep = 12;
    SndShell = 14;
    SndArgh1 = 18;
    SndArgh2 = 19;
    SndHit = 22;
    for (auto& column : World)
      for (auto& c : column) {
        c = tcell{};
        c.Model = FloorModel;
        c.Visible = 2;
        c.Period = 100;
      }
    ClearCreatures();
    Particles.clear();
    Shots.clear();
    ResetWeapons();
    MuzzleLight = 0;
    CurrentPlayer = 1;
    Players[1] = tplayer{};
    Players[1].Energy = 100;
    PlayerX = 10;
    PlayerZ = 10;
    PlayerY = 0;
    PlayerVY = 0;
    PlayerDir = 1;
    SpeedTimer = BlessTimer = InvincibleTimer = InvisibleTimer = 0;
    JumpGuide = false;
    TeleportFade = 1.0;
    form.KillCount = form.ShotCount = 0;
    Form1 = &form;
    Script({});
  }
  void TearDown() override {
    SetRandomSource({});
    ClearCreatures();
    Particles.clear();
    Shots.clear();
    Form1 = nullptr;
  }

  // Draws answer from these values first (each kept below n), then from a seeded generator.
  // Every draw's n is recorded in Draws.
  void Script(std::vector<int32_t> values) {
    Draws.clear();
    scripted.assign(values.begin(), values.end());
    RandSeed = 12345;
    SetRandomSource([this](int32_t n) {
      Draws.push_back(n);
      if (!scripted.empty()) {
        int32_t v = scripted.front();
        scripted.pop_front();
        return v < n ? v : n - 1;
      }
      RandSeed = RandSeed * 134775813u + 1u;
      return n <= 0 ? 0 : int32_t((uint64_t(RandSeed) * uint32_t(n)) >> 32);
    });
  }
  // Every draw answers its largest value.
  void ScriptHighest() {
    Draws.clear();
    SetRandomSource([this](int32_t n) {
      Draws.push_back(n);
      return n - 1;
    });
  }

  static void Wall(int32_t x, int32_t z) {
    World[x][z].Model = ModelWall;
    World[x][z].Solid = true;
  }
  static void Hole(int32_t x, int32_t z) {
    World[x][z].Model = -1;
    World[x][z].Height = -50;
  }
  static tplayer& Player() { return Players[1]; }
  size_t CountParticles(int32_t model) const {
    size_t n = 0;
    for (const tparticle& p : Particles) n += p.Model == model;
    return n;
  }

  TForm1 form;
  std::vector<int32_t> Draws;

 private:
  std::deque<int32_t> scripted;
};
