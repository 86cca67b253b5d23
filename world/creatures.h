#pragma once
// The creatures: the base class every kind derives from, the list that owns them, cell
// occupancy, a creature's death, the damage creatures and traps do to the player, and the
// small geometry the walkers chase the player with.
#include <cstdint>
#include <memory>
#include <vector>

class tcreature {
 public:
  // Every kind's constructor: position, direction, everything else zero; the cell it stands
  // in is marked occupied (1).
  tcreature(int32_t dir, float x, float z);
  virtual ~tcreature() = default;

  // One logic step; false when the creature is finished and leaves the list.
  virtual bool Update();
  // Draws the creature for this frame (only on a seen cell).
  virtual void Draw();
  // Kills it: scream, its cell freed, 100 points, one more kill, its body thrown around
  // direction dir (a negative dir: the player's facing). Leaves it in the list.
  virtual void Die(int32_t dir);

  // Dir := the sector pointing from the creature at the player.
  void FacePlayer();
  // Wakes the creature once its cell is seen; true unless it is awake and the cell at
  // (X + dx, Z + dz) is plain walkable floor. Off the grid is blocked.
  bool Blocked(float dx, float dz);
  // True when nothing stands in the cell at (X + dx, Z + dz). Off the grid is never free.
  bool CellFree(float dx, float dz);
  // Moves by (dx, dz), never past the player's X or Z.
  void StepTowardPlayer(float dx, float dz);

  float Size = 0;  // a stone's grow-in size
  float X = 0, Z = 0;
  float Y = 0, VY = 0;  // only stones leave the floor
  int32_t Dir = 1;
  bool Moving = false;
  bool Attacking = false;
  float WalkPhase = 0;
  float AttackPhase = 0;
  int32_t ShieldTimer = 0;  // warrior only
  bool Active = false;      // the creature's cell has been seen
  int32_t DeathModel = 0;   // body model; 0 is no monster (the kill-all potion's test)
};

// Every creature of the level in spawn order; the list owns and frees them.
extern std::vector<std::unique_ptr<tcreature>> Creatures;

// Takes entry i out of the list (later ones move down) and frees it.
void RemoveCreature(int32_t i);
// Frees every creature and empties the list (the world reset).
void ClearCreatures();
// True when the creature's cell has been seen.
bool CreatureSeen(const tcreature& c);
// The update pass: every creature once, from the last entry down; finished ones removed.
void UpdateCreatures();
// The draw pass: first to last.
void DrawCreatures();

// Takes RandomFromHalf(n) energy from the current player (unclamped) and throws half that
// many blood drops. Invincibility does not help.
void HurtPlayer(int32_t n);
// count blood drops thrown from the player's position, as HurtPlayer throws them.
void ThrowBlood(int32_t count);
// n div 2 + Random(n div 2 + 1).
int32_t RandomFromHalf(int32_t n);
// The distance in the ground plane.
float Distance(float x1, float z1, float x2, float z2);
// Degrees 0 to below 360 of the vector (x1 - x2, z1 - z2), from +Z (0) toward +X (90).
double Angle(double x1, double z1, double x2, double z2);
