#pragma once
// Particles (blood, bodies, casings, wall fragments, picked-up items flying off) and the
// player's shots: their lists, their motion against the grid, walls broken by shots, drawing.
#include <cstdint>
#include <vector>

class t3dobject;

// A model thrown into the air: falls, spins, vanishes when it lands.
struct tparticle {
  float X = 0, Y = 0, Z = 0;     // position; the cell is (CellOf(X), CellOf(Z))
  float VX = 0, VY = 0, VZ = 0;  // per logic step; gravity takes 0.05 from VY every step
  float RX = 0, RY = 0, RZ = 0;  // radians, each +0.1 every step
  float Scale = 0;               // drawing scale
  float ScaleFactor = 0;         // Scale x the adder's factor; nothing reads it
  int32_t Model = 0;             // index in Objects3D; ModelShell bounces and clicks
};

// A bullet flying straight along one direction.
struct tshot {
  float X = 0, Y = 0, Z = 0;  // Y is the muzzle height, for drawing only
  int32_t Dir = 1;            // 1..8
};

// Both lists keep the order of adding; passes that remove run from the last entry down.
extern std::vector<tparticle> Particles;
extern std::vector<tshot> Shots;

// Appends a particle; its scale is minScale + Random(101) x (maxScale - minScale) / 100.
// When the list cannot grow, nothing is added.
void AddParticle(int32_t model, float x, float y, float z, float vx, float vy, float vz, float rx,
                 float ry, float rz, float minScale, float maxScale, float factor);
void RemoveParticle(int32_t i);
// One logic step of every particle. A particle whose cell lies off the grid vanishes.
void MoveParticles();
// Draws the particles that stand on seen cells.
void DrawParticles();
void RemoveShot(int32_t i);
// One logic step of every shot: gone off the grid or in a solid cell, breaking a breakable
// wall (fragments, floor, 20 points), else 1.5 walking steps on.
void MoveShots();
// Draws every shot, seen cell or not.
void DrawShots();

// The world's way to the sound object and the model list: both do nothing when the game form
// has no sound object or the index names no model, so the logic also runs with no device.
void PlayWorldEffect(int32_t index, float volume);
t3dobject* ModelAt(int32_t index);
// EffectVolume / 100, the volume of nearly every effect in play.
float EffectLevel();
