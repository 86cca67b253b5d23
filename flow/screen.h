#pragma once
// What every menu screen shares: the layout values, the fixed menu keys with their
// edge-triggered moves and release waits, the click, the colours, the sway of the selected row,
// the row list on its panel, the help rows, the screen pictures and the frame of one pass on the
// 35 Hz ticker. The screens run on the game form (Form1): its Graphics, Input, Audio, Sprites
// and Timer.
#include <cstdint>
#include <string>

#include "world/unit1.h"

// Layout values, computed once by SetMenuLayout before any screen is drawn.
extern int32_t LineSpacing;  // Round(ScreenHeight / 1200 x 30): help rows and lists
extern int32_t MenuTop;      // (ScreenHeight - 600) div 2: the results screen
extern int32_t RowStep;      // Round(LineSpacing x 1.5): the main menu's row lists

// Sets LineSpacing, MenuTop and RowStep from ScreenHeight (halves round to even).
void SetMenuLayout();
// Round(LineSpacing x 1.5), the row step a screen with a row list takes for itself on entry.
int32_t MenuRowStep();

// The fixed menu keys (DirectInput key codes; not redefinable); select also answers to
// PadAnyButton (engine/dinput.h).
constexpr int32_t MenuKeyEsc = 1, MenuKeyBackspace = 14, MenuKeyEnter = 28, MenuKeySpace = 57,
                  MenuKeyUp = 200, MenuKeyPageUp = 201, MenuKeyLeft = 203, MenuKeyRight = 205,
                  MenuKeyDown = 208, MenuKeyPageDown = 209, MenuKeyDelete = 211;

// Row and text colours (0xRRGGBB).
constexpr uint32_t ColourSelected = 0xF07000;             // the selected row
constexpr uint32_t ColourUnselected = 0xB04000;           // any other row
constexpr uint32_t ColourSelectedUnavailable = 0x979797;  // the selected row, not available
constexpr uint32_t ColourUnavailable = 0x666666;          // a row not available
constexpr uint32_t ColourHelp = 0xF07000;                 // help rows and list headings
constexpr uint32_t ColourTitle = 0xB04000;                // the screen title

// The screen pictures, loaded into BackgroundSprite before each screen.
constexpr const char* PictureMainMenu = "gfx\\mainmenu.jpg";  // main menu, loading, setup
constexpr const char* PictureChoosePlayer = "gfx\\choosecharacter.jpg";
constexpr const char* PictureShop = "gfx\\shopping.jpg";
constexpr const char* PictureChooseLevel = "gfx\\chooselevel.jpg";
constexpr const char* PictureGameOver = "gfx\\funeral.jpg";
constexpr const char* PictureRetreat = "gfx\\escape.jpg";
constexpr const char* PictureCompleted = "gfx\\completed.jpg";

// Replaces BackgroundSprite's picture by file, rectangle (0, 0, 800, 450). A picture that
// cannot be loaded is not reported; the sprite then shows whatever it shows.
void LoadScreenPicture(const std::string& file);

// ---------------------------------------------------------------------------------------------
// One pass of a screen's loop: ms := MenuMilliseconds(); BeginMenuFrame();
// Form1->DrawMenuBackground(...); the content; EndMenuFrame(); then the screen's input step.

// The millisecond part (0..999) of the time of day: the phase of the sway.
int32_t MenuMilliseconds();
// TDGraphics.BeginScene with diffuse and ambient 1.0.
void BeginMenuFrame();
// Presents, busy-waits until the timer's next tick, then reads the keyboard and pads once.
void EndMenuFrame();

// ---------------------------------------------------------------------------------------------
// Input

enum class tmenudir { Up, Down, Left, Right };
// The direction's arrow key or its pad binding (PadUp, PadDown, PadLeft, PadRight) is down.
bool MenuDirDown(tmenudir dir);
// Edge detection: True only when down and held is clear; held then follows down (set while
// down, cleared on the first pass on which it is up). Holding moves once.
bool EdgeDown(bool down, bool& held);

// The held flags of the four directions, clear when a screen starts.
struct tmenuheld {
  bool Held[4] = {false, false, false, false};
  // EdgeDown of MenuDirDown(dir) with that direction's flag: True on the pass it goes down.
  bool Moved(tmenudir dir);
};

// Select is down: Space, Enter or any pad button.
bool MenuSelectDown();
// Back is down: Esc.
bool MenuBackDown();
// Waits until no pad button, Space and Enter are down.
void WaitSelectRelease();
// Waits until Esc is up (every screen does before it returns to its caller).
void WaitBackRelease();
// The click: SndClick at EffectVolume / 100.
void PlayClick();

// ---------------------------------------------------------------------------------------------
// Drawing

// The sway of the selected row i at millisecond ms: Round(Sin((ms + 100 i) 2 pi / 1000) x 4)
// pixels. The setup and results screens pass row 0 (ms alone).
int32_t MenuSway(int32_t ms, int32_t row);
// The panel behind n rows: DrawMenuBackground(ScaleX(885), ScaleY(200) + dy,
// ScaleY(15) + step x n / 2), step being RowStep unless given.
void DrawRowPanel(int32_t rows, int32_t dy = 0, int32_t step = -1);
// The top of row i: ScaleY(215) + step x i (RowStep unless given).
int32_t MenuRowY(int32_t row, int32_t step = -1);
// Row text: DrawOutlinedText at (ScaleX(900) + dx, y), alpha 255, black outline, no cursor.
void DrawMenuRow(int32_t y, const std::string& text, uint32_t colour, float size = 1.5f,
                 int32_t dx = 0, bool cursor = false);
// Help row k: DrawText at (ScaleX(50), ScaleY600(530) + k x LineSpacing), size 1.0.
void DrawHelpRow(int32_t k, const std::string& text, uint32_t colour = ColourHelp);
