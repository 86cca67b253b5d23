/*
 * Runs the cells' behaviour in one sweep of the grid, chosen mostly by Kind, with progress kept
 * between frames in the cell's own Phase, Counter, Speed and Height. Traps launch their missiles
 * during the sweep, but their loudness is only gathered there and played once at the end. Finished
 * behaviours rewrite Kind in place, which is how spikes alternate between rising and sinking.
 */
#include "world/worldtick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/settings.h"
#include "world/creatures.h"
#include "world/missiles.h"
#include "world/particles.h"
#include "world/unit1.h"
#include "world/world.h"

double DistanceFactor(int32_t d, int32_t k) {
  if (d <= k) return 1.0;
  if (d <= k + 1) return 0.75;
  if (d <= k + 2) return 0.5;
  if (d <= k + 3) return 0.25;
  return -1.0;
}

namespace {

void Play(int32_t effect, double factor) {
  PlayWorldEffect(effect, float(EffectVolume * factor / 100));
}

// Offsets of the four neighbours a trap fires into, with the direction away from it.
constexpr int32_t SideDX[4] = {-1, 1, 0, 0}, SideDZ[4] = {0, 0, -1, 1}, SideDir[4] = {7, 3, 5, 1};

}  // namespace

void ThrowStones(int32_t x, int32_t z) {
  for (int i = 0; i < 4; i++) {
    int32_t nx = x + SideDX[i], nz = z + SideDZ[i];
    if (InGrid(nx, nz) && !World[nx][nz].Solid) AddStone(SideDir[i], float(nx), float(nz), 0.0f);
  }
}

void ShootArrows(int32_t x, int32_t z) {
  for (int i = 0; i < 4; i++) {
    int32_t nx = x + SideDX[i], nz = z + SideDZ[i];
    if (InGrid(nx, nz) && !World[nx][nz].Solid) AddArrow(SideDir[i], float(nx), float(nz));
  }
}

void WorldTick(int16_t FrameCounter) {
  const int32_t px = CellOf(PlayerX), pz = CellOf(PlayerZ);
  double hum = -1.0, spikes = -1.0, arrow = -1.0, rock = -1.0;
  // Keeps the loudest source so far; -1.0, both the start value and the result out of earshot,
  // stays silent below. With k = 3, a trap 2 cells off in x and 5 in z has d = 5 and gives 0.5.
  auto raise = [&](double& loudness, int32_t x, int32_t z, int32_t k) {
    int32_t d = std::max(std::abs(px - x), std::abs(pz - z));
    loudness = std::max(loudness, DistanceFactor(d, k));
  };
  const bool even = (FrameCounter & 1) == 0;
  for (int32_t x = 0; x < GridSize; x++)
    for (int32_t z = 0; z < GridSize; z++) {
      tcell& c = World[x][z];
      const bool here = x == px && z == pz;
      if (c.Kind == 5 && c.Phase > 0) {
        // Tested before the floor moves, since a drop of more than 0.1 in this frame would
        // otherwise leave the player behind.
        const bool carried = here && std::fabs(double(PlayerY) - c.Height) < 0.1;
        c.Phase = float(double(c.Phase) + 0.01);
        // From a Phase near 0 the floor holds for about 20 frames, then gains 0.05 of falling
        // speed in each further frame.
        if (c.Phase > 0.2) c.Speed = float(double(c.Speed) - 0.05);
        if (c.Height > -50)
          c.Height = float(double(c.Height) + c.Speed);
        else
          c.Model = -1;
        if (carried) {
          PlayerY = c.Height;
          PlayerVY = 0;
        }
      }
      if (c.Kind == 10 && c.Counter > 0 && !here) {
        Play(SndButton, 1.0);
        c.Model = FloorModel;
        c.Counter = 0;
        c.Kind = 0;
        c.Height = 0.0f;
      }
      if (c.Kind == 1) {
        c.Height = float(double(c.Height) - 0.1);
        if (c.Height < -2.0) {
          c.Model = FloorModel;
          // The search skips the centre, so this cell's old Variant cannot be picked although its
          // Model is already floor.
          c.Variant = FloorVariantNear(x, z, FloorModel);
          c.Item = 0;
          c.Link = 0;
          c.Solid = false;
          c.Kind = 0;
          c.Height = 0.0f;
        }
      }
      if (c.Kind == 2) {
        c.Height = float(double(c.Height) + 0.1);
        if (c.Height >= 0.0) c.Kind = 0;
      }
      if (c.Kind == 6) {
        c.Counter = int32_t(uint32_t(c.Counter) + 1u);
        if (c.Counter >= c.Period) {
          raise(rock, x, z, 3);
          ThrowStones(x, z);
          c.Counter = 0;
        }
      }
      if (c.Kind == 7) {
        c.Counter = int32_t(uint32_t(c.Counter) + 1u);
        // Strictly greater, so with Period 100 this trap fires every 101st frame, a Kind 6 trap
        // every 100th.
        if (c.Counter > c.Period) {
          raise(arrow, x, z, 2);
          ShootArrows(x, z);
          c.Counter = 0;
        }
      }
      if (c.Model == ModelConveyor && even) raise(hum, x, z, 0);
      if (c.Kind == 3) {
        c.Phase = float(double(c.Phase) + 0.5);
        if (c.Phase >= -0.5) {
          c.Kind = 4;
          raise(spikes, x, z, 1);
          // Damage falls only in the frame the spikes come out, and a player above height 0
          // escapes it.
          if (here && PlayerY <= 0) HurtPlayer(30);
        }
      } else if (c.Kind == 4) {
        c.Phase = float(double(c.Phase) - 0.1);
        if (c.Phase < -3.0) c.Kind = 3;
      }
    }
  if (hum > 0) Play(SndBelt, hum);
  if (spikes > 0) Play(SndSpikes, spikes);
  if (arrow > 0) Play(SndArrow, arrow);
  if (rock > 0) Play(SndRock, rock);
}
