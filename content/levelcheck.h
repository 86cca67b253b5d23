#pragma once
// The built-in levels as the level file stores them, and the checker that proves a level sound
// and solvable. The generator runs the checker before it writes a level; the content tests
// run it again on the written files.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace content {

// One cell as the file stores it: element type E, creature M, item I, channel C, trap period
// F, trap counter start X, variant (or conveyor direction) O.
struct LevelCell {
  int64_t E = 2, M = -1, I = -1, C = 0, F = 0, X = 0, O = 0;
};

// Element types of the level file.
enum : int64_t {
  ElHole = 0,
  ElFloor = 1,
  ElWall = 2,
  ElSpikes = 3,
  ElPlate = 4,
  ElDoor = 5,
  ElHidden = 6,
  ElBreakable = 7,
  ElCrumble = 8,
  ElPad = 9,
  ElPlateArrow = 10,
  ElPlateRock = 11,
  ElTimedRock = 12,
  ElTimedArrow = 13,
  ElConveyor = 14,
  ElTeleport = 15,
  ElPillar = 16,
  ElGoal = 17
};
// Creature codes (M) and item codes (I) of the level file; -1 is written for "none".
enum : int64_t { MonZombie = 0, MonWarrior = 1, MonGhost = 2, MonBlob = 5, MonNone = -1 };
enum : int64_t {
  ItInvincible = 0,
  ItBless = 1,
  ItHealth = 2,
  ItInvisible = 3,
  ItKillAll = 4,
  ItLife = 5,
  ItSpeed = 6,
  ItTreasure1 = 7,
  ItTreasure2 = 8,
  ItTreasure3 = 9,
  ItDecoFirst = 10,
  ItDecoLast = 16,
  ItNone = -1
};

// Model family sizes the variants must fit.
constexpr int FloorVariants = 13, WallVariants = 12, PillarVariants = 5;

// The floor variants of the mechanics, the same in every area: every pressure plate and
// every crumbling floor carries its own, and no other cell does, so a player sees what he
// has to plan around.
constexpr int PlateVariant = 2, CrumbleVariant = 10;

// A whole level: header values and the 50 by 50 cells, Cells[x][z] with z = 49 the top row
// of the file.
struct LevelData {
  std::string Title, Id, Ag, Creator, Music;
  int64_t SX = 0, SY = 0;
  std::array<std::array<LevelCell, 50>, 50> Cells{};
};

// Reads a level file the way the game does: the header line's title and Id through Between,
// the document through LoadHeaderAndScrambled, every element by exact name. Returns false with
// a reason when the file cannot be read or lacks an element or a number.
// (Once the game's level loader exists, a second reader going through it into the world grid
// belongs beside this one; the checker below only needs LevelData.)
bool ReadLevelFile(const std::string& path, LevelData& level, std::string& reason,
                   std::string* headerTitle = nullptr, std::string* headerId = nullptr);

// One step of the route the checker found from the start to the goal. Directions are 0 +X,
// 1 -X, 2 +Z (up the map), 3 -Z.
struct RouteStep {
  enum Kind : uint8_t {
    Walk,      // to the neighbour in Dir
    Jump,      // over Over cells in Dir, landing on (X, Z)
    Teleport,  // stand on the teleport until it sends the player to its partner (X, Z)
    Cross,     // over a timed rock lane in Dir, between two stones, to (X, Z)
    Wait,      // stand still for Frames (a door sinking, stones of a plate rolling past)
  };
  Kind What = Walk;
  int Dir = 0, Over = 0;
  int X = 0, Z = 0;  // the cell where the step ends
  int Frames = 0;    // the frames the rules charged for it: at most, or for a wait at least
};

// What the checker found.
struct CheckReport {
  std::vector<std::string> Faults;  // empty when the level is sound and solvable
  int StatesVisited = 0;
  // The route with the least damage (then the fewest frames) to the goal, the energy it may
  // cost at most and the frames it may take at most.
  std::vector<RouteStep> Route;
  int RouteDamage = 0, RouteFrames = 0;
  int TreasuresReachable = 0, Treasures = 0;
  // The level's cells from the top row down, '+' where the player can stand, else '#' for
  // walls, '_' for holes, '.' for other cells: a maintainer's view of what the search found.
  std::vector<std::string> Sketch;
};

// Rounds a player should bring to clear the level's zombies (16) and warriors (32; their
// shield catches shots from the front).
int RoundsNeeded(const LevelData& level);

// The money a player surely has on entering area `area` (0-based) minus what arming costs,
// and whether that leaves a pistol with rounds to spare for every creature of the areas up to
// this one. roundsUpTo is RoundsNeeded summed over all levels of areas 0..area.
bool AreaCanArm(int area, int roundsUpTo);

// Moves the search may use; a level design test switches one off to show that a level needs it.
struct CheckMoves {
  bool Jumps = true, Teleports = true, Plates = true, Crossings = true, Crumbles = true;
};

// Proves level sound (values in range, channels paired, closed by walls, the mechanics'
// looks kept to them: LookFaults) and solvable from its start under conservative movement
// rules. armed says whether the player can own a gun with rounds here (AreaCanArm).
CheckReport CheckLevel(const LevelData& level, bool armed, const CheckMoves& moves = {});

// The mechanics' looks: a plate or crumbling floor off its own variant, another floor cell
// on one of theirs, and a cell that takes the variant of the nearest floor cell (a sunk door,
// a broken wall, the floor under a trap or a pillar) where that would be a plate's or a
// crumbling floor's. Each fault names the cell.
std::vector<std::string> LookFaults(const LevelData& level);

// Keeping the player in view. The camera at zoom 0 has its eye 9 above and 3 south of the
// player, looking at the ground under him (the same slope 3 at every zoom). A walkable cell is
// hidden when the segment from that eye to the ground at the cell's centre cuts the bounding
// box of a model the scene draws on a cell south of it, in the state where the model stands
// tallest (doors shut, hidden walls raised, spikes up).

// A model's bounding box in its own space (cell units), as the generator built it.
struct ModelBox {
  double Lo[3] = {0, 0, 0}, Hi[3] = {0, 0, 0};
};
using ModelBoxes = std::map<std::string, ModelBox>;  // by model file name

struct ViewReport {
  int Walkable = 0, Hidden = 0;
  // Cells that must never be hidden and are: the goal, plates, teleports, items to pick up and
  // creatures' start cells.
  std::vector<std::string> Faults;
};

// The share of the walkable cells of all built-in levels together that may be hidden.
constexpr double MaxHiddenShare = 0.10;

// Throws std::runtime_error when boxes lack a model the level draws.
ViewReport CheckView(const LevelData& level, const ModelBoxes& boxes);

}  // namespace content
