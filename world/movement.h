#pragma once
// The player's step of one frame: spikes underfoot, the jump meter, jumping and gravity,
// the controls, the stop at deep edges with its teeter, the pose of the player's model, and
// the horizontal move with collision and sliding.
#include <cstdint>

// Per-frame state of the player step, kept by the level loop between its frames.
extern int32_t MoveDir;                         // direction asked this frame, 0 none
extern int32_t LastFloorCellX, LastFloorCellZ;  // where the player last stood on the floor
extern bool WasAbove;                           // the feet were above the floor before the fall
extern float PlayerWalkPhase;                   // walk cycle position, 0 <= p < 4
extern float PoseBlend;                         // blend toward the standing pose, 0..1
extern int32_t SavedPose;                       // the pose saved when a blend began
extern int32_t TeeterCount;                     // frames of the teeter lean still to show
extern bool TeeterLatch;                        // an edge stop has already started the teeter

// Collision probes per direction 1..8: front centre and the two front corners.
struct tprobe {
  float DX, DZ;
};
extern const tprobe Probe[9][3];

// One frame of the player, after the world tick and the keyboard update and before the cell
// interactions. Reads the controls from Form1's input object (none: nothing held). Cells off
// the grid count as walls; the position is kept within -0.5..49.49.
void MovePlayer();
