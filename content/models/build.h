#pragma once
// Every model of the game's model table, built in memory, checked, and written with its
// texture coordinates into one texture set.
#include <string>
#include <vector>

#include "levelcheck.h"
#include "models/rig.h"

namespace content {

class textureatlas;

// How high the wall family stands. The camera looks down from 9 above and 3 south of the
// player, so its line of sight to his feet falls with slope 3 toward him: over the cell just
// south of a player at his cell's centre it passes the cell's north face at 1.5. Walls, doors,
// breakable and hidden walls, pillars, traps and the decorations of solid cells stay below
// WallHeight there. At their faces walls are only WallFaceHeight high, their tops bevelled up
// to WallHeight WallBevel inside, so the sight line also clears them for a player as close
// to the face as walking brings him (NearestToFace: the front probe, 0.55 ahead, stops him
// one step of 0.16 after its last free cell).
constexpr double WallHeight = 1.4;
constexpr double WallFaceHeight = 1.1;
constexpr double WallBevel = 0.15;
constexpr double NearestToFace = 0.39;

builtmodel BuildHero();
builtmodel BuildWeapon(int gun, const double hand[4][4], vec3 wrist, vec3 forward);
builtmodel BuildZombie();
builtmodel BuildWarrior(bool dead);
builtmodel BuildGhost();
// The rigid models (cells, items, particles, props), in file-name order of the table.
std::vector<builtmodel> BuildProps();

// All 88 distinct files, built and checked (throws std::runtime_error naming the model and
// the fault). Deterministic.
std::vector<builtmodel> BuildAllModels();
// The bounding box of every built model in its own space, by file name, from the same cached
// build the atlas painter writes.
ModelBoxes BuiltModelBoxes();
// One built model by file name, from that cached build (throws when there is none).
builtmodel BuiltModel(const std::string& file);
// Reserves and paints every material in the atlas and writes every model into setDir.
void WriteModels(textureatlas& atlas, const std::string& setDir);

}  // namespace content
