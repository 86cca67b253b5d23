/*
 * Draws the main menu, reacts to its keys and steps through the screens of a game as a small state
 * machine. RunMainMenu makes one pass per timer tick, drawing through DrawMainMenu and then
 * reading input; selecting row 0 hands control to RunPlayFlow until a screen's result leads back
 * here. MenuOption ties them together: it is the selected row, the index into the row and help
 * tables, and the variable PlayTheGame receives by reference, so the menu can come back on another
 * row. Form1 must exist first, since it is dereferenced throughout.
 */
#include "flow/mainmenu.h"

#include <cmath>

#include "engine/settings.h"
#include "engine/text.h"
#include "flow/highscores.h"
#include "flow/levels.h"
#include "flow/playgame.h"
#include "flow/screen.h"
#include "platform/win32/clock.h"
#include "world/players.h"
#include "world/unit1.h"

const std::array<std::string, 5> MainMenuItems = {"Play", "High Scores", "Credits", "Setup",
                                                  "Quit"};

// The lines under the headings say what made each thing, as a game's credits do; each ends
// left of the menu panel down to a 640-pixel display.
const std::array<std::string, 12> CreditsLines = {"Programming, Gfx, Sound Effects",
                                                  "    Painted with cairo, effects synthesised",
                                                  "",
                                                  "Music",
                                                  "    Composed and played on our own synth",
                                                  "",
                                                  "Levels",
                                                  "    Eighty levels across eight lands",
                                                  "    Every one proven solvable by machine",
                                                  "",
                                                  "Audiere Sound System",
                                                  "    SDL2, libvorbis and our own mixer"};

int32_t MenuOption = 0;

namespace {

struct thelprows {
  const char* Row1;
  // Null when the option needs a single help row; DrawMainMenu tests for that, because a
  // std::string must not be built from a null pointer.
  const char* Row2;
};
// Indexed by MenuOption, so the order must match MainMenuItems.
const thelprows MainMenuHelp[5] = {
    {"SPACE or ENTER - Play", "ESC - Quit"},
    {"ESC - Quit", nullptr},
    {"ESC - Quit", nullptr},
    {"SPACE or ENTER - Redefine keys and set volume", "ESC - Quit"},
    {"SPACE, ENTER or ESC - Quit", nullptr},
};

// The caller gives top in unscaled layout units. Row r lies r + 1 line spacings below the heading,
// so row 1 leaves one line blank; entry 0 of the table is not drawn.
void DrawTopTen(const ttopten& table, int32_t top, const std::string& heading,
                const std::string& unit) {
  DrawOutlinedText(ScaleX(100), ScaleY(top), heading, 255, ColourHelp, FontBase, false, 1.5f, 0);
  const std::string& me = Players[static_cast<size_t>(CurrentPlayer)].Id;
  for (int32_t r = 1; r <= TopTenRows; ++r) {
    const tscore& row = table[static_cast<size_t>(r)];
    // Rows are matched by Id, not by the displayed name, so another player with the same name is
    // not shown in white.
    const uint32_t colour = row.Id == me ? 0xFFFFFF : ColourHelp;
    const int32_t y = ScaleY(top) + (r + 1) * LineSpacing;
    DrawOutlinedText(ScaleX(150), y, row.Name, 255, colour, FontBase, false, 1.0f, 0);
    DrawOutlinedText(ScaleX(450), y, std::to_string(row.Value) + unit, 255, colour, FontBase, false,
                     1.0f, 0);
  }
}

}  // namespace

void DrawMainMenu(int32_t ms) {
  TForm1& f = *Form1;
  f.Graphics->BeginScene(1.0f, 1.0f);
  f.DrawMenuBackground(ScaleX(885), ScaleY(200),
                       static_cast<float>(ScaleY(15) + RowStep * 5 / 2.0));
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t y = ScaleY(215) + RowStep * i;
    if (i == MenuOption)
      DrawMenuRow(y, MainMenuItems[static_cast<size_t>(i)], ColourSelected, 1.5f, MenuSway(ms, i));
    else
      DrawMenuRow(y, MainMenuItems[static_cast<size_t>(i)], ColourUnselected, 1.5f);
  }
  DrawHelpRow(0, "UP and DOWN ARROW - Change Option");
  DrawTitle("tarnwick");
  const thelprows& help = MainMenuHelp[MenuOption];
  DrawHelpRow(1, help.Row1);
  if (help.Row2) DrawHelpRow(2, help.Row2);
  if (MenuOption == 1) {
    DrawTopTen(ScoreTable, 200, "TOP 10 SCORE", "");
    // The unit is appended to the whole number: 1500 is shown as "1500.00 e".
    DrawTopTen(MoneyTable, 600, "TOP 10 MONEY", ".00 e");
  } else if (MenuOption == 2) {
    DrawOutlinedText(ScaleX(100), ScaleY(200), "CREDITS", 255, ColourHelp, FontBase, false, 1.5f,
                     0);
    // Counting from 1 gives the same spacing as DrawTopTen, hence k - 1 as the index; the bound
    // must stay equal to the size of CreditsLines.
    for (int32_t k = 1; k <= 12; ++k)
      DrawOutlinedText(ScaleX(150), ScaleY(200) + (k + 1) * LineSpacing,
                       CreditsLines[static_cast<size_t>(k - 1)], 255, ColourHelp, FontBase, false,
                       1.0f, 0);
  }
  f.Graphics->EndSceneAndPresent();
}

namespace {

enum class tflow { ChoosePlayer, Shop, ChooseLevel, Play, Results, MainMenu };

void PlaySong(const char* song) {
  // The volume is a percentage, so 70 is passed as 0.7.
  Form1->Audio->PlayMusic(song, false, MusicVolume / 100.0f, 1.0f);
}

}  // namespace

void RunPlayFlow() {
  TForm1& f = *Form1;
  tflow state = tflow::ChoosePlayer;
  while (state != tflow::MainMenu) {
    switch (state) {
      case tflow::ChoosePlayer:
        LoadScreenPicture(PictureChoosePlayer);
        state = f.ChoosePlayer() ? tflow::Shop : tflow::MainMenu;
        break;
      case tflow::Shop:
        LoadScreenPicture(PictureShop);
        state = f.BuyEquipment() ? tflow::ChooseLevel : tflow::ChoosePlayer;
        break;
      case tflow::ChooseLevel:
        LoadScreenPicture(PictureChooseLevel);
        state = f.ChooseLevel() ? tflow::Play : tflow::Shop;
        break;
      case tflow::Play:
        // LevelPlayed is set inside this call, so it can be read only afterwards.
        f.PlayTheGame(MenuOption);
        // A level refused before its first attempt has no results: back to the selection.
        state = LevelPlayed ? tflow::Results : tflow::ChooseLevel;
        break;
      case tflow::Results: {
        // Copied before ShowLevelResults runs, so the picture, the song and the next state all
        // follow the same value.
        const int32_t outcome = f.LevelOutcome;
        if (outcome == 1) {
          PlaySong("snd\\menu3.ogg");
          LoadScreenPicture(PictureGameOver);
        } else if (outcome == 0) {
          PlaySong("snd\\menu4.ogg");
          LoadScreenPicture(PictureRetreat);
        } else if (outcome == 2) {
          PlaySong("snd\\menu4.ogg");
          LoadScreenPicture(PictureCompleted);
        }
        const bool goOn = f.ShowLevelResults();
        // Outcome 1 ends in the main menu even when the player goes on; only 0 and 2 lead back to
        // the shop.
        state = goOn && (outcome == 0 || outcome == 2) ? tflow::Shop : tflow::MainMenu;
        break;
      }
      case tflow::MainMenu:
        break;
    }
  }
  LoadScreenPicture(PictureMainMenu);
}

void RunMainMenu() {
  TForm1& f = *Form1;
  tdinput& in = *f.Input;
  MenuOption = 0;
  tmenuheld held;
  for (;;) {
    // A tick already due means the pass is late: it skips drawing but still handles input, which
    // lets the loop catch up.
    if (!f.Timer->Tick()) {
      DrawMainMenu(MenuMilliseconds());
      while (!f.Timer->Tick()) {
      }
    }
    in.UpdateKeyboard();
    if (held.Moved(tmenudir::Down)) {
      MenuOption = (MenuOption + 1) % 5;
      PlayClick();
    }
    if (held.Moved(tmenudir::Up)) {
      // Adding 4 steps back by one without going negative: 0 becomes 4 and 3 becomes 2.
      MenuOption = (MenuOption + 4) % 5;
      PlayClick();
    }
    const bool select = MenuSelectDown();
    if (select && MenuOption == 3) {
      // The press that chose the row must end first, or the next screen could take it as its own.
      in.WaitKeyRelease(MenuKeySpace);
      in.WaitKeyRelease(MenuKeyEnter);
      in.WaitPadRelease(PadAnyButton);
      f.SetupScreen();
    }
    if (select && MenuOption == 0) {
      PlayClick();
      in.WaitKeyRelease(MenuKeySpace);
      in.WaitKeyRelease(MenuKeyEnter);
      in.WaitPadRelease(PadAnyButton);
      CurrentLevel = 0;
      RunPlayFlow();
    }
    // This tests whether Esc is down, not a new press, so it relies on the screens called above
    // waiting for its release before they return.
    if (in.IsKeyDown(MenuKeyEsc) || (select && MenuOption == 4)) {
      PlayClick();
      in.WaitPadRelease(PadAnyButton);
      in.WaitKeyRelease(MenuKeySpace);
      in.WaitKeyRelease(MenuKeyEnter);
      return;
    }
  }
}
