#pragma once
// What traps fire, arrows and rolling stones, and the blob, an unseen creature that only
// keeps its cell occupied.
#include <cstdint>

#include "world/creatures.h"

// Flies 1.5 steps a frame at floor height; hurts the player once and is gone.
class tarrow : public tcreature {
 public:
  using tcreature::tcreature;
  bool Update() override;
  void Draw() override;
};

// Grows in, rolls 0.6 steps a frame while it rests on its floor, falls off edges, crushes
// the player and walkers.
class tstone : public tcreature {
 public:
  using tcreature::tcreature;
  bool Update() override;
  void Draw() override;
};

class tblob : public tcreature {
 public:
  using tcreature::tcreature;
  void Draw() override;
};

// Roll factors of a stone about X and Z, per direction 1..8 (index 0 unused).
extern const int32_t RollX[9];
extern const int32_t RollZ[9];

// Spawners: traps fire stones and arrows from a neighbour cell's centre; the level loader
// places blobs.
void AddStone(int32_t dir, float x, float z, float size);
void AddArrow(int32_t dir, float x, float z);
void AddBlob(float x, float z);
