/*
 * Applies the cell under the player to him in two passes of one logic frame. CellStep comes right
 * after movement: it can start a floor crumbling, begin the finish fade, push the player, set off
 * what shares a pressure plate's link, or carry him to a paired teleport. ItemStep follows later
 * in the frame and turns the cell's item code into a counter, a gain and an emptied cell. A
 * teleport spans several frames, so its progress is kept in the globals TeleportFade and
 * TeleportLock.
 */
#include "world/interact.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/wrapint.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/random.h"
#include "world/creatures.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"
#include "world/worldtick.h"

namespace {

// The volume setting counts as a percentage: 80 with a factor of 0.5 plays at 0.4.
void Play(int32_t effect, double factor) {
  PlayWorldEffect(effect, float(EffectVolume * factor / 100));
}

// The player and his gun are drawn untextured and brightened while a teleport acts on them.
void TeleportLook() {
  if (t3dobject* m = ModelAt(ModelPlayer)) m->SetStageStates(D3DTOP_ADD, 0, 0, D3DTOP_DISABLE);
  // The gun number is checked before it indexes ModelWeapon; other values leave only the player
  // brightened.
  int32_t gun = Players[CurrentPlayer].Gun;
  if (gun >= 1 && gun <= 3)
    if (t3dobject* m = ModelAt(ModelWeapon[gun]))
      m->SetStageStates(D3DTOP_ADD, 0, 0, D3DTOP_DISABLE);
}

void PickupEffect(int32_t x, int32_t z, int32_t model) {
  Play(SndPickup, 1.0);
  // The draws are stored first because C++ leaves the order of evaluating arguments open; this
  // keeps the random sequence fixed. They give -0.2 to 0.2, 0.6 to 1.2, -0.2 to 0.2 and three
  // angles in whole degrees.
  const int32_t r1 = Random(41);
  const int32_t r2 = Random(61);
  const int32_t r3 = Random(41);
  const int32_t r4 = Random(360);
  const int32_t r5 = Random(360);
  const int32_t r6 = Random(360);
  const double toRad = 2 * std::numbers::pi / 360;
  AddParticle(model, float(x), 0.0f, float(z), float((r1 - 20) / 100.0), float(r2 / 100.0 + 0.6),
              float((r3 - 20) / 100.0), float(r4 * toRad), float(r5 * toRad), float(r6 * toRad),
              1.0f, 1.0f, 1.5f);
}

}  // namespace

// With assign the value replaces the target: a speed potion taken with 200 frames left gives 360,
// not 560.
void TakePotion(int32_t x, int32_t z, int32_t model, int32_t& counter, int32_t& target,
                int32_t value, bool assign) {
  counter = WrapAdd(counter, 1);
  PickupEffect(x, z, model);
  target = assign ? value : WrapAdd(target, value);
  WorldCell(x, z).Item = 0;
}

void TakeTreasure(int32_t x, int32_t z, int32_t model, int32_t& counter, int32_t points) {
  counter = WrapAdd(counter, 1);
  PickupEffect(x, z, model);
  AddScore(points);
  WorldCell(x, z).Item = 0;
}

void CellStep(int32_t cx, int32_t cz) {
  tcell& cell = WorldCell(cx, cz);
  const int32_t model = cell.Model, counter = cell.Counter, link = cell.Link, kind = cell.Kind;

  // There is no height test, so crossing the cell in mid-air counts too.
  if (kind == 10) cell.Counter = 1;

  // Phase leaves zero here, so the crumbling and its sound start only once.
  if (kind == 5 && cell.Phase == 0.0f && PlayerY == cell.Height) {
    cell.Height = float(double(cell.Height) - 0.01);
    cell.Phase = 0.01f;
    Play(SndCrack, 1.0);
  }

  // The FinishFade test keeps this to one time. From 1 the frame loop adds 2 a frame, this one
  // included, so the attempt ends on the 32nd frame at 65.
  if (model == ModelGoal && (PlayerVY == 0.0f || PlayerY == 0.0f) && FinishFade == 0) {
    GoalReached = true;
    Play(SndComplete, 1.0);
    FinishFade = 1;
  }

  // For a conveyor, Counter is the direction, which the loader took from the level's variant
  // number. The probe looks 0.64 ahead, much further than one step, so the push stops short of a
  // wall.
  if (model == ModelConveyor && PlayerVY == 0.0f) {
    // A probe off the grid meets the border as a wall, so the push never leaves the grid.
    switch (counter) {
      case 0:
        if (!WorldCell(CellOf(float(PlayerX + 0.64)), CellOf(PlayerZ)).Solid)
          PlayerX = float(PlayerX + 0.07);
        break;
      case 1:
        if (!WorldCell(CellOf(float(PlayerX - 0.64)), CellOf(PlayerZ)).Solid)
          PlayerX = float(PlayerX - 0.07);
        break;
      case 2:
        if (!WorldCell(CellOf(PlayerX), CellOf(float(PlayerZ - 0.64))).Solid)
          PlayerZ = float(PlayerZ - 0.08);
        break;
      case 3:
        if (!WorldCell(CellOf(PlayerX), CellOf(float(PlayerZ + 0.64))).Solid)
          PlayerZ = float(PlayerZ + 0.08);
        break;
      default:
        break;
    }
    PlayerX = std::clamp(PlayerX, -0.5f, 49.49f);
    PlayerZ = std::clamp(PlayerZ, -0.5f, 49.49f);
  }

  if (kind == 11 && link != 0 && PlayerY == cell.Height) {
    Play(SndButton, 1.0);
    const int32_t channel = cell.Link;
    // Cleared before the scan so that the plate does not match its own channel, and so that
    // standing on it does not press it again.
    cell.Link = 0;
    cell.Height = -0.05f;
    const int32_t qx = CellOf(PlayerX), qz = CellOf(PlayerZ);
    for (int32_t x = 0; x < GridSize; x++)
      for (int32_t z = 0; z < GridSize; z++) {
        tcell& c = World[x][z];
        if (c.Link != channel) continue;
        // The larger of the two axis distances: 3 cells across and 1 along gives 3. It affects
        // only the sound; a trap fires however far away it is.
        const int32_t d = std::max(std::abs(qx - x), std::abs(qz - z));
        switch (c.Kind) {
          case 8:
            if (double f = DistanceFactor(d, 3); f > 0) Play(SndRock, f);
            ThrowStones(x, z);
            break;
          case 9:
            if (double f = DistanceFactor(d, 2); f > 0) Play(SndArrow, f);
            ShootArrows(x, z);
            break;
          // The floor's variant must be saved before Variant is overwritten. Clearing Link keeps a
          // later plate on this channel from restarting the wall, and an item lying here is lost.
          case 12:
            c.FloorVariant = c.Variant;  // the floor drawn over it while it rises
            c.Model = ModelWall;
            c.Variant = FloorVariantNear(x, z, ModelWall);
            c.Link = 0;
            c.Kind = 2;
            c.Solid = true;
            c.Item = 0;
            c.Height = -2.0f;
            break;
          case 13:
            c.Kind = 1;
            break;
          default:
            break;
        }
      }
  }

  if (model == ModelTeleport && PlayerVY == 0.0f && !TeleportLock) {
    TeleportLook();
    if (TeleportFade >= 1.0) Play(SndTeleport, 1.0);
    // Fades out by 0.1 a frame and returns until the fade is nearly done; only then does the jump
    // below happen.
    if (TeleportFade > 0.1) {
      TeleportFade = float(double(TeleportFade) - 0.1);
      return;
    }
    // The lock stops the destination from sending the player straight back. It holds until he
    // stands on a cell that is not a teleport.
    TeleportLock = true;
    const int32_t pair = cell.Link;
    // The scan does not stop at a match, so with several partners the last one wins, and with none
    // the player stays put.
    for (int32_t z = 0; z < GridSize; z++)
      for (int32_t x = 0; x < GridSize; x++) {
        if (x == cx && z == cz) continue;
        if (World[x][z].Model == ModelTeleport && World[x][z].Link == pair) {
          PlayerX = float(x);
          PlayerZ = float(z);
        }
      }
  }
  if (model == ModelTeleport && TeleportLock && TeleportFade < 1.0) {
    TeleportLook();
    TeleportFade = float(double(TeleportFade) + 0.1);
  }
  if (model != ModelTeleport) {
    TeleportLock = false;
    TeleportFade = 1.0f;
  }
}

void ItemStep(int32_t cx, int32_t cz) {
  tcell& cell = WorldCell(cx, cz);
  // The tolerance lets items be taken from a floor that has just sunk a little: a pressed plate at
  // -0.05 is still within 0.1 of feet at 0.
  if (!(std::fabs(double(PlayerY) - cell.Height) < 0.1)) return;
  tplayer& p = Players[CurrentPlayer];
  int32_t noTreasures = 0, noPotions = 0;  // counted nowhere without a game form
  int32_t& treasures = Form1 ? Form1->TreasureCount : noTreasures;
  int32_t& potions = Form1 ? Form1->PotionCount : noPotions;
  switch (cell.Item) {
    case 1:
    case 16:
    case 17: {
      const int32_t model = cell.Item == 1    ? ModelTreasure1
                            : cell.Item == 16 ? ModelTreasure2
                                              : ModelTreasure3;
      TakeTreasure(cx, cz, model, treasures, 150);
      LevelBonus = WrapAdd(LevelBonus, 5);
      break;
    }
    case 2:
      TakePotion(cx, cz, ModelPotionHealth, potions, p.Energy, 100, true);
      break;
    case 3:
      TakePotion(cx, cz, ModelPotionLife, potions, p.Lives, 1, false);
      break;
    case 4:
      TakePotion(cx, cz, ModelPotionSpeed, potions, SpeedTimer, 360, true);
      break;
    case 5:
      TakePotion(cx, cz, ModelPotionBless, potions, BlessTimer, 360, true);
      break;
    case 6:
      TakePotion(cx, cz, ModelPotionInvincible, potions, InvincibleTimer, 360, true);
      break;
    case 7:
      TakePotion(cx, cz, ModelPotionInvisible, potions, InvisibleTimer, 360, true);
      break;
    case 8: {
      int32_t scratch = 0;
      TakePotion(cx, cz, ModelPotionKill, potions, scratch, 0, false);
      // Runs from the end because RemoveCreature moves later entries down. Die leaves the creature
      // in the list, so it is removed here; unseen creatures and those with other body models
      // survive.
      for (int32_t i = int32_t(Creatures.size()) - 1; i >= 0; i--) {
        tcreature* c = Creatures[size_t(i)].get();
        if (CreatureSeen(*c) &&
            (c->DeathModel == ModelZombieDead || c->DeathModel == ModelWarriorDead ||
             c->DeathModel == ModelGhostDead)) {
          c->Die(c->Dir);
          RemoveCreature(i);
        }
      }
      break;
    }
    default:
      break;
  }
}
