/*
 * Holds the list of live creatures and the behaviour their kinds share. UpdateCreatures runs each
 * one's Update and drops those that return false, while Die only starts the death and leaves the
 * entry in the list. Creatures share the World grid: Occupant marks the cells they stand in, and
 * Visible wakes them. Walkers pick a direction with FacePlayer, test the way with Blocked and
 * CellFree, then move with StepTowardPlayer.
 */
#include "world/creatures.h"

#include <cmath>
#include <numbers>

#include "engine/wrapint.h"
#include "platform/win32/random.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

std::vector<std::unique_ptr<tcreature>> Creatures;

namespace {
constexpr double Pi = std::numbers::pi;

float RandomTurn() {
  int32_t r = Random(360);
  return float(r * 2 * Pi / 360);
}

// DirAngle for a direction that may come from a cell mark; 0 outside 0..8.
double AngleOfDir(int32_t d) { return (d >= 0 && d <= 8) ? DirAngle[d] : 0.0; }
}  // namespace

// Occupant is a mark, not a count. Die clears it; taking the creature off the list does not.
tcreature::tcreature(int32_t dir, float x, float z) : X(x), Z(z), Dir(dir) {
  WorldCell(CellOf(x), CellOf(z)).Occupant = 1;
}

bool tcreature::Update() { return true; }

void tcreature::Draw() {}

// Each random number is drawn in its own statement, because C++ leaves the order of evaluating
// call arguments open. The body flies within 20 degrees of the direction at a speed of 0.2 to
// 0.24.
void tcreature::Die(int32_t dir) {
  int32_t scream = Random(2);
  PlayWorldEffect(scream == 0 ? SndArgh1 : SndArgh2, EffectLevel());
  WorldCell(CellOf(X), CellOf(Z)).Occupant = 0;
  AddScore(100);
  if (Form1) Form1->KillCount = WrapAdd(Form1->KillCount, 1);
  int32_t rspeed = Random(21);
  float speed = float(rspeed / 500.0 + 0.2);
  int32_t a = dir >= 0 ? dir : PlayerDir;
  int32_t jitterX = Random(41);
  float vx = float(std::cos((jitterX + AngleOfDir(a) - 20) * Pi / 180) * speed);
  int32_t rvy = Random(31);
  float vy = float(rvy / 100.0 + 0.3);
  int32_t jitterZ = Random(41);
  float vz = float(std::sin((jitterZ + AngleOfDir(a) - 20) * Pi / 180) * speed);
  float rx = RandomTurn();
  float ry = RandomTurn();
  float rz = RandomTurn();
  AddParticle(DeathModel, X, 0, Z, vx, vy, vz, rx, ry, rz, 1.0f, 1.0f, 0.3f);
}

// Angle measures from player to creature, so 0 means the player lies toward -Z, direction 5. From
// (10, 10) to a player at (13, 10) it gives 270, direction 3.
void tcreature::FacePlayer() {
  float a = float(Angle(X, Z, PlayerX, PlayerZ));
  if (a < 22.5 || a >= 337.5)
    Dir = 5;
  else if (a < 67.5)
    Dir = 6;
  else if (a < 112.5)
    Dir = 7;
  else if (a < 157.5)
    Dir = 8;
  else if (a < 202.5)
    Dir = 1;
  else if (a < 247.5)
    Dir = 2;
  else if (a < 292.5)
    Dir = 3;
  else
    Dir = 4;
}

bool tcreature::Blocked(float dx, float dz) {
  if (WorldCell(CellOf(X), CellOf(Z)).Visible == 2) Active = true;
  if (!Active) return true;
  // Off the grid WorldCell is a wall, which is blocked.
  const tcell& t = WorldCell(CellOf(float(double(X) + dx)), CellOf(float(double(Z) + dz)));
  return !(t.Model == FloorModel && (t.Kind == 0 || t.Kind == 11 || t.Kind == 12));
}

// The creature's own cell carries its mark, so a step that stays inside it reports false.
bool tcreature::CellFree(float dx, float dz) {
  // Off the grid WorldCell is occupied.
  return WorldCell(CellOf(float(double(X) + dx)), CellOf(float(double(Z) + dz))).Occupant == 0;
}

// Each axis stops by itself: from X 10 with the player at 10.2, a step of 0.5 ends at 10.2.
// Occupant is left to the caller.
void tcreature::StepTowardPlayer(float dx, float dz) {
  if ((X<PlayerX&& double(X) + dx> PlayerX) || (X > PlayerX && double(X) + dx < PlayerX))
    X = PlayerX;
  else
    X = float(double(X) + dx);
  if ((Z<PlayerZ&& double(Z) + dz> PlayerZ) || (Z > PlayerZ && double(Z) + dz < PlayerZ))
    Z = PlayerZ;
  else
    Z = float(double(Z) + dz);
}

void RemoveCreature(int32_t i) {
  if (i < 0 || size_t(i) >= Creatures.size()) return;
  Creatures.erase(Creatures.begin() + i);
}

void ClearCreatures() { Creatures.clear(); }

bool CreatureSeen(const tcreature& c) { return WorldCell(CellOf(c.X), CellOf(c.Z)).Visible == 2; }

void UpdateCreatures() {
  // Going down, a removal shifts only entries already updated.
  for (int32_t i = int32_t(Creatures.size()) - 1; i >= 0; i--)
    if (!Creatures[size_t(i)]->Update()) RemoveCreature(i);
}

void DrawCreatures() {
  for (auto& c : Creatures) c->Draw();
}

int32_t RandomFromHalf(int32_t n) {
  // 30 gives 15 to 30; an odd 5 gives 2 to 4.
  int32_t half = n / 2;
  return half + Random(half + 1);
}

void ThrowBlood(int32_t count) {
  for (int32_t k = 0; k < count; k++) {
    int32_t rvx = Random(31);
    int32_t rvy = Random(31);
    int32_t rvz = Random(31);
    float rx = RandomTurn();
    float ry = RandomTurn();
    float rz = RandomTurn();
    AddParticle(ModelBlood, PlayerX, 1.0f, PlayerZ, float((rvx - 15) / 100.0),
                float(rvy / 100.0 + 0.2), float((rvz - 15) / 100.0), rx, ry, rz, 0.2f, 0.6f, 0.3f);
  }
}

void HurtPlayer(int32_t n) {
  int32_t h = RandomFromHalf(n);
  tplayer& p = Players[size_t(CurrentPlayer)];
  p.Energy = WrapSub(p.Energy, h);
  ThrowBlood(h / 2);
}

float Distance(float x1, float z1, float x2, float z2) {
  double dx = double(x1) - x2, dz = double(z1) - z2;
  return float(std::sqrt(dx * dx + dz * dz));
}

double Angle(double x1, double z1, double x2, double z2) {
  double dx = x1 - x2, dz = z1 - z2;
  if (dx == 0 && dz == 0) return 0;
  // The axis cases come first, so the division below never meets a zero.
  if (dz == 0) return dx > 0 ? 90 : 270;
  if (dx == 0) return dz > 0 ? 0 : 180;
  double e = std::atan(std::fabs(dx) / std::fabs(dz)) * 180 / Pi;
  if (dx > 0 && dz > 0) return e;
  if (dx > 0) return 180 - e;
  if (dz < 0) return 180 + e;
  return 360 - e;
}
