/*
 * Runs the level selection screen as a loop of its own until the player picks an open level or
 * backs out. Before the loop it works out the state of every level from the player's progress and
 * brings the cursor into range; each frame then draws from those states and afterwards polls the
 * keys. The result reaches the caller in two parts: the return value says whether to play, and
 * CurrentLevel says which level. CurrentLevel is the cursor itself, so it keeps its new place even
 * after Esc.
 */
#include "flow/chooselevel.h"

#include "engine/settings.h"
#include "engine/text.h"
#include "engine/wrapint.h"
#include "flow/levels.h"
#include "flow/playgame.h"
#include "flow/results.h"
#include "flow/screen.h"
#include "world/players.h"
#include "world/unit1.h"

const std::array<std::string, 8> AreaNames = {"Area 1: Lost Valley",
                                              "Area 2: Ancient Ruins",
                                              "Area 3: Quatzalcoatl's Treasury",
                                              "Area 4: Highlands",
                                              "Area 5: Montalbo's Gold",
                                              "Area 6: Underworld",
                                              "Area 7: Temple of Huitzilopochtl",
                                              "Area 8: Heritage of the Kings"};

namespace {

constexpr int32_t kBuiltInLevels = AreaCount * AreaSize;
// The values kept in a level's State. Only kOpen can be started; a passed level is as unavailable
// here as a locked one.
constexpr int32_t kOpen = 0, kPassed = 1, kLocked = 2;

}  // namespace

bool TForm1::ChooseLevel() {
  const int32_t count = int32_t(LevelList.size());
  // There is always a level list once the game runs; without one there is nothing to choose.
  if (count == 0) return false;

  // Areas of ten open as HighestLevelPassed reaches them; the bound is formed in 64 bits so a
  // stored value near the top of the range cannot wrap it below zero.
  const int64_t openBound = (int64_t(HighestLevelPassed) + 1) / 10 * 10 + 10;
  // With HighestLevelPassed at 8 the bound is 9 / 10 * 10 + 10 = 10, opening indices 0 to 9; at 9
  // it becomes 20. A finished level counts as passed wherever it lies, and levels after the
  // built-in ones are never locked.
  for (int32_t i = 0; i < count; ++i) {
    int32_t state;
    if (LevelDone(i))
      state = kPassed;
    else if (i >= kBuiltInLevels || i < openBound)
      state = kOpen;
    else
      state = kLocked;
    LevelList[size_t(i)].State = state;
  }
  // The list may be shorter than when the cursor was last set, and the indexing below relies on a
  // valid one.
  if (CurrentLevel < 0 || CurrentLevel >= count) CurrentLevel = 0;

  const int32_t d = MenuRowStep();
  const int32_t ls = LineSpacing;
  // Declared outside the loop because EdgeDown needs each key's state from the frame before.
  bool downHeld = false, pageDownHeld = false, upHeld = false, pageUpHeld = false;
  bool chosen = false;

  for (;;) {
    BeginMenuFrame();
    const int32_t ms = MenuMilliseconds();
    const int32_t y0 = ScaleY(215);
    DrawMenuBackground(ScaleX(885), ScaleY(200) + d, float(ScaleY(15) + 11.0 * d / 2.0));
    DrawTitle("choose level");

    // Stays on the level the frame began with; the key tests further down look the list up again
    // after moving the cursor.
    const tlvl& here = LevelList[size_t(CurrentLevel)];
    const bool open = here.State == kOpen;
    if (here.State != kLocked)
      DrawOutlinedText(ScaleX(885), y0,
                       CurrentLevel < kBuiltInLevels ? AreaNames[size_t(CurrentLevel / 10)]
                                                     : std::string("User Levels"),
                       255, 0xAAAA00, FontBase, false, 1.5f, 0x000000);

    // The window of eleven rows around the cursor.
    const int32_t last = count - 1;
    // The cursor sits in the middle row except near the ends. With 30 levels, cursor 12 shows 7 to
    // 17 and cursor 27 shows 19 to 29.
    int32_t first;
    if (CurrentLevel < 5)
      first = 0;
    else if (CurrentLevel > last - 5)
      first = last - 10;
    else
      first = CurrentLevel - 5;
    for (int32_t i = first; i <= first + 10; ++i) {
      // A list of fewer than eleven levels can put first below zero: with 8 levels and the cursor
      // on 6 it is 7 - 10 = -3, and the rows -3 to -1 stay blank.
      if (i < 0 || i > last) continue;
      const tlvl& level = LevelList[size_t(i)];
      // Passed and locked rows share the dim colours and the smaller size, since neither can be
      // started.
      const bool rowOpen = level.State == kOpen;
      const bool selected = i == CurrentLevel;
      const int32_t x = ScaleX(900) + (selected ? MenuSway(ms, i) : 0);
      uint32_t colour;
      if (rowOpen)
        colour = selected ? ColourSelected : ColourUnselected;
      else
        colour = selected ? ColourSelectedUnavailable : ColourUnavailable;
      DrawOutlinedText(x, y0 + (i - first + 1) * d, level.Title, 255, colour, FontBase, false,
                       rowOpen ? 1.5f : 1.0f, 0x000000);
    }

    DrawText(50, ScaleY600(530), "UP ARROW, DOWN ARROW, PAGE UP and PAGE DOWN - Change Level", 255,
             0xF07000, FontBase, false, 1.0f);
    if (open) {
      DrawText(50, ScaleY600(530) + ls, "SPACE or ENTER - Play Level", 255, 0xF07000, FontBase,
               false, 1.0f);
      DrawText(50, ScaleY600(530) + 2 * ls, "ESC - Return to Shop", 255, 0xF07000, FontBase, false,
               1.0f);
    } else {
      DrawText(50, ScaleY600(530) + ls, "ESC - Return to Shop", 255, 0xF07000, FontBase, false,
               1.0f);
    }

    const uint32_t timesColour = open ? 0xF07000 : 0x979797;
    DrawOutlinedText(ScaleX(100), y0, "FASTEST TIMES", 255, timesColour, FontBase, false, 1.5f,
                     0x000000);
    // The table is used from index 1, and a negative value marks a row without a time. Row k sits
    // k + 1 lines down, leaving a gap under the heading.
    for (int k = 1; k <= 5; ++k) {
      const tscore& row = here.Times[size_t(k)];
      if (row.Value < 0) continue;
      const int32_t y = y0 + (k + 1) * ls;
      DrawOutlinedText(ScaleX(150), y, row.Name, 255, timesColour, FontBase, false, 1.0f, 0x000000);
      DrawOutlinedText(ScaleX(450), y, FormatTime(Low32(row.Value)), 255, timesColour, FontBase,
                       false, 1.0f, 0x000000);
    }

    EndMenuFrame();

    // Down, Page Down, Up, Page Up, select, Esc: all tested in the same frame, in this order.
    if (EdgeDown(MenuDirDown(tmenudir::Down), downHeld)) {
      CurrentLevel = (CurrentLevel + 1) % count;
      PlayClick();
    }
    if (EdgeDown(Input->IsKeyDown(MenuKeyPageDown), pageDownHeld)) {
      // Moving down wraps by remainder: with 85 levels, 80 + 10 lands on 5.
      CurrentLevel = (CurrentLevel + 10) % count;
      PlayClick();
    }
    if (EdgeDown(MenuDirDown(tmenudir::Up), upHeld)) {
      CurrentLevel = CurrentLevel - 1;
      if (CurrentLevel < 0) CurrentLevel = last;
      PlayClick();
    }
    if (EdgeDown(Input->IsKeyDown(MenuKeyPageUp), pageUpHeld)) {
      CurrentLevel = CurrentLevel - 10;
      // Moving up does not mirror that: from 3, Page Up gives -7 and goes to the last level,
      // however far it overshot.
      if (CurrentLevel < 0) CurrentLevel = last;
      PlayClick();
    }
    // Tested after the moves, so it applies to the level the cursor has just reached; on one that
    // is not open the key does nothing.
    if (MenuSelectDown() && LevelList[size_t(CurrentLevel)].State == kOpen) chosen = true;
    // If select and back arrive in the same frame, chosen is already set and the level is played.
    if (MenuBackDown() || chosen) break;
  }

  PlayClick();
  // Waits for both keys so that the press that ended this screen is not taken up by the next one.
  WaitSelectRelease();
  WaitBackRelease();
  return chosen;
}
