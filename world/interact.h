#pragma once
// What the player's cell does to him after he has moved (pads, crumbling floors, the goal,
// conveyors, pressure plates, teleports) and the pick-up of the item lying there.
#include <cstdint>

// The cell step of one frame on the player's cell (cx, cz), taken after movement. Its tests
// decide on the cell's Model, Counter, Link and Kind as they were when the step began.
void CellStep(int32_t cx, int32_t cz);
// The item step, later in the frame, on the same (cx, cz) as the cell step even when a
// teleport has moved the player since: picks up the item when the feet are at its floor.
void ItemStep(int32_t cx, int32_t cz);

// One potion picked up at (x, z): counter + 1, sound and particle of model, then target :=
// value (assign) or target + value; the cell's Item := 0.
void TakePotion(int32_t x, int32_t z, int32_t model, int32_t& counter, int32_t& target,
                int32_t value, bool assign);
// One treasure picked up at (x, z): counter + 1, sound and particle, points scored; Item := 0.
void TakeTreasure(int32_t x, int32_t z, int32_t model, int32_t& counter, int32_t points);
