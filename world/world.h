#pragma once
// The level's world: the 50 by 50 grid of cells, the mapping from world coordinates to cells,
// the eight directions, the play state that the world's modules share, scoring and sight.
#include <cstdint>
#include <string>

// One cell of the grid.
struct tcell {
  int32_t Link = 0;          // trigger channel: plates act on equal Links, teleports pair by it
  int32_t Counter = 0;       // trap frame count, conveyor direction 0..3, or pad visited flag
  float Height = 0;          // floor surface height; -50 for holes and tile-creator pads
  int32_t Model = 0;         // first model of the cell's family; -1 a hole, BreakableMarker a
                             // breakable wall
  int32_t Visible = 0;       // 2 once seen in this attempt, else 0
  bool Solid = false;        // blocks movement, shots and sight
  int32_t Kind = 0;          // behaviour code 0..13
  float Phase = 0;           // spike height, or time since a floor began to crumble
  float Speed = 0;           // vertical speed of a crumbling floor
  int32_t Item = 0;          // item lying on the cell; 0 none
  int32_t Period = 0;        // frames between two shots of a timed trap
  int32_t Variant = 0;       // drawn model is Model + Variant
  int32_t FloorVariant = 0;  // floor drawn under a trap or pillar, and over a rising wall
  int32_t Occupant = 0;      // 0 free, 1 a creature, 2 a ghost, 99 + d a stone rolling in d
};

constexpr int32_t GridSize = 50;
// The model value of a breakable wall: index 0 is the player's model, which no cell uses.
constexpr int32_t BreakableMarker = 0;
// World[x][z]: first index X, second index Z. Only the world's modules touch it.
extern tcell World[GridSize][GridSize];

// True when (x, z) is a cell of the grid.
constexpr bool InGrid(int32_t x, int32_t z) {
  return x >= 0 && x < GridSize && z >= 0 && z < GridSize;
}
// The cell at (x, z) for any index. Off the grid it is a solid, occupied wall cell, refilled
// at every call, so a write to it is lost and a reader never sees a hole or a breakable wall.
tcell& WorldCell(int32_t x, int32_t z);

// Grid index of a coordinate: v + 0.5 truncated toward zero (cell 0 covers (-1.5, 0.5);
// 49.5 and above give 50, off the grid).
int32_t CellOf(float v);

// Directions 1..8: 1 = +Z, 3 = +X, 5 = -Z, 7 = -X, the even ones diagonal. Index 0 (no
// direction) holds zeros. Steps are the player's walk per frame; angles in degrees from +X
// toward +Z.
extern const float DirDX[9];
extern const float DirDZ[9];
extern const float DirAngle[9];
// Clockwise seen from above: 8 turns to 1.
constexpr int32_t TurnRight(int32_t d) { return d % 8 + 1; }
// Counter-clockwise: 1 turns to 8.
constexpr int32_t TurnLeft(int32_t d) { return (d + 6) % 8 + 1; }
constexpr int32_t Opposite(int32_t d) { return (d + 3) % 8 + 1; }
// Radians about the vertical axis by which a model facing d is drawn turned.
double DirRotation(int32_t d);

// World and play state shared by the world's modules.
extern float PlayerX, PlayerZ;  // position; kept within [-0.5, 49.49]
extern float PlayerY;           // height of the feet; below -10 the player is dead
extern float PlayerVY;          // vertical speed, up positive; exactly 0 while standing
extern int32_t PlayerDir;       // facing 1..8
extern int32_t SpeedTimer, BlessTimer, InvincibleTimer, InvisibleTimer;  // frames left
extern bool TeleportLock;   // set by a teleport jump until the player leaves teleport cells
extern float TeleportFade;  // the player's drawing scale while teleporting; reset per attempt
extern bool GoalReached;    // the goal was reached in this attempt; reset per attempt
extern int32_t DeathFade;   // the white death fade; 0 while alive
extern int32_t FinishFade;  // the black goal fade; 0 until the goal is reached
extern int32_t LevelBonus;  // the attempt's money bonus
extern bool JumpGuide;      // jump guide on: free jumps, guide drawn, points halved
extern std::string LevelCreator;
extern int32_t LightR, LightG, LightB;         // directional light colour 0..255
extern float LightDirX, LightDirY, LightDirZ;  // its unit direction
extern float LightPower;
extern int32_t AmbientR, AmbientG, AmbientB;
extern float AmbientPower;

// Awards n points to the current player, n div 2 while the jump guide is on. The score wraps
// at 32 bits.
void AddScore(int32_t n);
// Marks cell (x, z) seen; true when sight passes through it. Off the grid: false, nothing
// marked. A solid cell is marked and ends the ray.
bool MarkSeen(int32_t x, int32_t z);
// Marks every cell the player sees this frame: 361 rays of 12 cells around the player's
// position. Marks stay until the grid is cleared.
void SightPass();
// Calls visit(i, j) on the grid's cells round (x, z) in square rings of growing distance, each
// ring's top and bottom rows first, then its columns, until visit returns true. The centre is
// never visited and nothing off the grid. The order the nearest-cell rules search in, which the
// data generator's level checker follows too.
template <class Visit>
void ForCellsNear(int32_t x, int32_t z, Visit&& visit) {
  for (int32_t c = 1; c <= 49; c++) {
    for (int32_t i = x - c + 1; i <= x + c - 1; i++) {
      if (i < 0 || i > 49) continue;
      if (z - c >= 0 && visit(i, z - c)) return;
      if (z + c <= 49 && visit(i, z + c)) return;
    }
    for (int32_t j = z - c; j <= z + c; j++) {
      if (j < 0 || j > 49) continue;
      if (x - c >= 0 && visit(x - c, j)) return;
      if (x + c <= 49 && visit(x + c, j)) return;
    }
  }
}
// The Variant of the nearest cell around (x, z) (ForCellsNear's order) whose Model is model; 0
// when there is none.
int32_t FloorVariantNear(int32_t x, int32_t z, int32_t model);
