/*
 * Supplies the pieces a menu loop is built from: layout, frame, input tests and row drawing. A
 * pass draws between BeginMenuFrame and EndMenuFrame, and the input tests that follow see the
 * state read at the end of the latter. SetMenuLayout has to run before rows are drawn, since the
 * default spacing comes from its globals.
 */
#include "flow/screen.h"

#include <cmath>
#include <numbers>

#include "engine/settings.h"
#include "engine/text.h"
#include "flow/cutscenes.h"
#include "platform/win32/clock.h"

int32_t LineSpacing = 0;
int32_t MenuTop = 0;
int32_t RowStep = 0;

void SetMenuLayout() {
  LineSpacing = static_cast<int32_t>(std::nearbyint(ScreenHeight / 1200.0 * 30));
  MenuTop = (ScreenHeight - 600) / 2;
  // Must follow LineSpacing, which MenuRowStep reads. A height of 768 gives 19.2, so 19, and then
  // 28.5, which rounds to the even 28.
  RowStep = MenuRowStep();
}

int32_t MenuRowStep() { return static_cast<int32_t>(std::nearbyint(LineSpacing * 1.5)); }

void LoadScreenPicture(const std::string& file) {
  Form1->Sprites->ReplaceSprite(BackgroundSprite, file, 0, 0, 800, 450);
}

void TForm1::DrawMenuBackground(int32_t x, int32_t y, float halfHeight) {
  Graphics->Clear(0, 0, 0);
  // The picture covers 450 of 600 units of height, so starting at 75 leaves equal black bands
  // above and below.
  const double top = std::nearbyint(static_cast<double>(ScreenHeight * 75) / 600);
  Sprites->DrawScaled(BackgroundSprite, 255, 0, static_cast<float>(top), 0xFFFFFF,
                      static_cast<float>(ScreenWidth / 800.0),
                      static_cast<float>(ScreenHeight / 600.0));
  // A negative x means no panel, as on the results screen.
  if (x >= 0)
    Sprites->DrawScaled(CutsceneSprites[33], 112, static_cast<float>(x), static_cast<float>(y),
                        0xFFFFFF, static_cast<float>(ScaleX(1600) - x), halfHeight);
}

int32_t MenuMilliseconds() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wMilliseconds % 1000;
}

void BeginMenuFrame() { Form1->Graphics->BeginScene(1.0f, 1.0f); }

void EndMenuFrame() {
  Form1->Graphics->EndSceneAndPresent();
  // The tick paces the loop; reading the keyboard after it gives the next tests the freshest
  // state.
  while (!Form1->Timer->Tick()) {
  }
  Form1->Input->UpdateKeyboard();
}

// The arrow keys are fixed, but the pad side uses the player's own bindings, so redefining those
// changes menu control too.
bool MenuDirDown(tmenudir dir) {
  tdinput& input = *Form1->Input;
  switch (dir) {
    case tmenudir::Up:
      return input.IsKeyDown(MenuKeyUp) || input.IsPadDown(PadUp);
    case tmenudir::Down:
      return input.IsKeyDown(MenuKeyDown) || input.IsPadDown(PadDown);
    case tmenudir::Left:
      return input.IsKeyDown(MenuKeyLeft) || input.IsPadDown(PadLeft);
    case tmenudir::Right:
      return input.IsKeyDown(MenuKeyRight) || input.IsPadDown(PadRight);
  }
  return false;
}

bool EdgeDown(bool down, bool& held) {
  const bool moved = down && !held;
  // Updated on each call, so a direction that is not polled keeps an old flag. Down, down, up
  // gives true, false, false.
  held = down;
  return moved;
}

bool tmenuheld::Moved(tmenudir dir) {
  return EdgeDown(MenuDirDown(dir), Held[static_cast<int>(dir)]);
}

bool MenuSelectDown() {
  tdinput& input = *Form1->Input;
  return input.IsPadDown(PadAnyButton) || input.IsKeyDown(MenuKeySpace) ||
         input.IsKeyDown(MenuKeyEnter);
}

bool MenuBackDown() { return Form1->Input->IsKeyDown(MenuKeyEsc); }

void WaitSelectRelease() {
  tdinput& input = *Form1->Input;
  input.WaitPadRelease(PadAnyButton);
  input.WaitKeyRelease(MenuKeySpace);
  input.WaitKeyRelease(MenuKeyEnter);
}

void WaitBackRelease() { Form1->Input->WaitKeyRelease(MenuKeyEsc); }

void PlayClick() { Form1->Audio->PlayEffect(SndClick, static_cast<float>(EffectVolume / 100.0)); }

// One full swing takes 1000 ms, so the jump from 999 to 0 does not show. Row 0 is at +4 at 250 ms
// and -4 at 750 ms.
int32_t MenuSway(int32_t ms, int32_t row) {
  return static_cast<int32_t>(
      std::nearbyint(std::sin((ms + 100.0 * row) * 2 * std::numbers::pi / 1000) * 4));
}

void DrawRowPanel(int32_t rows, int32_t dy, int32_t step) {
  if (step < 0) step = RowStep;
  // Dividing by 2.0 keeps the half pixel: 3 rows of 45 give 67.5.
  Form1->DrawMenuBackground(ScaleX(885), ScaleY(200) + dy,
                            static_cast<float>(ScaleY(15) + step * rows / 2.0));
}

int32_t MenuRowY(int32_t row, int32_t step) {
  if (step < 0) step = RowStep;
  return ScaleY(215) + step * row;
}

void DrawMenuRow(int32_t y, const std::string& text, uint32_t colour, float size, int32_t dx,
                 bool cursor) {
  DrawOutlinedText(ScaleX(900) + dx, y, text, 255, colour, FontBase, cursor, size, 0x000000);
}

void DrawHelpRow(int32_t k, const std::string& text, uint32_t colour) {
  DrawText(ScaleX(50), ScaleY600(530) + k * LineSpacing, text, 255, colour, FontBase, false, 1.0f);
}
