#pragma once
// What the level's play calls in the game form, the asset manifest and the creature, particle
// and shot modules. Those modules are being built beside this one; until they are merged this
// header declares the names they provide, and playlinks.cpp holds stand-in definitions that
// record what was asked of them. When they arrive, this header becomes their includes and
// playlinks.cpp goes (the duplicate definitions then refuse to build, so nothing is missed).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dinput.h"
#include "engine/quillonsfx.h"

// The game form's fields that the level's play uses.
class TForm1 {
 public:
  tdinput* Input = nullptr;
  taudiere* Audio = nullptr;
  int32_t KillCount = 0;
  int32_t PotionCount = 0;
  int32_t TreasureCount = 0;
};
extern TForm1* Form1;

// Model indices in the fixed load order of the model list.
constexpr int32_t ModelPlayer = 0, FloorModel = 2, ModelGoal = 15, ModelConveyor = 17,
                  ModelTeleport = 25, ModelWall = 26, ModelTreasure1 = 44, ModelTreasure2 = 45,
                  ModelTreasure3 = 46, ModelBlood = 49, ModelPotionSpeed = 50,
                  ModelPotionHealth = 51, ModelPotionInvisible = 52, ModelPotionInvincible = 53,
                  ModelPotionBless = 54, ModelPotionLife = 55, ModelPotionKill = 56,
                  ModelZombieDead = 59, ModelGhostDead = 63, ModelWarriorDead = 65,
                  ModelRockDead = 67, ModelArrowDead = 69, ModelArrowTrap = 71, ModelRockTrap = 72,
                  ModelPillar = 73;
extern const int32_t ModelWeapon[4];  // 1..3: pistol, submachine gun, assault rifle
// Effect indices in their load order.
constexpr int32_t SndBelt = 1, SndComplete = 2, SndSpikes = 6, SndTeleport = 7, SndButton = 8,
                  SndStep = 12, SndCrack = 16, SndPickup = 21, SndArrow = 23, SndRock = 24;

// The creature base as far as the level's play needs it.
class tcreature {
 public:
  virtual ~tcreature() = default;
  virtual void Die(int32_t dir);
  float X = 0, Z = 0;
  int32_t Dir = 1;
  int32_t DeathModel = 0;
};
extern std::vector<tcreature*> Creatures;

void AddZombie(float x, float z);
void AddWarrior(float x, float z);
void AddGhost(float x, float z);
void AddBlob(float x, float z);
void AddStone(int32_t dir, float x, float z, float size);
void AddArrow(int32_t dir, float x, float z);
void RemoveCreature(int32_t i);
bool CreatureSeen(tcreature* c);
void HurtPlayer(int32_t n);
void AddParticle(int32_t model, float x, float y, float z, float vx, float vy, float vz, float rx,
                 float ry, float rz, float minScale, float maxScale, float factor);

// What the stand-ins were asked, in order, for the tests of the level's play.
struct tplaylinkcall {
  std::string What;  // "AddZombie", "AddStone", "HurtPlayer", "AddParticle", "Die", ...
  int32_t Dir = 0;   // direction, n of HurtPlayer, or model of AddParticle
  float X = 0, Z = 0;
};
extern std::vector<tplaylinkcall> PlayLinkCalls;
