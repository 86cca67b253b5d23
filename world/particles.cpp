/*
 * Keeps two lists of flying things and steps them through the cell grid. Each step tests the cells
 * first and then either removes the entry or moves it, and a shot that meets a breakable wall
 * turns the cell into floor and feeds fragments back into the particle list. Removal shifts the
 * later entries down, so the stepping loops run from the end. The sound and model lookups used by
 * the other world modules live here too.
 */
#include "world/particles.h"

#include <new>
#include <numbers>

#include "engine/object3d.h"
#include "engine/settings.h"
#include "platform/win32/random.h"
#include "world/unit1.h"
#include "world/world.h"

std::vector<tparticle> Particles;
std::vector<tshot> Shots;

namespace {
constexpr double Pi = std::numbers::pi;

tcell& CellAt(float x, float z) { return WorldCell(CellOf(x), CellOf(z)); }

bool OnGrid(float x, float z) { return InGrid(CellOf(x), CellOf(z)); }

// Random(360) degrees in radians.
float RandomTurn() {
  int32_t r = Random(360);
  return float(r * 2 * Pi / 360);
}
}  // namespace

void PlayWorldEffect(int32_t index, float volume) {
  if (Form1 && Form1->Audio) Form1->Audio->PlayEffect(index, volume);
}

t3dobject* ModelAt(int32_t index) {
  if (!Objects3D || index < 0 || size_t(index) >= Objects3D->Items.size()) return nullptr;
  return Objects3D->Items[size_t(index)];
}

float EffectLevel() { return float(EffectVolume / 100.0); }

void AddParticle(int32_t model, float x, float y, float z, float vx, float vy, float vz, float rx,
                 float ry, float rz, float minScale, float maxScale, float factor) {
  tparticle p;
  p.X = x;
  p.Y = y;
  p.Z = z;
  p.VX = vx;
  p.VY = vy;
  p.VZ = vz;
  p.RX = rx;
  p.RY = ry;
  p.RZ = rz;
  p.Model = model;
  int32_t r = Random(101);
  // Random(101) gives 0 to 100, so both limits can be reached. With limits 0.1 and 0.5, a roll of
  // 50 gives a scale of 0.3.
  p.Scale = float(minScale + r * (double(maxScale) - minScale) / 100);
  p.ScaleFactor = float(double(p.Scale) * factor);
  try {
    Particles.push_back(p);
  } catch (const std::bad_alloc&) {
    // A particle is decoration: running out of memory loses it and nothing else.
  }
}

void RemoveParticle(int32_t i) {
  if (i < 0 || size_t(i) >= Particles.size()) return;
  Particles.erase(Particles.begin() + i);
}

void MoveParticles() {
  for (int32_t i = int32_t(Particles.size()) - 1; i >= 0; i--) {
    // This reference is dead once RemoveParticle has run, which is why each removal is followed by
    // continue or ends the pass.
    tparticle& p = Particles[size_t(i)];
    // Levels are walled in, so only a particle thrown from the border's edge gets here.
    if (!OnGrid(p.X, p.Z)) {
      RemoveParticle(i);
      continue;
    }
    bool casing = p.Model == ModelShell;
    // X and Z are tested one at a time from the old position, so a casing reverses only the speed
    // that runs into a wall and keeps sliding along it.
    p.VY = float(p.VY - 0.05);
    // Off the grid the probes see wall: casings bounce off the border, the rest vanish.
    if (CellAt(float(double(p.X) + p.VX), p.Z).Solid) {
      if (!casing) {
        RemoveParticle(i);
        continue;
      }
      p.VX = -p.VX;
    }
    if (CellAt(p.X, float(double(p.Z) + p.VZ)).Solid) {
      if (!casing) {
        RemoveParticle(i);
        continue;
      }
      p.VZ = -p.VZ;
    }
    p.X = float(double(p.X) + p.VX);
    p.Z = float(double(p.Z) + p.VZ);
    // Both single-axis tests can pass while the cell reached diagonally is solid, as at a wall's
    // outer corner. Here a casing is removed as well.
    if (CellAt(p.X, p.Z).Solid) {
      RemoveParticle(i);
      continue;
    }
    p.Y = float(double(p.Y) + p.VY);
    p.RX = float(p.RX + 0.1);
    p.RY = float(p.RY + 0.1);
    p.RZ = float(p.RZ + 0.1);
    if (CellAt(p.X, p.Z).Height > p.Y) {
      if (casing) {
        int32_t which = Random(2);
        PlayWorldEffect(SndShell + which, EffectLevel());
      }
      RemoveParticle(i);
    }
  }
}

void DrawParticles() {
  for (int32_t i = int32_t(Particles.size()) - 1; i >= 0; i--) {
    const tparticle& p = Particles[size_t(i)];
    // Only a cell whose Visible is 2 shows its particles; the others still move and land unseen.
    if (CellAt(p.X, p.Z).Visible != 2) continue;
    if (t3dobject* m = ModelAt(p.Model)) m->Draw(false, p.X, p.Y, p.Z, p.RX, p.RY, p.RZ, p.Scale);
  }
}

void RemoveShot(int32_t i) {
  if (i < 0 || size_t(i) >= Shots.size()) return;
  Shots.erase(Shots.begin() + i);
}

void MoveShots() {
  for (int32_t i = int32_t(Shots.size()) - 1; i >= 0; i--) {
    tshot& s = Shots[size_t(i)];
    int32_t cx = CellOf(s.X), cz = CellOf(s.Z);
    // A shot is tested where it stands and moved afterwards, so the cell it was fired from counts
    // too, and a hit shows one step after the shot enters the cell.
    if (!InGrid(cx, cz)) {
      RemoveShot(i);
      continue;
    }
    tcell& c = World[cx][cz];
    // Handled before the plain solid test, which would otherwise swallow the shot and leave the
    // wall whole. After the removal only the cell and its coordinates are used, because the
    // reference to the shot is no longer valid.
    if (c.Model == BreakableMarker) {
      RemoveShot(i);
      for (int k = 0; k < 11; k++) {
        // Each roll gets its own statement because C++ does not fix the order in which arguments
        // are evaluated. The sideways speeds come out as -0.3 to 0.3 and the upward speed as 0.4
        // to 0.8.
        int32_t rvx = Random(61);
        int32_t rvy = Random(41);
        int32_t rvz = Random(61);
        float rx = RandomTurn();
        float ry = RandomTurn();
        float rz = RandomTurn();
        AddParticle(ModelWall + c.Variant, float(cx), 0, float(cz), float((rvx - 30) / 100.0),
                    float(rvy / 100.0 + 0.4), float((rvz - 30) / 100.0), rx, ry, rz, 0.1f, 0.5f,
                    2.0f);
      }
      // The fragments above took their look from the wall's variant, so the cell is turned into
      // floor only after they are thrown.
      c.Model = FloorModel;
      c.Variant = FloorVariantNear(cx, cz, FloorModel);
      c.Item = 0;
      c.Solid = false;
      AddScore(20);
      continue;
    }
    if (c.Solid) {
      RemoveShot(i);
      continue;
    }
    if (s.Dir < 1 || s.Dir > 8) {  // no such direction: the shot could never leave
      RemoveShot(i);
      continue;
    }
    s.X = float(s.X + 1.5 * DirDX[s.Dir]);
    s.Z = float(s.Z + 1.5 * DirDZ[s.Dir]);
  }
}

void DrawShots() {
  t3dobject* m = ModelAt(ModelShot);
  if (!m) return;
  for (const tshot& s : Shots)
    m->Draw(false, s.X, s.Y, s.Z, 0, float((s.Dir + 1) * Pi / 4), 0, 1.0f);
}
