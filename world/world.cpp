/*
 * Holds the level grid and the shared play state, and answers the questions other code asks of
 * them: which cell a coordinate falls in, what lies there, what the player can see. Sight turns
 * positions along each ray into cell indices and marks those cells until one blocks it. Scoring
 * goes to whichever player is current at the time of the call.
 */
#include "world/world.h"

#include <cmath>
#include <numbers>

#include "engine/wrapint.h"
#include "world/players.h"
#include "world/unit1.h"

tcell World[GridSize][GridSize];

namespace {
// One cell serves every off-grid lookup, so two references obtained that way alias each other, and
// the next such call resets both.
tcell OutsideCell;
}

tcell& WorldCell(int32_t x, int32_t z) {
  if (InGrid(x, z)) return World[x][z];
  // Levels are closed by walls, so the border behaves as more wall. Refilled every time so
  // that whatever a caller wrote to it last time is gone.
  OutsideCell = tcell{};
  OutsideCell.Model = ModelWall;
  OutsideCell.Solid = true;
  OutsideCell.Occupant = 1;
  OutsideCell.Period = 100;
  return OutsideCell;
}

int32_t CellOf(float v) {
  double shifted = double(v) + 0.5;
  // Far-off or undefined coordinates map off the grid instead of overflowing the conversion.
  if (!(shifted > -1.0e9)) return -1;
  if (shifted > 1.0e9) return GridSize;
  return int32_t(shifted);
}

const float DirDX[9] = {0, 0, 0.13, 0.16, 0.13, 0, -0.13, -0.16, -0.13};
const float DirDZ[9] = {0, 0.16, 0.13, 0, -0.13, -0.16, -0.13, 0, 0.13};
const float DirAngle[9] = {0, 90, 45, 0, 315, 270, 225, 180, 135};

// Facing 5 (-Z) is the unturned pose; 3 gives -pi/2 and 1 gives -pi.
double DirRotation(int32_t d) { return (d - 5) * std::numbers::pi / 4; }

float PlayerX = 0, PlayerZ = 0, PlayerY = 0, PlayerVY = 0;
int32_t PlayerDir = 1;
int32_t SpeedTimer = 0, BlessTimer = 0, InvincibleTimer = 0, InvisibleTimer = 0;
bool TeleportLock = false;
float TeleportFade = 1.0;
bool GoalReached = false;
int32_t DeathFade = 0, FinishFade = 0, LevelBonus = 0;
bool JumpGuide = false;
std::string LevelCreator;
int32_t LightR = 0, LightG = 0, LightB = 0;
float LightDirX = 0, LightDirY = 0, LightDirZ = 0, LightPower = 0;
int32_t AmbientR = 0, AmbientG = 0, AmbientB = 0;
float AmbientPower = 0;

void AddScore(int32_t n) {
  tplayer& p = Players[CurrentPlayer];
  // Halving truncates toward zero, so 5 points count as 2 and a single point as 0.
  p.Score = WrapAdd(p.Score, JumpGuide ? n / 2 : n);
}

bool MarkSeen(int32_t x, int32_t z) {
  if (!InGrid(x, z)) return false;
  World[x][z].Visible = 2;
  return !World[x][z].Solid;
}

void SightPass() {
  // The rays cover the full circle one degree apart, so facing only shifts where the sweep starts.
  // At 12 cells out, neighbouring rays are about 0.21 apart, well under a cell's width.
  for (int i = -180; i <= 180; i++) {
    float a = float((i + double(DirAngle[PlayerDir])) * std::numbers::pi / 180);
    float stepX = float(12 * std::cos(double(a)));
    float stepZ = float(12 * std::sin(double(a)));
    // Samples lie one unit apart, and j = 0 marks the player's own cell first.
    for (int j = 0; j <= 12; j++) {
      float sx = float(PlayerX + j * double(stepX) / 12);
      float sz = float(PlayerZ + j * double(stepZ) / 12);
      if (!MarkSeen(CellOf(sx), CellOf(sz))) break;
    }
  }
}

int32_t FloorVariantNear(int32_t x, int32_t z, int32_t model) {
  int32_t variant = 0;
  // Returning true ends the search, so the first match in ring order wins.
  ForCellsNear(x, z, [&](int32_t i, int32_t j) {
    if (World[i][j].Model != model) return false;
    variant = World[i][j].Variant;
    return true;
  });
  return variant;
}
