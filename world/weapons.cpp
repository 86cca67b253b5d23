/*
 * Runs the player's gun from trigger to drawing: changing guns, firing, recoil, reloading, and the
 * flash, light and model of the gun. The functions work together through the globals below and the
 * current player's ammunition counts. SetMuzzlePoint has to run before FireGun, which starts the
 * shot at MuzzlePoint. FireGun then sets the cooldown that WeaponRecoil counts down, the light
 * that DrawMuzzleLight fades and the flag that DrawMuzzleFlame tests. Cooldown and reload count
 * calls, not time, and advance only for the gun in hand.
 */
#include "world/weapons.h"

#include <numbers>

#include "engine/dgraphics.h"
#include "engine/dinput.h"
#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/wrapint.h"
#include "platform/win32/random.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

const int32_t MagazineSize[4] = {0, 8, 50, 30};
// Counted in calls of WeaponRecoil: after a shot, gun 1 needs 13 of them before FireGun accepts
// the next.
const int32_t FireDelay[4] = {0, 13, 5, 7};
const int32_t KillChance[4] = {30, 30, 25, 40};

// The X and Z of a gun's rows are its direction-1 row turned by 45 degrees per direction.
const tpoint3 MuzzleOffset[4][9] = {
    {},
    {{},
     {0.218f, 1.678f, 0.988f},
     {0.853f, 1.678f, 0.545f},
     {0.988f, 1.678f, -0.218f},
     {0.545f, 1.678f, -0.853f},
     {-0.218f, 1.678f, -0.988f},
     {-0.853f, 1.678f, -0.545f},
     {-0.988f, 1.678f, 0.218f},
     {-0.545f, 1.678f, 0.853f}},
    {{},
     {0.218f, 1.427f, 1.224f},
     {1.019f, 1.427f, 0.712f},
     {1.224f, 1.427f, -0.218f},
     {0.712f, 1.427f, -1.019f},
     {-0.218f, 1.427f, -1.224f},
     {-1.019f, 1.427f, -0.712f},
     {-1.224f, 1.427f, 0.218f},
     {-0.712f, 1.427f, 1.019f}},
    {{},
     {0.259f, 1.393f, 1.23f},
     {1.053f, 1.393f, 0.686f},
     {1.23f, 1.393f, -0.259f},
     {0.686f, 1.393f, -1.053f},
     {-0.259f, 1.393f, -1.23f},
     {-1.053f, 1.393f, -0.686f},
     {-1.23f, 1.393f, 0.259f},
     {-0.686f, 1.393f, 1.053f}},
};
// Turned like MuzzleOffset: gun 3 goes from (0.223, 0.147) in direction 1 to ((0.223 + 0.147) *
// 0.7071, (0.147 - 0.223) * 0.7071) = (0.262, -0.054) in direction 2. Row 0 is empty so that
// PlayerDir, 1 to 8, can be the index.
const tpoint3 EjectOffset[4][9] = {
    {},
    {{},
     {0.218f, 1.54f, 0.751f},
     {0.685f, 1.54f, 0.378f},
     {0.751f, 1.54f, -0.218f},
     {0.378f, 1.54f, -0.685f},
     {-0.218f, 1.54f, -0.751f},
     {-0.685f, 1.54f, -0.378f},
     {-0.751f, 1.54f, 0.218f},
     {-0.378f, 1.54f, 0.685f}},
    {{},
     {0.218f, 1.54f, 0.751f},
     {0.685f, 1.54f, 0.378f},
     {0.751f, 1.54f, -0.218f},
     {0.378f, 1.54f, -0.685f},
     {-0.218f, 1.54f, -0.751f},
     {-0.685f, 1.54f, -0.378f},
     {-0.751f, 1.54f, 0.218f},
     {-0.378f, 1.54f, 0.685f}},
    {{},
     {0.223f, 1.255f, 0.147f},
     {0.262f, 1.255f, -0.054f},
     {0.147f, 1.255f, -0.223f},
     {-0.054f, 1.255f, -0.262f},
     {-0.223f, 1.255f, -0.147f},
     {-0.262f, 1.255f, 0.054f},
     {-0.147f, 1.255f, 0.223f},
     {0.054f, 1.255f, 0.262f}},
};

int32_t Cooldown[4] = {};
int32_t ReloadTimer[4] = {};
bool ChangeKeyLatch = false;
bool ShotFired = false;
tpoint3 MuzzlePoint;
int32_t MuzzleLight = 0;
float FlameScale = 0;

namespace {
constexpr double Pi = std::numbers::pi;

tplayer& Current() { return Players[size_t(CurrentPlayer)]; }

bool IsDirection(int32_t d) { return d >= 1 && d <= 8; }

// The result is in radians despite the name: a draw of 90 returns about 1.571.
float RandomDegrees() {
  int32_t r = Random(360);
  return float(r * Pi / 180);
}
}  // namespace

// Moves rounds without changing their total. With size 8 and an empty magazine, a reserve of 20
// leaves 8 and 12, while a reserve of 5 leaves 5 and 0. A magazine above its size gives a negative
// need, and the surplus goes back to the reserve.
void RefillMagazine(int32_t& magazine, int32_t size, int32_t& reserve) {
  int32_t need = WrapSub(size, magazine);
  if (need > reserve) {
    magazine = WrapAdd(magazine, reserve);
    reserve = 0;
  } else {
    magazine = WrapAdd(magazine, need);
    reserve = WrapSub(reserve, need);
  }
}

void ResetWeapons() {
  for (int g = 0; g < 4; g++) {
    Cooldown[g] = 0;
    ReloadTimer[g] = 0;
  }
  ChangeKeyLatch = false;
  ShotFired = false;
  // FireGun multiplies the casing's sideways speed by this, so until DrawMuzzleFlame has set it a
  // casing only moves up or down.
  FlameScale = 0;
}

// A stored gun outside 0 to 3 counts as empty hands, which keeps the callers' indexing of the
// four-element arrays in range.
int32_t GunInHand() {
  int32_t g = Current().Gun;
  return (g >= 0 && g <= 3) ? g : 0;
}

bool ChangeControlDown() {
  tdinput* in = Form1 ? Form1->Input : nullptr;
  return in && (in->IsKeyDown(KeyChange) || in->IsPadDown(PadChange));
}

bool FireControlDown() {
  tdinput* in = Form1 ? Form1->Input : nullptr;
  return in && (in->IsKeyDown(KeyFire) || in->IsPadDown(PadFire));
}

// Changes once per key press: the latch holds until a call sees the key up, so a held key doesn't
// run through the guns.
void ChangeGun(bool changeDown) {
  if (!changeDown) {
    ChangeKeyLatch = false;
    return;
  }
  if (ChangeKeyLatch) return;
  tplayer& p = Current();
  int32_t gun = GunInHand();
  // At most one round of the cycle: a slot that owns nothing at all ends with no gun.
  int32_t next = 0;
  // The fourth step comes back to the gun in hand, so a player who owns only that one keeps it.
  for (int32_t k = 1; k <= 4; k++) {
    int32_t g = (gun + k) % 4;
    if (p.Own[size_t(g)]) {
      next = g;
      break;
    }
  }
  p.Gun = next;
  ChangeKeyLatch = true;
}

void SetMuzzlePoint() {
  int32_t gun = GunInHand();
  MuzzlePoint = {PlayerX, PlayerY, PlayerZ};
  // No gun in hand has no muzzle: the point, and a dying flash, stay at the player.
  if (gun == 0 || !IsDirection(PlayerDir)) return;
  const tpoint3& o = MuzzleOffset[gun][PlayerDir];
  MuzzlePoint = {float(double(PlayerX) + o.X), float(double(PlayerY) + o.Y),
                 float(double(PlayerZ) + o.Z)};
}

void FireGun(bool fireDown) {
  int32_t gun = GunInHand();
  tplayer& p = Current();
  if (!fireDown || gun == 0 || Cooldown[gun] != 0 || p.AmmoCurrent[size_t(gun)] <= 0) return;
  if (!IsDirection(PlayerDir)) return;
  if (Form1) Form1->ShotCount = WrapAdd(Form1->ShotCount, 1);
  p.AmmoCurrent[size_t(gun)]--;
  // The last round starts the reload wait, which ReloadCountdown works off.
  if (p.AmmoCurrent[size_t(gun)] == 0) ReloadTimer[gun] = 60;
  PlayWorldEffect(SndShot + gun - 1, EffectLevel());
  Cooldown[gun] = FireDelay[gun];
  ShotFired = true;
  int32_t light = Random(20);
  // Gives 20 to 39, which DrawMuzzleLight divides by 10 for a value of 2.0 to 3.9.
  MuzzleLight = 20 + light;
  // The casing flies out to the player's right.
  int32_t s = (PlayerDir + 1) % 8 + 1;
  const tpoint3& e = EjectOffset[gun][PlayerDir];
  // The random values are drawn into locals first because C++ leaves the evaluation order of call
  // arguments open, and the sequence of draws would then depend on the compiler.
  int32_t rvy = Random(21);
  float rx = RandomDegrees();
  float ry = RandomDegrees();
  float rz = RandomDegrees();
  AddParticle(ModelShell, float(double(PlayerX) + e.X), float(double(PlayerY) + e.Y),
              float(double(PlayerZ) + e.Z), float(double(DirDX[s]) / 2 * FlameScale),
              float(rvy / 100.0 + 0.2), float(double(DirDZ[s]) / 2 * FlameScale), rx, ry, rz, 1.0f,
              1.0f, 0.1f);
  // Moves the start 0 to 9 tenths of a direction step ahead of the muzzle, drawn separately for X
  // and Z.
  int32_t a = Random(10);
  int32_t b = Random(10);
  tshot shot;
  shot.X = float(MuzzlePoint.X + a * double(DirDX[PlayerDir]) / 10);
  shot.Y = MuzzlePoint.Y;
  shot.Z = float(MuzzlePoint.Z + b * double(DirDZ[PlayerDir]) / 10);
  shot.Dir = PlayerDir;
  Shots.push_back(shot);
}

void WeaponRecoil() {
  int32_t gun = GunInHand();
  if (gun == 0 || Cooldown[gun] <= 0) return;
  // Taken before the countdown below, so the blend starts at 13/13 = 1 for gun 1 and ends at 1/13.
  float t = float(double(Cooldown[gun]) / FireDelay[gun]);
  if (t3dobject* m = ModelAt(ModelPlayer)) {
    if (gun == 3)
      m->BlendPoses(1, 12, 14, 15, t);
    else
      m->BlendPoses(1, 11, 6, 7, t);
  }
  // Stands outside the model test, so the gun becomes ready again even without a player model.
  Cooldown[gun]--;
}

void DrawMuzzleLight() {
  if (MuzzleLight <= 0) return;
  TDGraphics* g = Form1 ? Form1->Graphics : nullptr;
  if (g)
    g->SetPointLight(1, MuzzlePoint.X, MuzzlePoint.Y, MuzzlePoint.Z, float(MuzzleLight / 10.0), 255,
                     255, 255);
  // Integer halving ends the light: 39, 19, 9, 4, 2, 1 are shown, then 0 stops it.
  MuzzleLight /= 2;
}

// With an empty reserve the timer stands still and goes on once rounds arrive. Changing guns
// pauses it too.
void ReloadCountdown() {
  int32_t gun = GunInHand();
  tplayer& p = Current();
  if (gun == 0 || ReloadTimer[gun] <= 0 || p.AmmoCurrent[size_t(gun)] != 0 ||
      p.AmmoAll[size_t(gun)] <= 0)
    return;
  if (--ReloadTimer[gun] > 0) return;
  PlayWorldEffect(SndClip, EffectLevel());
  RefillMagazine(p.AmmoCurrent[size_t(gun)], MagazineSize[gun], p.AmmoAll[size_t(gun)]);
}

void DrawMuzzleFlame() {
  int32_t gun = GunInHand();
  if (!ShotFired || gun == 0) return;
  int32_t r = Random(50);
  // Ranges from 1.01 to 1.50. The flame itself is drawn without it; the value acts on the next
  // casing in FireGun.
  FlameScale = float((r + 101) / 100.0);
  TDGraphics* g = Form1 ? Form1->Graphics : nullptr;
  t3dobject* flame = ModelAt(ModelFlame);
  if (!g || !flame) return;
  // Full ambient light makes the flame bright in dark levels, and the level's own light has to be
  // put back afterwards for whatever is drawn next.
  g->SetAmbient(255, 255, 255);
  // Each direction is 45 degrees: direction 7 gives no turn, and direction 1 gives -270 degrees.
  flame->Draw(false, MuzzlePoint.X, MuzzlePoint.Y, MuzzlePoint.Z, 0,
              float(-(7 - PlayerDir) * 2 * Pi / 8), 0, 1.0f);
  g->SetAmbient(uint8_t(AmbientR), uint8_t(AmbientG), uint8_t(AmbientB));
}

void DrawGunInHand() {
  int32_t gun = GunInHand();
  if (gun == 0) return;
  t3dobject* player = ModelAt(ModelPlayer);
  t3dobject* weapon = ModelAt(ModelWeapon[gun]);
  if (!player || !weapon) return;
  D3DXMATRIX m;
  player->BoneMatrix(7, m);
  weapon->SetAttachMatrix(m);
  // The attach matrix from bone 7 places the gun in the hand, so position and angles stay 0. The
  // last argument reaches 1 when TeleportFade is two thirds.
  weapon->Draw(true, 0, 0, 0, 0, 0, 0, float(1.5 * TeleportFade));
}
