/*
 * Runs the screen where the user picks, renames or refills a player slot, and draws the status
 * panel of the selected one. Each pass of the loop draws a whole frame from Players and then reads
 * input, so a change shows on the next pass. The flag typing splits the loop: while it stays set,
 * keys go into the slot's name and the menu keys are skipped. The selection is moved in
 * CurrentPlayer itself, so it stays moved even when Esc ends the screen.
 */
#include "flow/chooseplayer.h"

#include "engine/text.h"
#include "flow/screen.h"
#include "world/players.h"

// Only ASCII a to z are shifted, so digits, spaces and other bytes pass through: "Anna 2" gives
// "ANNA 2 - STATUS".
std::string StatusHeading(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s + " - STATUS";
}

void TForm1::DrawPlayerStatus(int32_t x, int32_t y, uint32_t colour) {
  const tplayer& p = Players[CurrentPlayer];
  const int32_t ls = LineSpacing;
  auto line = [&](int32_t dx, int32_t row, const std::string& text) {
    DrawOutlinedText(x + dx, y + row * ls, text, 255, colour, FontBase, false, 1.0f, 0x000000);
  };
  DrawOutlinedText(x, y, StatusHeading(p.Name), 255, colour, FontBase, false, 1.5f, 0x000000);
  line(ScaleX(50), 2, "Money: " + std::to_string(p.Money) + ".00 e");
  line(ScaleX(50), 3, "Score: " + std::to_string(p.Score));
  line(ScaleX(50), 4, "Lives: " + std::to_string(p.Lives));
  line(ScaleX(50), 5, "Equipment");
  static const char* const Guns[4] = {"", "Pistol", "Submachine Gun", "Assault Rifle"};
  static const char* const Rounds[4] = {"", " Pistol Rounds", " SMG Rounds", " AR Rounds"};
  int32_t row = 6;
  // The row advances only when a line is drawn, which leaves no gaps: an owned first weapon with
  // 10 + 20 rounds takes rows 6 and 7, and the next line lands on row 8. Rounds are listed even
  // for a weapon not owned.
  for (int g = 1; g <= 3; g++) {
    if (p.Own[g]) line(ScaleX(100), row++, Guns[g]);
    // The sum in the game's wrapping 32-bit arithmetic.
    const int32_t rounds = static_cast<int32_t>(static_cast<uint32_t>(p.AmmoCurrent[g]) +
                                                static_cast<uint32_t>(p.AmmoAll[g]));
    if (rounds > 0) line(ScaleX(125), row++, std::to_string(rounds) + Rounds[g]);
  }
}

bool TForm1::ChoosePlayer() {
  bool typing = false;
  std::string savedName;
  tmenuheld held;
  bool chosen = false;
  const int32_t step = MenuRowStep();
  for (;;) {
    BeginMenuFrame();
    const int32_t ms = MenuMilliseconds();
    DrawMenuBackground(ScaleX(885), ScaleY(200), static_cast<float>(ScaleY(15) + 5 * step));
    DrawTitle("choose player");
    for (int32_t i = 1; i <= MaxPlayers; i++) {
      const tplayer& p = Players[i];
      const bool inUse = p.Lives > 0;
      const int32_t y = MenuRowY(i - 1, step);
      if (i == CurrentPlayer)
        DrawMenuRow(y, ">" + p.Name + "<", inUse ? ColourSelected : ColourSelectedUnavailable,
                    inUse ? 1.5f : 1.0f, MenuSway(ms, i), typing);
      else
        DrawMenuRow(y, p.Name, inUse ? ColourPlayerInUse : ColourUnavailable, inUse ? 1.5f : 1.0f);
    }
    const bool currentInUse = Players[CurrentPlayer].Lives > 0;
    if (currentInUse) {
      DrawHelpRow(0, "UP and DOWN ARROW - Change Player");
      DrawHelpRow(1, "DELETE - Replace Chosen Player");
      DrawHelpRow(2, "SPACE or ENTER - Choose Player");
      DrawHelpRow(3, "ESC - Return to Main Menu");
    } else if (!typing) {
      DrawHelpRow(0, "UP and DOWN ARROW - Change Player");
      DrawHelpRow(1, "DELETE - Replace Chosen Player");
      DrawHelpRow(2, "ESC - Return to Main Menu");
    } else {
      DrawHelpRow(0, "Type Your Name");
      DrawHelpRow(1, "ESC - Undo");
    }
    DrawPlayerStatus(ScaleX(100), ScaleY(215),
                     currentInUse ? ColourSelected : ColourSelectedUnavailable);
    EndMenuFrame();

    if (typing) {
      std::string& name = Players[CurrentPlayer].Name;
      const std::string before = name;
      const bool done = Input->TypeName(name, PlayerNameLength);
      if (name != before) PlayClick();
      if (done) {
        typing = false;
        PlayClick();
        NewPlayer(CurrentPlayer);
        // This pass goes on to the menu checks below, where Enter also chooses a player, so the
        // Enter that ended the name is waited out first.
        Input->WaitKeyRelease(MenuKeyEnter);
      } else {
        // While a name is typed only Esc counts: moving or deleting now would carry the
        // saved name onto another slot.
        if (MenuBackDown()) {
          name = savedName;
          WaitBackRelease();
          typing = false;
        }
        continue;
      }
    }
    if (held.Moved(tmenudir::Down)) {
      CurrentPlayer = CurrentPlayer == MaxPlayers ? 1 : CurrentPlayer + 1;
      PlayClick();
    }
    if (held.Moved(tmenudir::Up)) {
      CurrentPlayer = CurrentPlayer == 1 ? MaxPlayers : CurrentPlayer - 1;
      PlayClick();
    }
    if (Input->IsKeyDown(MenuKeyDelete)) {
      // Kept so that Esc can put the name back; the slot's other fields are left alone here until
      // NewPlayer runs on a finished name.
      savedName = Players[CurrentPlayer].Name;
      Players[CurrentPlayer].Name.clear();
      typing = true;
      PlayClick();
    }
    if (MenuSelectDown() && Players[CurrentPlayer].Lives > 0) {
      savedName = Players[CurrentPlayer].Name;
      chosen = true;
      WaitSelectRelease();
    }
    if (MenuBackDown()) {
      // Typing can be set here only when Delete was pressed in this same pass, so Esc then undoes
      // the deletion instead of leaving.
      if (!typing) break;
      Players[CurrentPlayer].Name = savedName;
      WaitBackRelease();
      typing = false;
    }
    if (chosen) break;
  }
  PlayClick();
  WaitBackRelease();
  return chosen;
}
