// The choose-player screen driven by pushed keys: typing a new name makes a player on the slot,
// undoing leaves it alone, the cursor wraps and moves once per press; and what a frame shows.
#include "flow/chooseplayer.h"

#include <gtest/gtest.h>

#include "screenfixture.h"
#include "world/players.h"

namespace {

using namespace screentest;
using drawingtest::Rgb;

class ChoosePlayerScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    savedPlayers = Players;
    savedCurrent = CurrentPlayer;
    ResetPlayers();
    CurrentPlayer = 1;
  }
  void TearDown() override {
    Players = savedPlayers;
    CurrentPlayer = savedCurrent;
    ScreenTest::TearDown();
  }
  std::array<tplayer, MaxPlayers + 1> savedPlayers;
  int32_t savedCurrent = 1;
};

TEST_F(ChoosePlayerScreen, TypingANameMakesAPlayerThatSelectThenChooses) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CurrentPlayer = 3;
  std::vector<Keys> s;
  Tap(s, {UsbSpace});  // a slot not in use cannot be chosen
  Tap(s, {UsbDelete});
  Tap(s, {UsbLShift, UsbB});
  Tap(s, {UsbUp});  // no move while typing
  Tap(s, {UsbO});
  Tap(s, {UsbEnter});
  Tap(s, {UsbSpace});
  Play(s);
  EXPECT_TRUE(Form.ChoosePlayer());
  EXPECT_LE(Step, s.size()) << "left before the script ran out";
  EXPECT_EQ(CurrentPlayer, 3);
  const tplayer& p = Players[3];
  EXPECT_EQ(p.Name, "Bo");
  EXPECT_EQ(p.Lives, 7);
  EXPECT_EQ(p.Money, 0);
  EXPECT_EQ(p.Id.size(), 17u);
  EXPECT_TRUE(p.Levels.empty());
  EXPECT_EQ(Players[2].Name, "PLAYER 2");
  EXPECT_EQ(Players[2].Lives, 0);
}

TEST_F(ChoosePlayerScreen, ANameStopsAtTenCharactersAndBackspaceDeletesOnePerPress) {
  constexpr int UsbBackspace = 42;
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<Keys> s;
  Tap(s, {UsbDelete});
  Tap(s, {UsbBackspace});                                               // nothing to delete yet
  for (int letter = 0; letter < 12; ++letter) Tap(s, {UsbA + letter});  // a to l
  const size_t full = s.size();
  Add(s, Hold({UsbBackspace}, 12));  // held: one character
  Add(s, Hold({}, 3));
  Tap(s, {UsbBackspace});
  Tap(s, {UsbA + 12});  // m
  Tap(s, {UsbEnter});
  Tap(s, {UsbEsc});
  std::string atFull;
  OnStep = [&](size_t step) {
    if (step == full) atFull = Players[1].Name;
  };
  Play(s);
  EXPECT_FALSE(Form.ChoosePlayer());
  EXPECT_LE(Step, s.size()) << "left before the script ran out";
  EXPECT_EQ(atFull, "abcdefghij");
  EXPECT_EQ(Players[1].Name, "abcdefghm");
  EXPECT_EQ(Players[1].Lives, 7);
  OnStep = nullptr;
}

TEST_F(ChoosePlayerScreen, UndoKeepsThePlayerAndTheCursorWrapsOncePerPress) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Players[1].Name = "ANNA";
  NewPlayer(1);
  Players[1].Money = 500;
  const tplayer before = Players[1];
  std::vector<Keys> s;
  Tap(s, {UsbDelete});
  Tap(s, {UsbA});
  Tap(s, {UsbEsc, UsbDown});  // undo; the arrow held with it moves nothing while typing
  Add(s, Hold({UsbUp}, 6));   // from slot 1 to 10, once
  Add(s, Hold({}, 2));
  Tap(s, {UsbEsc});  // leave
  Play(s);
  EXPECT_FALSE(Form.ChoosePlayer());
  EXPECT_LE(Step, s.size());
  EXPECT_EQ(CurrentPlayer, 10);
  EXPECT_EQ(Players[1].Name, "ANNA");
  EXPECT_EQ(Players[1].Id, before.Id);
  EXPECT_EQ(Players[1].Money, 500);
  EXPECT_EQ(Players[1].Lives, 7);
  EXPECT_EQ(Players[2].Name, "PLAYER 2");
}

TEST_F(ChoosePlayerScreen, AFrameShowsThePictureThePanelTheRowsAndTheStatus) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Players[2].Name = "ANNA";
  NewPlayer(2);
  CurrentPlayer = 2;
  std::vector<Keys> s;
  Tap(s, {UsbEsc});
  Play(s);
  EXPECT_FALSE(Form.ChoosePlayer());
  ASSERT_NO_FATAL_FAILURE(ReadFront());
  const int x0 = ScaleX(900) - 8, x1 = ScaleX(1400);
  auto rowBand = [&](int i) { return std::pair{MenuRowY(i) + 2, MenuRowY(i) + 8}; };
  // Slot 2 is selected and in use, slot 1 not in use, slot 3 neither.
  const auto [s2a, s2b] = rowBand(1);
  EXPECT_TRUE(Shows(x0, s2a, x1, s2b, Rgb{0xF0, 0x70, 0x00}));
  const auto [s1a, s1b] = rowBand(0);
  EXPECT_TRUE(Shows(x0, s1a, x1, s1b, Rgb{0x66, 0x66, 0x66}));
  EXPECT_FALSE(Shows(x0, s1a, x1, s1b, Rgb{0xF0, 0x70, 0x00}));
  // The status panel in the selected colour at the left; the picture there.
  EXPECT_TRUE(
      Shows(ScaleX(100), ScaleY(215) + 2, ScaleX(600), ScaleY(215) + 8, Rgb{0xF0, 0x70, 0x00}));
  EXPECT_TRUE(drawingtest::Near(At(20, 300), Rgb{0x20, 0x40, 0xC0}));
  // The translucent panel reaches the right edge, lighter than the picture.
  const Rgb panel = At(Width - 2, MenuRowY(9) + 10);
  EXPECT_GT(panel.r, 0x20 + 40);
  EXPECT_LT(panel.b, 0xFF);
  // The help rows: the four of a slot in use.
  EXPECT_TRUE(Shows(ScaleX(50), ScaleY600(530) + 3 * LineSpacing + 2, ScaleX(400),
                    ScaleY600(530) + 3 * LineSpacing + 6, Rgb{0xF0, 0x70, 0x00}));
}

TEST(PlayerStatus, HeadingIsTheNameInCapitals) {
  EXPECT_EQ(StatusHeading("Bo z9"), "BO Z9 - STATUS");
  EXPECT_EQ(StatusHeading(""), " - STATUS");
}

}  // namespace
