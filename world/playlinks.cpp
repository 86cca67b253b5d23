/*
 * Answers the level's calls to the creature and particle modules by recording them in
 * PlayLinkCalls, while spawns also put a plain tcreature in the list and mark its cell. Nothing is
 * hurt, killed or thrown here.
 */
#include "world/playlinks.h"

#include "world/world.h"

TForm1* Form1 = nullptr;
const int32_t ModelWeapon[4] = {0, 38, 39, 40};
std::vector<tcreature*> Creatures;
std::vector<tplaylinkcall> PlayLinkCalls;

namespace {
// The list owns the new creature until RemoveCreature deletes it. The mark overwrites the cell's
// occupant, so an arrow's 0 leaves the cell unoccupied.
void Spawn(const char* what, int32_t dir, float x, float z, int32_t deathModel, int32_t mark) {
  auto* c = new tcreature;
  c->X = x;
  c->Z = z;
  c->Dir = dir;
  c->DeathModel = deathModel;
  Creatures.push_back(c);
  tcell& cell = WorldCell(CellOf(x), CellOf(z));
  cell.Occupant = mark;
  PlayLinkCalls.push_back({what, dir, x, z});
}
}  // namespace

void tcreature::Die(int32_t dir) { PlayLinkCalls.push_back({"Die", dir, X, Z}); }

void AddZombie(float x, float z) { Spawn("AddZombie", 1, x, z, ModelZombieDead, 1); }
void AddWarrior(float x, float z) { Spawn("AddWarrior", 1, x, z, ModelWarriorDead, 1); }
void AddGhost(float x, float z) { Spawn("AddGhost", 1, x, z, ModelGhostDead, 2); }
void AddBlob(float x, float z) { Spawn("AddBlob", 1, x, z, 0, 1); }
void AddStone(int32_t dir, float x, float z, float) {
  // The mark carries the direction: 1 gives 100 and 8 gives 107.
  Spawn("AddStone", dir, x, z, ModelRockDead, 99 + dir);
}
void AddArrow(int32_t dir, float x, float z) { Spawn("AddArrow", dir, x, z, ModelArrowDead, 0); }

void RemoveCreature(int32_t i) {
  // Erasing drops only the pointer, so the object is deleted first. The index must be valid.
  delete Creatures[size_t(i)];
  Creatures.erase(Creatures.begin() + i);
}

bool CreatureSeen(tcreature* c) { return WorldCell(CellOf(c->X), CellOf(c->Z)).Visible == 2; }

void HurtPlayer(int32_t n) { PlayLinkCalls.push_back({"HurtPlayer", n, PlayerX, PlayerZ}); }

void AddParticle(int32_t model, float x, float, float z, float, float, float, float, float, float,
                 float, float, float) {
  PlayLinkCalls.push_back({"AddParticle", model, x, z});
}
