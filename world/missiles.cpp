/*
 * Moves and draws the arrows and stones that traps fire, and adds them and the blobs to Creatures.
 * An Update that returns false ends the missile, for example at a wall, off the grid or, for an
 * arrow, on hitting the player. A stone writes its direction into the Occupant of its cell, where
 * zombies and warriors read it and die.
 */
#include "world/missiles.h"

#include <cmath>
#include <numbers>

#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/wrapint.h"
#include "platform/win32/random.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

// A stone turns about the axis across its path: direction 3, toward +X, gives (0, -1), a turn
// about Z alone; direction 2, toward +X and +Z, gives (1, -1).
const int32_t RollX[9] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
const int32_t RollZ[9] = {0, 0, -1, -1, -1, 0, 1, 1, 1};

namespace {
constexpr double Pi = std::numbers::pi;

bool IsDirection(int32_t d) { return d >= 1 && d <= 8; }

TDGraphics* Graphics() { return Form1 ? Form1->Graphics : nullptr; }

void TakeEnergy(int32_t n) {
  tplayer& p = Players[size_t(CurrentPlayer)];
  p.Energy = WrapSub(p.Energy, n);
}

// The level's own ambient colour and light 0, after a creature drew in other light.
void RestoreLevelLights(TDGraphics& g) {
  g.SetAmbient(uint8_t(AmbientR), uint8_t(AmbientG), uint8_t(AmbientB));
  g.SetDirectionalLight(0, LightDirX, LightDirY, LightDirZ, uint16_t(LightR), uint16_t(LightG),
                        uint16_t(LightB));
}
}  // namespace

bool tarrow::Update() {
  if (!IsDirection(Dir)) return false;  // a trap gave no direction it can fly
  X = float(X + 1.5 * DirDX[Dir]);
  Z = float(Z + 1.5 * DirDZ[Dir]);
  int32_t cx = CellOf(X), cz = CellOf(Z);
  if (!InGrid(cx, cz)) return false;
  tcell& c = World[cx][cz];
  c.Occupant = 0;
  if (c.Solid) return false;
  if (Distance(PlayerX, PlayerZ, X, Z) < 0.5 && PlayerY >= -0.5 && PlayerY < 0.5) {
    // A draw of 7 costs 22 energy and throws blood 11.
    int32_t h = Random(15) + 15;
    int32_t loud = Random(51);
    PlayWorldEffect(SndLats, float((loud + 0.5) * EffectVolume / 100));
    TakeEnergy(h);
    ThrowBlood(h / 2);
    return false;
  }
  return true;
}

void tarrow::Draw() {
  const tcell& c = WorldCell(CellOf(X), CellOf(Z));
  if (c.Visible != 2) return;
  float ry = float((Dir - 5) * Pi / 4);
  if (t3dobject* m = ModelAt(ModelArrow)) m->Draw(false, X, 0, Z, 0, ry, 0, 1.0f);
  TDGraphics* g = Graphics();
  t3dobject* shadow = ModelAt(ModelArrowShadow);
  if (c.Model == -1 || !g || !shadow) return;
  // With the ambient colour and light 0 at zero the shadow comes out black. It lies at the floor's
  // height, while the arrow itself is drawn at 0.
  g->SetAmbient(0, 0, 0);
  g->SetDirectionalLight(0, LightDirX, LightDirY, LightDirZ, 0, 0, 0);
  shadow->Draw(false, X, c.Height, Z, 0, ry, 0, 1.0f);
  RestoreLevelLights(*g);
}

bool tstone::Update() {
  if (!IsDirection(Dir)) return false;
  WorldCell(CellOf(X), CellOf(Z)).Occupant = 0;
  if (Size < 1.0) Size = float(Size + 0.1);
  if (Distance(PlayerX, PlayerZ, X, Z) < 0.7 && std::fabs(double(PlayerY) - Y) < 1.0) {
    TakeEnergy(100);
    ThrowBlood(50);
  }
  {
    const tcell& c = WorldCell(CellOf(X), CellOf(Z));
    // Exact equality means resting on the floor; a stone that has dropped off an edge fails the
    // test and falls straight down.
    if (c.Model != -1 && c.Height == Y) {
      X = float(X + double(DirDX[Dir]) * 3 / 5);
      Z = float(Z + double(DirDZ[Dir]) * 3 / 5);
    }
  }
  int32_t cx = CellOf(X), cz = CellOf(Z);
  if (!InGrid(cx, cz)) return false;
  tcell& c = World[cx][cz];
  c.Occupant = 0;
  if (c.Solid) return false;
  if (c.Model == -1 || c.Height != Y) {
    // The speed builds up frame by frame: from rest it sinks 0.05, then 0.10, then 0.15.
    VY = float(VY - 0.05);
    Y = float(double(Y) + VY);
  }
  if (Y < -100) return false;
  // The drawn angle grows by Pi / 30 a frame, 60 frames a turn, so 360 is six whole turns and the
  // reset does not show.
  WalkPhase = float(WalkPhase + 1.0);
  if (WalkPhase >= 360) WalkPhase = 0;
  // Marked last, after the move: direction 3 stores 102, and a walker subtracts 99 to get it back.
  WorldCell(CellOf(X), CellOf(Z)).Occupant = 99 + Dir;
  return true;
}

void tstone::Draw() {
  if (WorldCell(CellOf(X), CellOf(Z)).Visible != 2) return;
  t3dobject* m = ModelAt(ModelRock);
  if (!m) return;
  TDGraphics* g = Graphics();
  bool glowing = Size < 1.0 && g;
  if (glowing) {
    // At size 0.2 the stone glows at 204; the glow weakens as it grows and ends at full size.
    double level = std::nearbyint((1.0 - Size) * 255);
    uint8_t v = uint8_t(level < 0 ? 0 : (level > 255 ? 255 : level));
    g->SetAmbient(v, v, v);
    g->SetDirectionalLight(0, 3 * LightDirX, 3 * LightDirY, 3 * LightDirZ, v, v, v);
  }
  int32_t d = IsDirection(Dir) ? Dir : 0;
  m->Draw(false, X, float(Y + 0.5), Z, float(RollX[d] * Pi * WalkPhase / 30), 0,
          float(RollZ[d] * Pi * WalkPhase / 30), Size);
  if (glowing) RestoreLevelLights(*g);
}

void tblob::Draw() {}

void AddStone(int32_t dir, float x, float z, float size) {
  Creatures.push_back(std::make_unique<tstone>(dir, x, z));
  tcreature& c = *Creatures.back();
  c.Size = size;
  c.DeathModel = ModelRockDead;
}

void AddArrow(int32_t dir, float x, float z) {
  Creatures.push_back(std::make_unique<tarrow>(dir, x, z));
  Creatures.back()->DeathModel = ModelArrowDead;
}

void AddBlob(float x, float z) { Creatures.push_back(std::make_unique<tblob>(1, x, z)); }
