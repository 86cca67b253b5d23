#pragma once
// The three walking monsters a level places: zombie, warrior and ghost. They wake when their
// cell is seen, chase the player and strike in reach; zombies and warriors can be shot.
#include <cstdint>

#include "world/creatures.h"

class tzombie : public tcreature {
 public:
  using tcreature::tcreature;
  bool Update() override;
  void Draw() override;
};

class twarrior : public tcreature {
 public:
  using tcreature::tcreature;
  bool Update() override;
  void Draw() override;
};

class tghost : public tcreature {
 public:
  using tcreature::tcreature;
  bool Update() override;
  void Draw() override;
  int32_t SoundDelay = 0;  // steps until the ghost's sound may play again
};

// Spawners for the level loader, at a cell's whole-number coordinates, facing 1.
void AddZombie(float x, float z);
void AddWarrior(float x, float z);
void AddGhost(float x, float z);
