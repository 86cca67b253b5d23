#pragma once
// The cells' life of their own, once per logic frame: crumbling floors, tile-creator pads,
// sinking doors and rising walls, timed traps and spikes, with their sounds by distance.
#include <cstdint>

// Advances every cell of World by one frame. FrameCounter is the level loop's 16-bit frame
// count, raised just before the call; conveyors hum on its even values. The sounds of
// conveyors, spikes and timed traps are merged per kind, as loud as the nearest one.
void WorldTick(int16_t FrameCounter);
// The trap at (x, z) fires a stone, or an arrow, into each open neighbour inside the grid,
// away from the trap (left, right, down, up in that order). No sound.
void ThrowStones(int32_t x, int32_t z);
void ShootArrows(int32_t x, int32_t z);

// Loudness factor of a sound d cells away (on the larger axis) whose full loudness reaches k
// cells: 1.0, 0.75, 0.5, 0.25, then -1.0 for none.
double DistanceFactor(int32_t d, int32_t k);
