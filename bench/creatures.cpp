// One logic step of the things that move on their own: the creature update pass, the shots and
// the particles, on a walled 50 x 50 level seen throughout, with the player standing in the
// middle. 200 creatures (zombies, warriors, ghosts and stones in turn), 500 particles and 50
// shots, then 2x and 4x the creatures. Between measured steps the population is topped up
// again (untimed), so every step sees the same numbers. Figures are medians per step, beside a
// bare baseline: the same creature-shot distance tests and particle moves in a flat loop.
#include "world/creatures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/win32/random.h"
#include "world/missiles.h"
#include "world/monsters.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

namespace {
using Clock = std::chrono::steady_clock;

void SetUpLevel() {
  for (int32_t i = 0; i < ManifestModelCount; i++)
    if (ManifestModels[i].Global) *ManifestModels[i].Global = i;
  for (int32_t x = 0; x < GridSize; x++)
    for (int32_t z = 0; z < GridSize; z++) {
      tcell& c = World[x][z];
      c = tcell{};
      c.Model = FloorModel;
      c.Visible = 2;
      bool border = x == 0 || z == 0 || x == GridSize - 1 || z == GridSize - 1;
      bool pillar = x % 7 == 3 && z % 5 == 2;
      if (border || pillar) {
        c.Model = ModelWall;
        c.Solid = true;
      }
    }
  CurrentPlayer = 1;
  Players[1].Energy = 1 << 30;
  Players[1].Gun = 1;
  PlayerX = 25;
  PlayerZ = 25;
  PlayerDir = 3;
}

float Spot() { return float(2 + Random(4500) / 100.0); }

void TopUp(size_t creatures, size_t particles, size_t shots) {
  while (Creatures.size() < creatures) {
    float x = Spot(), z = Spot();
    switch (Creatures.size() % 4) {
      case 0:
        AddZombie(x, z);
        break;
      case 1:
        AddWarrior(x, z);
        break;
      case 2:
        AddGhost(x, z);
        break;
      default:
        AddStone(1 + Random(8), x, z, 1);
        break;
    }
  }
  while (Particles.size() < particles)
    AddParticle(ModelBlood, Spot(), float(Random(300) / 100.0), Spot(),
                float((Random(31) - 15) / 100.0), float(Random(31) / 100.0),
                float((Random(31) - 15) / 100.0), 0, 0, 0, 0.2f, 0.6f, 0.3f);
  while (Shots.size() < shots) Shots.push_back({Spot(), 1.4f, Spot(), 1 + Random(8)});
  if (Particles.size() > particles) Particles.resize(particles);
}

double Median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double WorldStepMs(size_t creatures, int steps) {
  ClearCreatures();
  Particles.clear();
  Shots.clear();
  SetUpLevel();
  std::vector<double> t;
  for (int i = 0; i < steps; i++) {
    TopUp(creatures, 500, 50);
    auto a = Clock::now();
    UpdateCreatures();
    MoveShots();
    MoveParticles();
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
  }
  return Median(t);
}

struct tbare {
  float x, z, vx, vy, vz, y;
};

// The distance tests and particle steps with nothing else: a floor for what the step costs.
double BareMs(size_t creatures, int steps) {
  std::vector<tbare> c(creatures), p(500), s(50);
  for (auto* v : {&c, &p, &s})
    for (auto& e : *v) e = {Spot(), Spot(), 0.01f, 0.1f, 0.01f, 1};
  std::vector<double> t;
  volatile int hits = 0;
  for (int i = 0; i < steps; i++) {
    auto a = Clock::now();
    for (auto& k : c)
      for (auto& q : s) {
        double dx = double(q.x) - k.x, dz = double(q.z) - k.z;
        if (std::sqrt(dx * dx + dz * dz) < 0.8) hits = hits + 1;
      }
    for (auto& q : p) {
      q.vy -= 0.05f;
      q.x += q.vx;
      q.z += q.vz;
      q.y += q.vy;
      if (q.y < 0) q.y = 3;
    }
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
  }
  return Median(t);
}
}  // namespace

int main() {
  RandSeed = 2026;
  std::printf("world step: creature updates, shots, particles (500 particles, 50 shots)\n");
  std::printf("%10s %14s %14s\n", "creatures", "ms per step", "bare baseline");
  for (size_t n : {200u, 400u, 800u}) {
    double ours = WorldStepMs(n, 2000);
    double bare = BareMs(n, 2000);
    std::printf("%10zu %14.4f %14.4f\n", n, ours, bare);
  }
  std::printf("goal: <= 0.5 ms per step with 200 creatures\n");
  return 0;
}
