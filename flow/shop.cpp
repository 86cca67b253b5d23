#include "flow/shop.h"

#include <cstdint>

#include "engine/settings.h"
#include "engine/text.h"
#include "engine/wrapint.h"
#include "flow/cutscenes.h"
#include "flow/highscores.h"
#include "flow/screen.h"
#include "world/players.h"
#include "world/unit1.h"

const std::array<std::string, 7> ShopItems = {"Pistol [1000.00 e]",
                                              "  8 Pistol Rounds [4.00 e]",
                                              "Submachine Gun [3000.00 e]",
                                              "  50 SMG Rounds [25.00 e]",
                                              "Assault Rifle [3500.00 e]",
                                              "  30 AR Rounds [15.00 e]",
                                              "Continue -->"};
const std::array<int32_t, 7> ShopPrices = {1000, 4, 3000, 25, 3500, 15, 0};

namespace {

constexpr int32_t kRows = 7, kContinue = 6;
// Rounds added to the reserve of guns 1..3 by their rounds rows.
constexpr int32_t kRoundsPerBuy[4] = {0, 8, 50, 30};

}  // namespace

bool TForm1::BuyEquipment() {
  const int32_t rowStep = MenuRowStep();
  int32_t cursor = kContinue;
  bool downHeld = false, upHeld = false, chosen = false;
  std::array<bool, kRows> available{};

  for (;;) {
    const tplayer& p = Players[CurrentPlayer];
    // What can be bought now: a gun not yet owned, the rounds of a gun owned while its reserve
    // can take them all in 32 bits, nothing that costs more than the money left. A purchase
    // shows from the next frame on.
    available.fill(true);
    for (int k = 1; k <= 3; ++k) {
      available[2 * (k - 1)] = !p.Own[k];
      available[2 * (k - 1) + 1] = p.Own[k] && p.AmmoAll[k] <= INT32_MAX - kRoundsPerBuy[k];
    }
    for (int j = 0; j < kContinue; ++j)
      if (ShopPrices[j] > p.Money) available[j] = false;

    BeginMenuFrame();
    const int32_t ms = MenuMilliseconds();
    DrawMenuBackground(ScaleX(885), ScaleY(200), float(ScaleY(15) + 4 * rowStep));
    // The panel behind the item's picture.
    Sprites->DrawScaled(CutsceneSprites[33], 112, float(ScaleX(510)), float(ScaleY(200)), 0xFFFFFF,
                        float(ScaleX(350) / 2.0), float((ScaleY(15) + 11.0 * rowStep / 2.0) / 2.0));
    DrawTitle("buy equipment");
    if (cursor < kContinue) {
      // The 2048 set's pictures are twice the size of the 1024 set's: both fill 200 x 128 of
      // an 800 x 600 frame.
      const double f = TextureDir == "gfx2048\\" ? 0.8 : 1.6;
      Sprites->DrawScaled(ShopIcons + cursor, 255, float(ScaleX(510)), float(ScaleY(200)), 0xFFFFFF,
                          float(ScreenWidth * f / 800.0), float(ScreenHeight * f / 600.0));
    }
    for (int32_t j = 0; j < kRows; ++j) {
      // One row is left empty above "Continue -->".
      const int32_t y = MenuRowY(j < kContinue ? j : 7, rowStep);
      const bool selected = j == cursor;
      uint32_t colour;
      if (available[size_t(j)])
        colour = selected ? ColourSelected : ColourUnselected;
      else
        colour = selected ? ColourSelectedUnavailable : ColourUnavailable;
      DrawMenuRow(y, ShopItems[size_t(j)], colour, available[size_t(j)] ? 1.5f : 1.0f,
                  selected ? MenuSway(ms, j) : 0);
    }
    DrawHelpRow(0, "UP and DOWN ARROW - Change Item");
    if (cursor == kContinue) {
      DrawHelpRow(1, "SPACE or ENTER - Go to Level Selection");
      DrawHelpRow(2, "ESC - Return to Player Selection");
    } else if (available[size_t(cursor)]) {
      DrawHelpRow(1, "SPACE or ENTER - Buy Item");
      DrawHelpRow(2, "ESC - Return to Player Selection");
    } else {
      DrawHelpRow(1, "ESC - Return to Player Selection");
    }
    DrawPlayerStatus(ScaleX(100), ScaleY(215), ColourSelected);
    EndMenuFrame();

    if (EdgeDown(MenuDirDown(tmenudir::Down), downHeld)) {
      cursor = (cursor + 1) % kRows;
      PlayClick();
    }
    if (EdgeDown(MenuDirDown(tmenudir::Up), upHeld)) {
      cursor = cursor == 0 ? kRows - 1 : cursor - 1;
      PlayClick();
    }

    if (MenuSelectDown() && available[size_t(cursor)]) {
      if (cursor < kContinue) {
        // The money goes first, and the lowered amount is offered to the money top-10.
        tplayer& buyer = Players[CurrentPlayer];
        buyer.Money = WrapSub(buyer.Money, ShopPrices[size_t(cursor)]);
        EnterTopTen(MoneyTable, buyer.Money);
        Audio->PlayEffect(SndPoints, EffectVolume / 100.0f);
        const int gun = cursor / 2 + 1;
        if (cursor % 2 == 0)
          buyer.Own[size_t(gun)] = true;
        else
          buyer.AmmoAll[size_t(gun)] += kRoundsPerBuy[gun];
      } else {
        chosen = true;
      }
      // One purchase per press.
      WaitSelectRelease();
    }

    if (MenuBackDown() || chosen) break;
  }

  PlayClick();
  WaitSelectRelease();
  WaitBackRelease();
  return chosen;
}
