// The main menu on a real offscreen device with pushed keys: edge-triggered moves with their
// wrap, quitting by Esc from any row and by select on Quit, select on a list row doing nothing,
// and the High Scores lists with the current player's rows in white.
#include "flow/mainmenu.h"

#include <gtest/gtest.h>

#include "flow/highscores.h"
#include "screenfixture.h"
#include "world/players.h"

namespace {

using namespace screentest;
using drawingtest::Rgb;

class MainMenu : public ScreenTest {};

TEST_F(MainMenu, UpOnPlaySelectsQuitAndSelectThereQuits) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<Keys> script;
  Tap(script, {UsbUp});
  Tap(script, {UsbEnter});
  Play(script);
  RunMainMenu();
  EXPECT_EQ(MenuOption, 4);
  EXPECT_LE(Step, script.size());  // left by the Enter, not by the Esc taps after the script
}

TEST_F(MainMenu, HoldingMovesOnceSelectOnAListDoesNothingEscQuits) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<Keys> script;
  Add(script, Hold({UsbDown}, 12));  // held: one row
  Add(script, Hold({}, 3));
  Tap(script, {UsbDown});   // Credits
  Tap(script, {UsbEnter});  // nothing
  Tap(script, {UsbDown});   // Setup
  Tap(script, {UsbUp});     // Credits again
  Add(script, Hold({UsbEsc}, 3));
  Play(script);
  RunMainMenu();
  EXPECT_EQ(MenuOption, 2);
  EXPECT_LE(Step, script.size());
}

TEST_F(MainMenu, HighScoresShowThePlayersOwnRowsInWhite) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ResetHighScores();
  CurrentPlayer = 1;
  Players[1].Id = "20260101000000000";
  ScoreTable[1] = {"ME", Players[1].Id, 900};
  ScoreTable[2] = {"OTHER", "x", 800};
  MoneyTable[1] = {"OTHER", "x", 50};
  MenuOption = 1;
  DrawMainMenu(0);
  ASSERT_NO_FATAL_FAILURE(ReadFront());
  // 800 x 600: ScaleY(200) = 100, LineSpacing 15; score row r at 100 + (r + 1) x 15, money row
  // r at 300 + (r + 1) x 15, names from x 75.
  const Rgb white{255, 255, 255}, orange{0xF0, 0x70, 0x00};
  EXPECT_TRUE(Shows(76, 131, 200, 143, white));
  EXPECT_FALSE(Shows(76, 146, 200, 158, white));
  EXPECT_TRUE(Shows(76, 146, 200, 158, orange));
  EXPECT_FALSE(Shows(76, 331, 200, 343, white));
  EXPECT_TRUE(Shows(76, 331, 200, 343, orange));
  MenuOption = 0;
}

// Every credit line ends left of the menu panel at ScaleX(885), in every display width (the
// fixed 3 pixels between glyphs weigh most at 640); the headings stand as the menu gives them
// and the lines under them are indented by four or five blanks.
TEST_F(MainMenu, CreditLinesFitLeftOfThePanelInEveryWidth) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::array<std::string, 7> headings = {
      "Programming, Gfx, Sound Effects", "", "Music", "", "Levels", "", "Audiere Sound System"};
  const std::array<size_t, 7> at = {0, 2, 3, 5, 6, 9, 10};
  for (size_t i = 0; i < headings.size(); ++i) EXPECT_EQ(CreditsLines[at[i]], headings[i]);
  for (size_t k : {1u, 4u, 7u, 8u, 11u}) {
    const std::string& line = CreditsLines[k];
    const size_t blanks = line.find_first_not_of(' ');
    EXPECT_TRUE(blanks == 4 || blanks == 5) << "line " << k + 1 << ": \"" << line << "\"";
  }
  for (int w : {640, 800, 1024, 1280, 1600}) {
    ScreenWidth = w;
    LayoutScaleX = static_cast<float>(w / 1600.0);
    for (const std::string& line : CreditsLines)
      // The outline reaches one pixel further right than the text.
      EXPECT_LE(ScaleX(150) + TextWidth(line, FontBase, 1.0f) + 1, ScaleX(885))
          << "at width " << w << ": \"" << line << "\"";
  }
}

}  // namespace
