/*
 * Runs and draws the zombies, warriors and ghosts that hunt the player. An update clears the
 * creature's mark in its cell, turns it toward him, hurts him when close, otherwise tries a step,
 * and marks the cell it ends in. Zombies and warriors share one update, steered by a small record
 * of their differences, and can be shot or crushed; the ghost's own update tests for neither.
 * Drawing blends poses by the walk and attack phases that the updates advance.
 */
#include "world/monsters.h"

#include <cmath>
#include <numbers>

#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "engine/settings.h"
#include "platform/win32/random.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/weapons.h"
#include "world/world.h"

namespace {
constexpr double Pi = std::numbers::pi;

// Parts of the step vector D of a direction 1..8: times f, and divided by d.
float StepX(int32_t dir, double f) { return float(DirDX[dir] * f); }
float StepZ(int32_t dir, double f) { return float(DirDZ[dir] * f); }
float PartX(int32_t dir, double d) { return float(DirDX[dir] / d); }
float PartZ(int32_t dir, double d) { return float(DirDZ[dir] / d); }

tcell& OwnCell(const tcreature& c) { return WorldCell(CellOf(c.X), CellOf(c.Z)); }

float PlayerDistance(const tcreature& c) { return Distance(PlayerX, PlayerZ, c.X, c.Z); }

// Dir := the direction toward the player; standing on the player's X and Z keeps Dir and
// stops the walk.
void TurnTowardPlayer(tcreature& c) {
  // Row by X, column by Z: a player at greater X and equal Z gives [2][1], direction 3. The
  // comparison is exact, so even a tiny difference in Z makes it a diagonal.
  int sx = PlayerX < c.X ? 0 : (PlayerX == c.X ? 1 : 2);
  int sz = PlayerZ < c.Z ? 0 : (PlayerZ == c.Z ? 1 : 2);
  static constexpr int32_t Toward[3][3] = {{6, 7, 8}, {5, 0, 1}, {4, 3, 2}};
  int32_t d = Toward[sx][sz];
  if (d == 0)
    c.Moving = false;
  else
    c.Dir = d;
}

// Tries the direction, then its neighbours below and above; keeps the first whose next cell
// is free and whose cell three steps ahead is walkable.
void ChooseFreeDirection(tcreature& c) {
  int32_t saved = c.Dir;
  const int32_t candidates[3] = {saved, TurnLeft(saved), TurnRight(saved)};
  for (int32_t d : candidates) {
    c.Dir = d;
    if (c.CellFree(PartX(d, 3.5), PartZ(d, 3.5)) && !c.Blocked(StepX(d, 3), StepZ(d, 3))) return;
  }
  c.Dir = saved;
}

int32_t KillChanceInHand() { return KillChance[GunInHand()]; }

// The rules in which zombie and warrior differ.
struct twalkerkind {
  bool Warrior;
  float Reach;
  int32_t Blow;
  // The step vector is divided by this, so the larger number is slower: 3.5 gives about 0.29 of it
  // a frame, 5.0 gives 0.2.
  double StepDivisor;
  double PhaseStep;
};
constexpr twalkerkind ZombieKind{false, 0.8f, 18, 3.5, 0.2};
constexpr twalkerkind WarriorKind{true, 1.2f, 36, 5.0, 0.08};

bool WalkerUpdate(tcreature& c, const twalkerkind& k) {
  c.Moving = true;
  c.Attacking = false;
  {
    tcell& own = OwnCell(c);
    if (own.Kind == 2) {  // a hidden wall rises under it
      c.Die(c.Dir);
      return false;
    }
    // Tested before Occupant is cleared below, or the stone's mark would be lost. A mark of 102
    // hands direction 3 to Die.
    if (own.Occupant >= 99) {  // a stone rolled in
      c.Die(own.Occupant - 99);
      return false;
    }
    own.Occupant = 0;
  }
  // A caught shot sets 252, so the shield comes down in the 63rd update after it; until then the
  // warrior neither aims nor walks.
  if (k.Warrior && c.ShieldTimer > 0) c.ShieldTimer -= 4;
  if (InvisibleTimer > 0 || (k.Warrior && c.ShieldTimer > 0)) c.Moving = false;
  if (!(k.Warrior && c.ShieldTimer > 0)) {
    TurnTowardPlayer(c);
    if (c.Moving) ChooseFreeDirection(c);
  }
  // Reversed after the free direction was chosen, so the way back has not been tried yet; the
  // Blocked and CellFree tests below do that.
  if (BlessTimer > 0) c.Dir = Opposite(c.Dir);
  if (PlayerDistance(c) < k.Reach && InvincibleTimer > 0) {
    c.Die(-1);
    return false;
  }
  if (PlayerDistance(c) < k.Reach && PlayerY >= -0.5 && InvisibleTimer <= 0) {
    c.Moving = false;
    c.Attacking = true;
    // The blow falls at phase 0: at once on contact, then about every 20 frames. Getting out of
    // reach resets the phase.
    if (c.AttackPhase == 0) {
      PlayWorldEffect(SndHit, EffectLevel());
      HurtPlayer(k.Blow);
    }
    c.AttackPhase = float(c.AttackPhase + 0.1);
    if (c.AttackPhase >= 2.0) c.AttackPhase = 0;
  } else {
    c.AttackPhase = 0;
  }
  if (c.Blocked(StepX(c.Dir, 3), StepZ(c.Dir, 3))) c.Moving = false;
  float dx = PartX(c.Dir, k.StepDivisor), dz = PartZ(c.Dir, k.StepDivisor);
  if (c.Moving && c.CellFree(dx, dz)) {
    c.WalkPhase = float(c.WalkPhase + k.PhaseStep);
    if (c.WalkPhase >= 4.0) c.WalkPhase = 0;
    c.StepTowardPlayer(dx, dz);
  }
  // Downward, because RemoveShot takes entries out during the loop. A shot this close is used up
  // whether or not it kills.
  for (int32_t j = int32_t(Shots.size()) - 1; j >= 0; j--) {
    const tshot& s = Shots[size_t(j)];
    if (!(Distance(s.X, s.Z, c.X, c.Z) < 0.8)) continue;
    int32_t loud = Random(51);
    PlayWorldEffect(SndLats, float((loud + 0.5) * EffectVolume / 100));
    // Compared with the player's facing, not the shot's direction: a warrior facing 3 is covered
    // while the player faces 7.
    if (k.Warrior && Opposite(c.Dir) == PlayerDir) {  // the shield catches it
      c.ShieldTimer = 252;
      RemoveShot(j);
      continue;
    }
    int32_t roll = Random(100);
    if (roll < KillChanceInHand()) {
      if (k.Warrior) {
        // s refers into Shots, so its direction has to be read before the shot is removed.
        c.Die(s.Dir);
        RemoveShot(j);
      } else {
        int32_t scream = Random(2);
        PlayWorldEffect(scream == 0 ? SndArgh1 : SndArgh2, EffectLevel());
        RemoveShot(j);
        c.Die(-1);
      }
      return false;
    }
    RemoveShot(j);
  }
  OwnCell(c).Occupant = 1;
  return true;
}

// Integer part and fraction of a pose phase.
void SplitPhase(float v, int32_t& p, float& t) {
  // Phase 2.75 gives pose 2 and 0.75 of the way to the next.
  p = int32_t(v);
  t = float(double(v) - p);
}

// The lower of the two feet, so that it rests on the floor.
float FeetHeight(const t3dobject& m) {
  float x, y, z, x2, y2, z2;
  m.BonePosition(16, x, y, z);
  m.BonePosition(20, x2, y2, z2);
  return y2 < y ? y2 : y;
}

// Subtracting the height brings the measured bone to floor level 0: a foot at 0.1 puts the model
// at -0.1. Direction 5 is drawn unturned, and each direction adds 45 degrees.
void DrawAt(t3dobject& m, const tcreature& c, float height) {
  m.Draw(false, c.X, -height, c.Z, 0, float((c.Dir - 5) * Pi / 4), 0, 1.0f);
}

TDGraphics* Graphics() { return Form1 ? Form1->Graphics : nullptr; }
}  // namespace

bool tzombie::Update() { return WalkerUpdate(*this, ZombieKind); }

bool twarrior::Update() { return WalkerUpdate(*this, WarriorKind); }

bool tghost::Update() {
  if (SoundDelay > 0) SoundDelay--;
  // The first frame with its cell in view wakes the ghost, and it stays awake when out of sight
  // again. Until then it neither moves nor marks its cell.
  if (OwnCell(*this).Visible == 2) Active = true;
  if (!Active) return true;
  Moving = true;
  OwnCell(*this).Occupant = 0;
  TurnTowardPlayer(*this);
  if (Moving) ChooseFreeDirection(*this);
  if (PlayerDistance(*this) < 1.4 && PlayerY >= -0.5) {
    // The delay spaces out the sound, to every 15th frame in reach; HurtPlayer below runs in each
    // of them.
    if (SoundDelay == 0) {
      PlayWorldEffect(SndGhost, EffectLevel());
      SoundDelay = 15;
    }
    Moving = false;
    HurtPlayer(3);
    FacePlayer();
  }
  float dx = PartX(Dir, 7), dz = PartZ(Dir, 7);
  if (Moving && CellFree(dx, dz)) {
    WalkPhase = float(WalkPhase + 0.01);
    if (WalkPhase >= 2.0) WalkPhase = 0;
    StepTowardPlayer(dx, dz);
  }
  OwnCell(*this).Occupant = 2;
  return true;
}

void tzombie::Draw() {
  if (OwnCell(*this).Visible != 2) return;
  t3dobject* m = ModelAt(ModelZombie);
  if (!m) return;
  int32_t p;
  float t;
  SplitPhase(WalkPhase, p, t);
  // The last walk pose blends back into the first: phase 3.5 is halfway from pose 3 to pose 0.
  m->BlendPoses(0, -1, p, (p + 1) % 4, t);
  if (Attacking && InvisibleTimer <= 0) {
    SplitPhase(AttackPhase, p, t);
    m->BlendPoses(1, 1, 4 + p, 4 + (p + 1) % 2, t);
    m->BlendPoses(4, 11, 4 + p, 4 + (p + 1) % 2, t);
    FacePlayer();
  }
  DrawAt(*m, *this, FeetHeight(*m));
}

void twarrior::Draw() {
  if (OwnCell(*this).Visible != 2) return;
  t3dobject* m = ModelAt(ModelWarrior);
  TDGraphics* g = Graphics();
  if (!m) return;
  IDirect3DDevice8* device = g ? g->Device : nullptr;
  if (ShieldTimer > 0 && device) {
    // Alpha weighs the model's own colour against white: right after a catch 255 - 252 = 3 leaves
    // the warrior nearly white, and the colour returns as the timer falls.
    uint32_t alpha = uint32_t(255 - ShieldTimer) & 0xFF;
    device->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(alpha, 255, 255, 255));
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_BLENDFACTORALPHA);
  }
  int32_t p;
  float t;
  SplitPhase(WalkPhase, p, t);
  m->BlendPoses(0, -1, p, (p + 1) % 4, t);
  if (Attacking && InvisibleTimer <= 0 && ShieldTimer <= 0) {
    SplitPhase(AttackPhase, p, t);
    m->BlendPoses(1, 11, 4 + p, 4 + (p + 1) % 2, t);
    FacePlayer();
  }
  DrawAt(*m, *this, FeetHeight(*m));
  // Stage 1 has to go off again, or models drawn later would be whitened too.
  if (device) device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void tghost::Draw() {
  if (OwnCell(*this).Visible != 2) return;
  t3dobject* m = ModelAt(ModelGhost);
  TDGraphics* g = Graphics();
  if (!m) return;
  int32_t p;
  float t;
  SplitPhase(WalkPhase, p, t);
  m->BlendPoses(0, -1, p, (p + 1) % 2, t);
  float x, height, z;
  m->BonePosition(10, x, height, z);
  if (g && g->Device) {
    g->Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    g->Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    g->Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    g->Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    g->SetAmbient(128, 128, 128);
  }
  DrawAt(*m, *this, height);
  if (g && g->Device) {
    g->SetAmbient(uint8_t(AmbientR), uint8_t(AmbientG), uint8_t(AmbientB));
    g->Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
}

namespace {
template <class T>
T& Spawn(float x, float z, int32_t deathModel) {
  Creatures.push_back(std::make_unique<T>(1, x, z));
  // The object lives on the heap, so the returned reference stays valid when Creatures grows.
  T& c = static_cast<T&>(*Creatures.back());
  c.DeathModel = deathModel;
  return c;
}
}  // namespace

void AddZombie(float x, float z) { Spawn<tzombie>(x, z, ModelZombieDead); }

void AddWarrior(float x, float z) { Spawn<twarrior>(x, z, ModelWarriorDead); }

void AddGhost(float x, float z) { Spawn<tghost>(x, z, ModelGhostDead).SoundDelay = 0; }
