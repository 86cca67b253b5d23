#include "world/gameloop.h"

#include "engine/settings.h"
#include "engine/wrapint.h"
#include "world/creatures.h"
#include "world/interact.h"
#include "world/level.h"
#include "world/movement.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/scene.h"
#include "world/unit1.h"
#include "world/weapons.h"
#include "world/world.h"
#include "world/worldtick.h"

uint16_t FrameCounter = 0;
int32_t ScreenshotNumber = 1;
bool GuideKeyLatch = false;

namespace {

tplayer& Current() { return Players[size_t(CurrentPlayer)]; }

// The fixed keys of one frame, in their order: zoom in, zoom out, screenshot, guide toggle.
void FixedKeys(TForm1& form) {
  tdinput& in = *form.Input;
  if (in.IsKeyDown(KeyZoomIn) && Zoom > 0) Zoom--;
  if (in.IsKeyDown(KeyZoomOut) && Zoom < 100) Zoom++;
  if (in.IsKeyDown(KeyScreenshot)) {
    // A picture that cannot be written changes nothing but the number.
    if (form.Graphics)
      form.Graphics->SaveScreenshot("screenshots\\pic" + std::to_string(ScreenshotNumber) + ".bmp");
    ScreenshotNumber = WrapAdd(ScreenshotNumber, 1);
    form.Timer->StartTicker();
  }
  if (in.IsKeyDown(KeyGuide) || in.IsPadDown(PadGuide)) {
    if (!GuideKeyLatch) JumpGuide = !JumpGuide;
    GuideKeyLatch = true;
  } else {
    GuideKeyLatch = false;
  }
}

// The pause: P was down in this drawn frame. The presented frame, with its notice, stays on
// screen until P is pressed and released again; the time spent is not caught up.
void Pause(TForm1& form) {
  tdinput& in = *form.Input;
  in.WaitKeyRelease(KeyPause);
  do {
    in.UpdateKeyboard();
  } while (!in.IsKeyDown(KeyPause));
  in.WaitKeyRelease(KeyPause);
  form.Timer->StartTicker();
}

// One logic frame and, when on time, its drawing. False when the attempt ends.
bool Frame(TForm1& form) {
  tdinput& in = *form.Input;
  if (SpeedTimer > 0) SpeedTimer--;
  if (BlessTimer > 0) BlessTimer--;
  if (InvincibleTimer > 0) InvincibleTimer--;
  if (InvisibleTimer > 0) InvisibleTimer--;
  FrameCounter = uint16_t(FrameCounter + 1);
  WorldTick(int16_t(FrameCounter));
  in.UpdateKeyboard();
  MoveDir = 0;
  MovePlayer();
  const int32_t cx = CellOf(PlayerX), cz = CellOf(PlayerZ);
  CellStep(cx, cz);
  SightPass();
  if (MoveDir >= 1 && MoveDir <= 8) PlayerDir = MoveDir;
  ItemStep(cx, cz);
  UpdateCreatures();
  ChangeGun(ChangeControlDown());
  FixedKeys(form);
  SetMuzzlePoint();
  FireGun(FireControlDown());
  MoveShots();
  MoveParticles();
  WeaponRecoil();

  if (!form.Timer->Tick()) {
    const bool paused = in.IsKeyDown(KeyPause);
    if (form.Graphics && form.Sprites)
      DrawSceneFrame(form, FrameCounter, in.IsKeyDown(KeyCreator), paused);
    if (paused) Pause(form);
    while (!form.Timer->Tick()) {
    }
  }

  tplayer& p = Current();
  if (PlayerY < -10) p.Energy = 0;
  if (p.Energy <= 0) {
    if (DeathFade == 0) PlayWorldEffect(SndAuts, EffectLevel());
    DeathFade += 2;
  }
  if (FinishFade > 0) FinishFade += 2;
  return !(in.IsKeyDown(KeyRetreat) || DeathFade >= 64 || FinishFade >= 64);
}

}  // namespace

void ClearWorld() {
  ClearCreatures();
  Particles.clear();
  for (int32_t x = 0; x < GridSize; x++)
    for (int32_t z = 0; z < GridSize; z++) {
      tcell& c = World[x][z];
      c.Model = FloorModel;
      c.Visible = 0;
      c.Solid = false;
      c.Counter = 0;
      c.Link = 0;
      c.Period = 100;
      c.Height = 0;
      c.Kind = 0;
      c.Phase = 0;
      c.Speed = 0;
      c.Item = 0;
      c.Occupant = 0;
    }
  PlayerY = 0;
  PlayerVY = 0;
  Current().Energy = 100;
  DeathFade = 0;
  FinishFade = 0;
}

void TForm1::GameLoop() {
  GuideKeyLatch = false;
  FrameCounter = 0;
  Shots.clear();
  ResetWeapons();
  TeeterCount = 0;
  TeeterLatch = false;
  LastFloorCellX = LastFloorCellZ = 0;
  WasAbove = false;
  PlayerWalkPhase = 0;
  MoveDir = 0;

  for (;;) {
    tplayer& p = Current();
    StartMarkY = float(ScreenHeight / 3);
    StartMarkSpeed = 4.0f;
    SpeedTimer = BlessTimer = InvincibleTimer = InvisibleTimer = 0;
    p.Jump = 100;
    for (int32_t g = 1; g <= 3; g++)
      RefillMagazine(p.AmmoCurrent[size_t(g)], MagazineSize[g], p.AmmoAll[size_t(g)]);
    TeleportFade = 1.0f;
    ClearWorld();
    if (!LoadLevel()) {
      // A refused level ends the game: no lives and no money are left. The outcome and the
      // attempt's figures are set too, so the caller never reads those of an earlier play.
      p.Lives = 0;
      p.Money = 0;
      LevelOutcome = 1;
      LevelBonus = 0;
      KillCount = PotionCount = TreasureCount = ShotCount = 0;
      return;
    }
    Timer->SetRate(35);
    Timer->StartTicker();
    PoseBlend = 0;
    SavedPose = 0;
    PlayerDir = 1;
    PlayWorldEffect(SndPickup, EffectLevel());
    p.Score = ScoreAtStart;
    LevelBonus = 0;
    KillCount = PotionCount = TreasureCount = ShotCount = 0;
    GoalReached = false;

    while (Frame(*this)) {
    }

    const bool retreat = Input->IsKeyDown(KeyRetreat);
    if (DeathFade >= 64 || retreat) p.Lives = WrapSub(p.Lives, 1);
    if (!retreat && p.Lives > 0 && FinishFade < 64) continue;
    LevelOutcome = p.Lives <= 0 ? 1 : retreat ? 0 : 2;
    Input->WaitKeyRelease(KeyRetreat);
    return;
  }
}
