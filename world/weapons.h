#pragma once
// The player's guns: changing guns, firing (rate, magazine, reserve, reload), the casing and
// the shot of each round, the recoil pose, and in drawn frames the muzzle light, the muzzle
// flame and the gun in the player's hand. Guns are 1 pistol, 2 submachine gun, 3 assault
// rifle; 0 is no gun in hand.
#include <cstdint>

struct tpoint3 {
  float X = 0, Y = 0, Z = 0;
};

// Per gun, indexed 1..3 (index 0 unused).
extern const int32_t MagazineSize[4];
extern const int32_t FireDelay[4];
// Percent chance that a shot kills a zombie or warrior, by the gun in hand when it hits;
// index 0 (no gun in hand) holds the pistol's 30.
extern const int32_t KillChance[4];
// Muzzle and casing-ejection points relative to the player, per gun 1..3 and facing 1..8.
extern const tpoint3 MuzzleOffset[4][9];
extern const tpoint3 EjectOffset[4][9];

// State of the level loop's weapon steps; ResetWeapons zeroes all but MuzzleLight.
extern int32_t Cooldown[4];     // frames until the gun may fire again
extern int32_t ReloadTimer[4];  // frames of the gun in hand until its empty magazine refills
extern bool ChangeKeyLatch;     // the change control was down in the previous frame
extern bool ShotFired;          // a round was fired in this frame; MovePlayer clears it
extern tpoint3 MuzzlePoint;     // this frame's muzzle position
extern int32_t MuzzleLight;     // strength of the muzzle flash; never reset, only decays
extern float FlameScale;        // sideways speed factor of the next casings

// Moves rounds from reserve into magazine up to size (a fuller magazine gives its surplus
// back).
void RefillMagazine(int32_t& magazine, int32_t size, int32_t& reserve);
// Loop entry: cooldowns, reload timers, the change latch and the flame scale to 0.
void ResetWeapons();

// The current player's gun in hand, 0 when it is none or not a gun number.
int32_t GunInHand();
// True while the change or the fire binding is down on the keyboard or any pad (false with
// no input object).
bool ChangeControlDown();
bool FireControlDown();

// Logic steps of every frame, in this order within the frame.
// One press of the change control moves to the next owned gun (0, 1, 2, 3, 0, ...).
void ChangeGun(bool changeDown);
// MuzzlePoint := the player's position + the gun's muzzle offset (the position itself with no
// gun in hand).
void SetMuzzlePoint();
// Fires a round when the control is down and the gun in hand is ready and loaded: sound,
// cooldown, light, casing, shot.
void FireGun(bool fireDown);
// Recoil pose of the player model, then the cooldown of the gun in hand counts down.
void WeaponRecoil();

// Drawn frames only.
// The muzzle point light while MuzzleLight lasts; it halves at every call.
void DrawMuzzleLight();
// Counts the reload of the gun in hand down; at 0 the clip sound and the magazine refills.
void ReloadCountdown();
// The flame at the muzzle in a frame with a shot; draws the next FlameScale.
void DrawMuzzleFlame();
// The gun model in the player's hand, on bone 7 of the player model's last draw.
void DrawGunInHand();
