#pragma once
// What the level's play calls in the game form, the asset manifest and the creature, particle
// and shot modules.
#include "world/creatures.h"
#include "world/missiles.h"
#include "world/monsters.h"
#include "world/particles.h"
#include "world/unit1.h"
