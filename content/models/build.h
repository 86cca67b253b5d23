#pragma once
// Every model of the game's model table, built in memory, checked, and written with its
// texture coordinates into one texture set.
#include <string>
#include <vector>

#include "models/rig.h"

namespace content {

class textureatlas;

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
// Reserves and paints every material in the atlas and writes every model into setDir.
void WriteModels(textureatlas& atlas, const std::string& setDir);

}  // namespace content
