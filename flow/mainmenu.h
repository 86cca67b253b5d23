#pragma once
// The main menu, the hub of the game (Play, High Scores, Credits, Setup, Quit), and the play
// flow it leads into: choose player, shop, choose level, the level, results, and back.
#include <array>
#include <cstdint>
#include <string>

// The rows of the main menu.
extern const std::array<std::string, 5> MainMenuItems;
// The credits shown while the Credits row is selected.
extern const std::array<std::string, 12> CreditsLines;
// The selected row (0..4), 0 when the menu starts; PlayTheGame sets it to 1 when the player
// entered a top-10 table.
extern int32_t MenuOption;

// Runs the main menu on the game form until the player quits (Esc, or select on Quit): one pass
// per tick, the drawing skipped on a pass when a tick is already due. Returns after the quit's
// click and the release of the select controls.
void RunMainMenu();
// Draws one frame of the main menu at millisecond ms of the time of day.
void DrawMainMenu(int32_t ms);
// The play flow from the choose-player screen until it comes back to the main menu (whose
// picture it loads again then).
void RunPlayFlow();
