/*
 * Draws the results page frame by frame until a key or pad button ends it. Each pass advances a
 * count-up step, paints the page from the form's and the current player's values, presents it
 * through EndMenuFrame and only then tests the input, which that call has just refreshed. The game
 * state is only read here. Waits for key release before and after the loop keep one press from
 * serving two screens.
 */
#include "flow/results.h"

#include <algorithm>

#include "engine/settings.h"
#include "engine/text.h"
#include "engine/wrapint.h"
#include "flow/levels.h"
#include "flow/playgame.h"
#include "flow/screen.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

namespace {

// A marks headings, counters and the player's own time; B marks the other times and the dots.
constexpr uint32_t kColourA = 0xF07000, kColourB = 0xB04000;
constexpr int32_t kSteps = 10;

// digits is a minimum width, not a cut: 7 with 2 digits gives "07", while 100 stays "100".
std::string Padded(int64_t v, size_t digits) {
  std::string s = std::to_string(v);
  if (s.size() < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

// A counted value on count-up step `step` of ten. The product is formed in 64 bits, so a large
// score or reward still reaches exactly its full value on the tenth frame.
int32_t Counted(int32_t v, int32_t step) { return int32_t(int64_t(v) * step / kSteps); }

// The wording follows the final n, not the counted value, so 0 and 1 show their finished line from
// the first frame. For n = 5, steps 1 to 4 read 0, 1, 1, 2.
std::string CounterLine(int32_t n, int32_t step, const char* one, const char* many,
                        const char* none) {
  if (n == 0) return none;
  if (n == 1) return one;
  return std::to_string(Counted(n, step)) + many;
}

void Outlined(int32_t x, int32_t y, const std::string& text, uint32_t colour, float size) {
  DrawOutlinedText(x, y, text, 255, colour, FontBase, false, size, 0x000000);
}

}  // namespace

std::string FormatTime(int32_t t) {
  // 83456 ms gives s = 83, so the parts are 1, 23 and 456: "01:23.456".
  const int32_t s = t / 1000;
  return Padded(s / 60, 2) + ":" + Padded(s % 60, 2) + "." + Padded(t % 1000, 3);
}

bool TForm1::ShowLevelResults() {
  tplayer& p = Players[CurrentPlayer];
  const int32_t gain = WrapSub(p.Score, ScoreAtStart);
  // The largest value decides how many count-up steps sound: 3 gives three, 0 none, 10 or more all
  // ten.
  const int32_t largest = std::max({gain, KillCount, PotionCount, TreasureCount, ShotCount});

  // A key still held from play would otherwise close the screen on its first pass.
  Input->WaitKeyRelease(MenuKeySpace);
  Input->WaitKeyRelease(MenuKeyEnter);
  int32_t step = 0;
  bool result = false;

  for (;;) {
    // step stays at ten once reached, where Counted returns the full values, so later frames
    // repeat the finished page.
    if (step < kSteps) {
      ++step;
      if (largest >= step) Audio->PlayEffect(SndPoints, EffectVolume / 100.0f);
    }
    BeginMenuFrame();
    const int32_t ms = MenuMilliseconds();
    DrawMenuBackground(-1, 0, 0.0f);

    const int32_t y0 = ScaleY(215);
    const int32_t ls = LineSpacing;
    const int32_t sway = MenuSway(ms, 0);
    const tlvl& level = LevelList[size_t(CurrentLevel)];

    Outlined(ScaleX(900), y0, "FASTEST TIMES", kColourA, 1.5f);
    for (int i = 1; i <= 5; ++i) {
      const tscore& row = level.Times[size_t(i)];
      // A negative value marks a place without a time; its line stays blank because y depends on i
      // alone.
      if (row.Value < 0) continue;
      const uint32_t colour = i == TimeRank ? kColourA : kColourB;
      Outlined(ScaleX(950), y0 + (i + 1) * ls, row.Name, colour, 1.0f);
      Outlined(ScaleX(1250), y0 + (i + 1) * ls, FormatTime(Low32(row.Value)), colour, 1.0f);
    }
    if (TimeRank > 5 && LevelOutcome == 2) {
      Outlined(ScaleX(850), y0 + 7 * ls, "...", kColourB, 1.0f);
      Outlined(ScaleX(850), y0 + 8 * ls, p.Name, kColourA, 1.0f);
      Outlined(ScaleX(1300), y0 + 8 * ls, FormatTime(Low32(LevelTime)), kColourA, 1.0f);
    }
    if (LevelOutcome == 0 || LevelOutcome == 2) {
      Outlined(ScaleX(150) + sway, y0 + 9 * ls, "Enter Shop -->", kColourA, 1.5f);
      DrawText(50, ScaleY600(530), "SPACE or ENTER - Enter Shop", 255, kColourA, FontBase, false,
               1.0f);
      DrawText(50, ScaleY600(530) + ls, "ESC - Return to Main Menu", 255, kColourA, FontBase, false,
               1.0f);
    }
    if (LevelOutcome == 1) {
      Outlined(250 + sway, MenuTop + 420, "Main Menu", kColourA, 1.0f);
      DrawText(50, ScaleY600(530), "SPACE, ENTER or ESC - Return to Main Menu", 255, kColourA,
               FontBase, false, 1.0f);
    }
    DrawTitle(LevelOutcome == 2   ? "level completed"
              : LevelOutcome == 1 ? "game over"
                                  : "retreated");
    if (LevelOutcome == 2) {
      Outlined(ScaleX(100), y0, "REWARD", kColourA, 1.5f);
      // Only the first number counts up; the bracket shows the whole money from the start. With a
      // LevelBonus of 200, step 3 reads 150 of 500.
      Outlined(ScaleX(280), y0,
               std::to_string(Counted(WrapAdd(300, LevelBonus), step)) + ".00 e (" +
                   std::to_string(p.Money) + ".00 e)",
               kColourA, 1.5f);
    }
    Outlined(ScaleX(100), y0 + 2 * ls, "SCORE", kColourA, 1.5f);
    Outlined(ScaleX(280), y0 + 2 * ls,
             std::to_string(Counted(gain, step)) + " (" + std::to_string(p.Score) + ")", kColourA,
             1.5f);
    Outlined(
        ScaleX(150), y0 + 4 * ls,
        CounterLine(KillCount, step, "1 Monster Killed", " Monsters Killed", "No Monsters Killed"),
        kColourA, 1.0f);
    Outlined(ScaleX(150), y0 + 5 * ls,
             CounterLine(PotionCount, step, "1 Potion Found", " Potions Found", "No Potions Found"),
             kColourA, 1.0f);
    Outlined(ScaleX(150), y0 + 6 * ls,
             CounterLine(TreasureCount, step, "1 Treasure Found", " Treasures Found",
                         "No Treasures Found"),
             kColourA, 1.0f);
    Outlined(ScaleX(150), y0 + 7 * ls,
             CounterLine(ShotCount, step, "1 Round Fired", " Rounds Fired", "No Rounds Fired"),
             kColourA, 1.0f);

    EndMenuFrame();

    // Tested before select, so Esc wins when both are down.
    if (MenuBackDown()) {
      PlayClick();
      result = false;
      break;
    }
    if (MenuSelectDown()) {
      result = true;
      PlayClick();
      break;
    }
  }

  Input->WaitPadRelease(PadAnyButton);
  Input->WaitKeyRelease(MenuKeyEsc);
  Input->WaitKeyRelease(MenuKeySpace);
  Input->WaitKeyRelease(MenuKeyEnter);
  return result;
}
