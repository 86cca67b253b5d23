/*
 * Draws one frame of the level in play. DrawSceneFrame clears the picture, sets camera and lights,
 * then draws world, player, overlays and text in an order that the blending and the fades depend
 * on. TForm1::DrawLevel walks the cells round the player twice, blocks first and then spikes and
 * items. Cells and items go through DrawModel by index, so an index that names no model leaves a
 * gap instead of stopping the frame. The steps share the device's render states, so each change
 * must suit the step after it.
 */
#include "world/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "world/creatures.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/weapons.h"
#include "world/world.h"

float StartMarkY = 0, StartMarkSpeed = 0;

namespace {

constexpr double Pi = std::numbers::pi;

IDirect3DDevice8* Device() { return Form1 && Form1->Graphics ? Form1->Graphics->Device : nullptr; }

tplayer& Current() { return Players[size_t(CurrentPlayer)]; }

// A model drawn when its index names one; a bad index in a cell draws nothing.
void DrawModel(int32_t model, float x, float y, float z, float rx, float ry, float rz,
               float scale) {
  if (t3dobject* m = ModelAt(model)) m->Draw(false, x, y, z, rx, ry, rz, scale);
}

// Blending by the texture's alpha for one draw; stage 0's alpha operation stays MODULATE.
void DrawTranslucent(int32_t model, float x, float y, float z, float scale) {
  IDirect3DDevice8* d = Device();
  if (!d) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  DrawModel(model, x, y, z, 0, 0, 0, scale);
  // Blending is switched off rather than put back as it was, so a caller that wants its own blend
  // mode must set it after this call.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

void DrawItem(const tcell& c, int32_t x, int32_t z) {
  const float fx = float(x), fz = float(z), y = c.Height;
  switch (c.Item) {
    case 1:
      DrawModel(ModelTreasure1, fx, y, fz, 0, -0.7f, 0, 1.3f);
      break;
    case 2:
      DrawModel(ModelPotionHealth, fx, y, fz, 0, -0.5f, 0, 1.5f);
      break;
    case 3:
      DrawModel(ModelPotionLife, fx, y, fz, 0, -0.5f, 0, 1.5f);
      break;
    case 4:
      DrawModel(ModelPotionSpeed, fx, y, fz, 0, -0.5f, 0, 1.5f);
      break;
    case 5:
      DrawModel(ModelPotionBless, fx, y, fz, 0, -0.5f, 0, 1.5f);
      break;
    case 6:
      DrawModel(ModelPotionInvincible, fx, y, fz, 0, -0.5f, 0, 1.5f);
      break;
    case 7:
      DrawModel(ModelPotionInvisible, fx, y, fz, 0, -0.5f, 0, 1.5f);
      break;
    case 8:
      DrawModel(ModelPotionKill, fx, y, fz, 0, -0.5f, 0, 1.5f);
      break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // Items 9 to 15 pick one of seven consecutive decoration models, from the second set when
      // the cell is solid: item 12 in a solid cell gives ModelDecoS + 3, koriste4s.exp.
      DrawTranslucent((c.Solid ? ModelDecoS : ModelDeco) + (c.Item - 9), fx, y, fz, 1.0f);
      break;
    case 16:
      DrawModel(ModelTreasure2, fx, y, fz, 0, 0, 0, 1.0f);
      break;
    case 17:
      DrawModel(ModelTreasure3, fx, y, fz, 0, -0.5f, 0, 1.0f);
      break;
    default:
      break;
  }
}

// The shadow lies on the floor under the player, not at his feet, so it stays down while he jumps.
// Without a stencil buffer it is drawn unmasked and may spill over a lower neighbour.
void DrawPlayerShadow(TForm1& form) {
  const int32_t px = CellOf(PlayerX), pz = CellOf(PlayerZ);
  const float floor = WorldCell(px, pz).Height;
  if (PlayerY < floor) return;
  const bool stencil = form.Graphics->HasStencil();
  if (stencil) form.BeginShadowStencil(px, pz);
  form.DrawBlobShadow(PlayerX, float(floor + 0.01), PlayerZ, 0.8f);
  if (stencil) form.EndShadowStencil();
}

void DrawPlayer() {
  t3dobject* m = ModelAt(ModelPlayer);
  if (!m) return;
  // The lower foot of the last drawn pose stands at PlayerY. Before the first draw the bones
  // are at rest, which gives the rest pose's foot.
  float x16, y16, z16, x20, y20, z20;
  m->BonePosition(16, x16, y16, z16);
  m->BonePosition(20, x20, y20, z20);
  const float feet = y20 < y16 ? y20 : y16;
  // Direction 5 is the unturned model and each step adds an eighth of a turn: direction 7 gives 2
  // x Pi / 4, a quarter turn. TeleportFade is the drawing scale.
  m->Draw(false, PlayerX, PlayerY - feet, PlayerZ, 0, float((PlayerDir - 5) * Pi / 4), 0,
          float(1.0 * TeleportFade));
}

void DrawHud() {
  const tplayer& p = Current();
  const int32_t y = ScreenHeight - 30;
  const uint32_t colour = 0x808000, outline = 0x000000;
  DrawOutlinedText(ScaleX(100), y, HudScoreText(p.Score), 255, colour, FontBase, false, 1.0f,
                   outline);
  if (p.Gun > 0 && p.Gun <= 3)
    DrawOutlinedText(ScaleX(400), y,
                     HudAmmoText(p.AmmoCurrent[size_t(p.Gun)], p.AmmoAll[size_t(p.Gun)]), 255,
                     colour, FontBase, false, 1.0f, outline);
  const int32_t jump = std::clamp(p.Jump, 0, 100);
  // Jump shows twice, in the stars and in the alpha: 45 gives three stars at alpha 114, and 0
  // gives one star that is fully transparent.
  DrawOutlinedText(ScaleX(700), y, HudJumpText(jump), jump * 255 / 100, colour, FontBase, false,
                   1.0f, outline);
  const int32_t x0 = ScaleX(1000);
  DrawOutlinedText(x0, y, "LIVES ", 255, colour, FontBase, false, 1.0f, outline);
  const int32_t x1 = x0 + TextWidth("LIVES ", FontBase, 1.0f);
  // The last icon is drawn apart because it alone fades with the energy. The conversion to size_t
  // relies on HudLifeCopies never returning less than 0.
  const std::string copies(size_t(HudLifeCopies(p.Lives, ScreenWidth - x1)), '^');
  DrawOutlinedText(x1, y, copies, 255, colour, FontBase, false, 1.0f, outline);
  DrawOutlinedText(x1 + TextWidth(copies, FontBase, 1.0f), y, "^", HudLastLifeAlpha(p.Energy),
                   colour, FontBase, false, 1.0f, outline);
}

// The speed drops by 1 with each drawn frame, so a marker sent down slows, turns and leaves over
// the top: row 100 with speed 3 goes to 103, 105, 106, 106, 105.
void DrawStartMark(TForm1& form) {
  if (StartMarkY <= 0) return;
  StartMarkY = StartMarkY + StartMarkSpeed;
  StartMarkSpeed = StartMarkSpeed - 1;
  // Half the scale suits the larger atlas, where the mark is about twice the size: 93 x 2 = 186
  // pixels against 47 x 4 = 188.
  const float scale = TextureDir == "gfx2048\\" ? 2.0f : 4.0f;
  form.Sprites->DrawScaled(SpriteStartMark, 255, float(ScreenWidth / 2 - 68),
                           float(std::nearbyint(StartMarkY)), 0xFFFFFF, scale, scale);
}

void DrawFullScreen(TForm1& form, uint32_t colour, int32_t alpha) {
  form.Sprites->DrawScaled(SpriteWhite, alpha, 0, 0, colour, float(ScreenWidth),
                           float(ScreenHeight));
}

}  // namespace

std::string HudScoreText(int32_t score) { return "SCORE " + std::to_string(score); }

// The second number is the total, not the reserve alone: 12 and 30 read 12/42. The 64-bit sum
// cannot overflow.
std::string HudAmmoText(int32_t magazine, int32_t reserve) {
  return "AMMO " + std::to_string(magazine) + "/" +
         std::to_string(int64_t(magazine) + int64_t(reserve));
}

std::string HudJumpText(int32_t jump) {
  return "JUMP " + std::string(size_t(std::clamp(jump, 0, 100) / 20 + 1), '*');
}

int32_t HudLastLifeAlpha(int32_t energy) {
  if (energy <= 0) return 0;
  return int32_t(int64_t(std::min(energy, 100)) * 255 / 100);
}

// With 7 lives, an icon 20 pixels wide and room for 100, six copies are wanted but 100 / 20 - 1 =
// 4 are returned.
int32_t HudLifeCopies(int32_t lives, int32_t room) {
  const int32_t wanted = lives > 1 ? lives - 1 : 0;
  const int32_t icon = TextWidth("^", FontBase, 1.0f);
  if (icon <= 0) return wanted;
  // Room for the copies and the last icon after them.
  const int32_t fit = std::max(0, room / icon - 1);
  return std::min(wanted, fit);
}

void TForm1::DrawCell(int32_t x, int32_t z, uint16_t frame) {
  if (!InGrid(x, z)) return;
  const tcell& c = World[x][z];
  const float fx = float(x), fz = float(z);
  if (c.Model == -1) {
    if (c.Kind == 10) DrawTranslucent(ModelCreateTile, fx, 0, fz, 1.0f);
    return;
  }
  if (c.Model == ModelConveyor) {
    // Counter serves here as the index into turn; frame & 7 steps through the eight conveyor
    // models, so frame 13 shows ModelConveyor + 5.
    static const double turn[4] = {0, Pi, Pi / 2, 3 * Pi / 2};
    if (c.Counter < 0 || c.Counter > 3) return;
    DrawModel(ModelConveyor + (frame & 7), fx, c.Height, fz, 0, float(turn[c.Counter]), 0, 1.0f);
    return;
  }
  if (c.Kind == 5) {
    DrawModel(c.Model + c.Variant, fx, c.Height, fz, c.Phase, 0, c.Phase, 1.0f);
    return;
  }
  if (c.Model == BreakableMarker) {
    DrawModel(ModelWall + c.Variant, fx, c.Height, fz, c.Phase, 0, c.Phase, 1.0f);
    return;
  }
  DrawModel(c.Model + c.Variant, fx, c.Height, fz, 0, 0, 0, 1.0f);
  if (c.Model == ModelArrowTrap || c.Model == ModelPillar || c.Model == ModelRockTrap)
    DrawModel(FloorModel + c.FloorVariant, fx, c.Height, fz, 0, 0, 0, 1.0f);
  // A door sinking or a hidden wall rising moves 2.0, further than its block is high: the
  // floor it opens onto (or rises from) stays at height 0 over it, so no pit opens.
  if ((c.Kind == 1 || c.Kind == 2) && c.Height < 0)
    DrawModel(FloorModel + (c.Kind == 1 ? FloorVariantNear(x, z, FloorModel) : c.FloorVariant), fx,
              0, fz, 0, 0, 0, 1.0f);
}

// The window is 15 columns by 17 rows, reaching two rows further on the far side. Cells without
// the seen mark show ModelEmpty.
void TForm1::DrawLevel(int32_t seen, uint16_t frame) {
  const int32_t cx = CellOf(PlayerX), cz = CellOf(PlayerZ);
  // Each row gets its own depth mapping, a thousandth apart, so a nearer row wins a depth tie
  // against a farther one, and the second pass against the first.
  for (int32_t z = cz + 9; z >= cz - 7; z--) {
    Graphics->SetProjection(float(5 - z / 1000.0), float(25 - z / 1000.0));
    for (int32_t x = cx - 7; x <= cx + 7; x++) {
      if (!InGrid(x, z)) continue;
      if (World[x][z].Visible == seen)
        DrawCell(x, z, frame);
      else
        DrawModel(ModelEmpty, float(x), 0, float(z), 0, 0, 0, 1.0f);
    }
  }
  // Items wait for a second pass because translucent decorations blend with what is already drawn,
  // so the blocks must be there first.
  for (int32_t z = cz - 7; z <= cz + 9; z++) {
    Graphics->SetProjection(float(5 - z / 1000.0 + 0.001), float(25 - z / 1000.0 + 0.001));
    for (int32_t x = cx - 7; x <= cx + 7; x++) {
      if (!InGrid(x, z) || World[x][z].Visible != seen) continue;
      const tcell& c = World[x][z];
      if (c.Kind == 3 || c.Kind == 4) {
        if (c.Phase > -1.5) DrawModel(ModelSpikes, float(x), c.Phase, float(z), 0, 0, 0, 1.0f);
        DrawModel(ModelSpikeHoles, float(x), 0, float(z), 0, 0, 0, 1.0f);
      }
      DrawItem(c, x, z);
    }
  }
  Graphics->SetProjection(5, 25);
}

// Marks in the stencil the area over lower neighbour cells. The blend factors zero and one leave
// the picture untouched while the masks raise the count, and with depth off they count even behind
// nearer things. The test then becomes EQUAL, so the shadow skips the raised pixels. Blending
// stays on, and DrawTranslucent sets its own factors next.
void TForm1::BeginShadowStencil(int32_t x, int32_t z) {
  IDirect3DDevice8* d = Graphics->Device;
  d->SetRenderState(D3DRS_ZENABLE, 0);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  d->SetRenderState(D3DRS_STENCILENABLE, 1);
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  static const int32_t around[8][2] = {{-1, 0}, {-1, 1}, {-1, -1}, {1, 0},
                                       {1, -1}, {1, 1},  {0, -1},  {0, 1}};
  for (const auto& n : around) DrawLedgeMask(x, z, n[0], n[1]);
  d->SetRenderState(D3DRS_ZENABLE, 1);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
}

// The mask lies over the neighbour at the height of the player's cell, level with the shadow it
// has to cut off. A neighbour as high or higher needs none.
void TForm1::DrawLedgeMask(int32_t x, int32_t z, int32_t dx, int32_t dz) {
  const int32_t nx = x + dx, nz = z + dz;
  if (!InGrid(nx, nz) || !InGrid(x, z)) return;
  if (World[nx][nz].Height >= World[x][z].Height) return;
  DrawModel(ModelMask, float(nx), World[x][z].Height, float(nz), 0, 0, 0, 1.0f);
}

void TForm1::DrawBlobShadow(float x, float y, float z, float scale) {
  DrawTranslucent(ModelShadow, x, y, z, scale);
}

void TForm1::EndShadowStencil() { Graphics->Device->SetRenderState(D3DRS_STENCILENABLE, 0); }

void DrawSceneFrame(TForm1& form, uint16_t frame, bool creatorLine, bool pauseNotice) {
  TDGraphics& g = *form.Graphics;
  IDirect3DDevice8* d = g.Device;
  g.Clear(0, 0, 0);
  g.BeginScene(LightPower, AmbientPower);
  // Zoom moves the camera up and back in proportion: Zoom 100 gives k = 1.5, so height 13.5 and
  // distance 4.5. FinishFade adds equal amounts to both.
  const double k = 1 + Zoom / 200.0;
  g.SetCamera(PlayerX, float(9 * k + FinishFade / 20.0), float(PlayerZ - 3 * k - FinishFade / 20.0),
              PlayerX, 0, PlayerZ, 5, 25);
  g.SetDirectionalLight(0, LightDirX, LightDirY, LightDirZ, uint16_t(LightR), uint16_t(LightG),
                        uint16_t(LightB));
  g.SetAmbient(uint8_t(AmbientR), uint8_t(AmbientG), uint8_t(AmbientB));
  DrawShots();
  DrawMuzzleLight();
  ReloadCountdown();
  DrawMuzzleFlame();
  form.DrawLevel(2, frame);
  DrawPlayerShadow(form);
  DrawParticles();
  DrawCreatures();

  // This blend covers the player, the guide and the gun. The world is drawn before them so that it
  // shows through.
  if (InvisibleTimer > 0) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  }
  if (InvincibleTimer > 0 || BlessTimer > 0) {
    const uint32_t tint = InvincibleTimer > 0 && BlessTimer > 0 ? TintBoth
                          : InvincibleTimer > 0                 ? TintInvincible
                                                                : TintBless;
    // The factor's alpha weighs the model's own colour against the tint: with 192 of 255 about
    // three quarters of the model remains, and black comes out as 63 in the tinted channels.
    d->SetRenderState(D3DRS_TEXTUREFACTOR, tint);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_BLENDFACTORALPHA);
  }
  DrawPlayer();
  if (JumpGuide && PlayerY >= WorldCell(CellOf(PlayerX), CellOf(PlayerZ)).Height)
    DrawModel(ModelGuide, float(CellOf(PlayerX)), 0, float(CellOf(PlayerZ)), 0, 0, 0, 1.0f);
  DrawGunInHand();
  // Ends both effects before the fades and the text, which would otherwise be drawn with them.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

  // Full white from DeathFade 64 on. It goes under the HUD, while the finish fade covers the HUD
  // and the marker; the pause notice comes last and stays readable on black.
  if (DeathFade > 0) DrawFullScreen(form, 0xFFFFFF, std::min(4 * DeathFade, 255));
  DrawHud();
  if (creatorLine)
    DrawText(10, 50, "Level created by " + LevelCreator + ".", 255, 0xFFFFFF, FontBase, false,
             1.0f);
  DrawStartMark(form);
  if (FinishFade > 0) DrawFullScreen(form, 0x000000, std::min(4 * FinishFade, 255));
  g.DisableLight(1);
  if (pauseNotice)
    DrawText(10, 10, "Game paused - Press \"P\" to continue", 255, 0xFFFFFF, FontBase, false, 1.0f);
  g.EndSceneAndPresent();
}
