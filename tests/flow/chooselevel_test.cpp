/*
 * Runs the choose-level screen on scripted keys and checks its return value, the final cursor and
 * the drawn frame. A test sets the global player, progress and CurrentLevel, calls Restart, fills
 * Script with the keys held at each frame number, then calls Form.ChooseLevel, which runs until a
 * key ends it. Esc makes it return false and a chosen level true. What is drawn has to be read
 * inside OnFrame, while the screen is still running, and is compared once the call returns.
 */
#include "flow/chooselevel.h"

#include <climits>

#include "flow/levels.h"
#include "shopfixture.h"

namespace shoptest {
namespace {

class ChooseLevelTest : public ShopScreenTest {
 protected:
  // The base set-up and Open come first, then the shared globals are filled. Tests change only
  // what they need, so the defaults here are a fresh player who has passed nothing.
  void SetUp() override {
    ShopScreenTest::SetUp();
    Open(1600, 1200);
    // 80 built-in levels and 10 user levels.
    LevelList.clear();
    for (int i = 0; i < 90; ++i) {
      tlvl l;
      // Titles count from 1 and ids from 0, so index 10 is "Level 11" with "id10".
      l.Title = "Level " + std::to_string(i + 1);
      l.Id = "id" + std::to_string(i);
      for (int r = 1; r <= 6; ++r) l.Times[size_t(r)] = tscore{"NORESULT", "", -1};
      LevelList.push_back(l);
    }
    CurrentPlayer = 1;
    Players[1].Name = "ANNA";
    NewPlayer(1);
    CurrentLevel = 0;
    Frame = 0;  // making the player read the clock
  }
  void TearDown() override {
    LevelList.clear();
    ShopScreenTest::TearDown();
  }
  // The State of each level as ChooseLevel left it: 0 open, 1 passed, 2 locked.
  std::vector<int> States() {
    std::vector<int> s;
    for (const tlvl& l : LevelList) s.push_back(l.State);
    return s;
  }
};

TEST_F(ChooseLevelTest, AreasOpenByTheHighestLevelPassed) {
  struct Case {
    int32_t highest;
    int openBuiltIn;  // built-in levels 0..openBuiltIn - 1 open, the rest locked
  };
  // The built-in levels open ten at a time, when the last level of an area is passed. Highest 8
  // gives (8 + 1) / 10 = 0 further areas, so 10 levels; highest 9 gives one more, so 20. The
  // result stays within 10 to 80, and adding 1 to INT32_MAX would overflow.
  const Case cases[] = {{0, 10},  {8, 10},   {9, 20},         {19, 30}, {68, 70},
                        {69, 80}, {100, 80}, {INT32_MAX, 80}, {-5, 10}};
  for (const Case& c : cases) {
    HighestLevelPassed = c.highest;
    Players[1].Levels = {"id3", "id85"};
    CurrentLevel = 7;
    Restart();
    Script[1] = {{UsbEsc}};
    EXPECT_FALSE(Form.ChooseLevel());
    EXPECT_EQ(CurrentLevel, 7);
    const std::vector<int> s = States();
    for (int i = 0; i < 90; ++i) {
      // User levels, from index 80, are open whatever the progress.
      int want = i >= 80 || i < c.openBuiltIn ? 0 : 2;
      if (i == 3 || i == 85) want = 1;
      EXPECT_EQ(s[size_t(i)], want) << "highest " << c.highest << " level " << i;
    }
  }
}

TEST_F(ChooseLevelTest, CursorMovesWrapAsTheScreenSays) {
  struct Case {
    int32_t start;
    int key;
    int32_t end;
  };
  // Page Up past the top stops at the last level (3 gives 89, not 83), while Page Down past the
  // end wraps by the count: 85 + 10 - 90 = 5.
  const Case cases[] = {{0, UsbUp, 89},       {89, UsbDown, 0},   {3, UsbPageUp, 89},
                        {85, UsbPageDown, 5}, {12, UsbPageUp, 2}, {40, UsbPageDown, 50},
                        {5, UsbDown, 6}};
  for (const Case& c : cases) {
    CurrentLevel = c.start;
    Restart();
    Script[1] = {{c.key}};
    Script[2] = {{UsbEsc}};
    EXPECT_FALSE(Form.ChooseLevel());
    EXPECT_EQ(CurrentLevel, c.end) << c.start << " key " << c.key;
  }
  // Holding Down moves one row.
  CurrentLevel = 20;
  Restart();
  for (int f = 1; f <= 5; ++f) Script[f] = {{UsbDown}};
  Script[6] = {{UsbEsc}};
  EXPECT_FALSE(Form.ChooseLevel());
  EXPECT_EQ(CurrentLevel, 21);
  // Two clicks a run, one for the move and one for Esc; the held key adds a single move click, not
  // five.
  EXPECT_EQ(ClickPlays, 7 * 2 + 2);
}

TEST_F(ChooseLevelTest, ALockedOrPassedLevelIsRefusedAnOpenOneIsPlayed) {
  HighestLevelPassed = 0;
  Players[1].Levels = {"id8"};
  // 83250 milliseconds, drawn as 01:23.250.
  LevelList[10].Times[1] = tscore{"BOB", "", 83250};
  LevelList[9].Times[2] = tscore{"CAROL", "", 61000};
  CurrentLevel = 8;
  Script[1] = {{UsbSpace}};  // passed: nothing
  Script[2] = {{UsbDown}};
  // Frame 3 has no keys, so Down is released and this counts as a second press.
  Script[4] = {{UsbDown}};   // index 10: locked
  Script[5] = {{UsbEnter}};  // nothing
  Script[7] = {{UsbEsc}};
  std::string area, help1, help2, heading, name;
  Rgb row{};
  std::string title;
  OnFrame = [&](int frame) {
    if (frame != 7) return;
    ReadFrame();
    // The locked level under the cursor: grey title, no area title, only the Esc help row,
    // its times in grey.
    const int32_t y0 = ScaleY(215), d = MenuRowStep();
    // The window starts five rows above the cursor, at index 5, and its first row lies one step
    // below y0. The selected row also sways sideways, so its x needs MenuSway.
    const int32_t x = ScaleX(900) + MenuSway(0, 10), y = y0 + (10 - 5 + 1) * d;
    row = At(x + 4, y + 4);
    title = TextAt(x, y, 0x979797);
    area = TextAt(ScaleX(885), y0, 0xAAAA00);
    help1 = TextAt(50, ScaleY600(530) + LineSpacing, ColourHelp);
    help2 = TextAt(50, ScaleY600(530) + 2 * LineSpacing, ColourHelp);
    heading = TextAt(ScaleX(100), y0, 0x979797);
    name = TextAt(ScaleX(150), y0 + 2 * LineSpacing, 0x979797) +
           TextAt(ScaleX(450), y0 + 2 * LineSpacing, 0x979797);
  };
  // False shows that neither Space on the passed level nor Enter on the locked one chose anything.
  EXPECT_FALSE(Form.ChooseLevel());
  EXPECT_EQ(CurrentLevel, 10);
  // Grey (the glyph picture codes the letter in red and green; blue is the colour's own).
  EXPECT_NEAR(row.b, 0x97, 6);
  EXPECT_EQ(title, "Level11");
  EXPECT_EQ(area, "");
  EXPECT_EQ(help1, Packed("ESC - Return to Shop"));
  EXPECT_EQ(help2, "");
  EXPECT_EQ(heading, Packed("FASTEST TIMES"));
  EXPECT_EQ(name, "BOB01:23.250");

  // Back one row: an open level of area 1, chosen with Space.
  Restart();
  // The cursor is still on 10 from the run before, so Up lands on 9, the last open level.
  Script[1] = {{UsbUp}};
  Script[2] = {{UsbSpace}};
  std::string openArea, playHelp;
  OnFrame = [&](int frame) {
    if (frame != 2) return;
    ReadFrame();
    openArea = TextAt(ScaleX(885), ScaleY(215), 0xAAAA00);
    playHelp = TextAt(50, ScaleY600(530) + LineSpacing, ColourHelp);
  };
  EXPECT_TRUE(Form.ChooseLevel());
  EXPECT_EQ(CurrentLevel, 9);
  EXPECT_EQ(openArea, Packed("Area 1: Lost Valley"));
  EXPECT_EQ(playHelp, Packed("SPACE or ENTER - Play Level"));
}

}  // namespace
}  // namespace shoptest

namespace shoptest {
namespace {

TEST_F(ChooseLevelTest, TheAreaTitleNamesTheCursorsAreaOrTheUserLevels) {
  struct Case {
    int32_t cursor, highest;
    std::string area;  // empty: none drawn
  };
  // Built-in areas hold ten levels, so index 25 is in area 25 / 10 + 1 = 3. Highest 29 opens
  // levels up to index 39.
  const Case cases[] = {
      {85, 0, "User Levels"},                       // open
      {86, 0, "User Levels"},                       // passed
      {89, 0, "User Levels"},                       // the last one
      {25, 29, "Area 3: Quatzalcoatl's Treasury"},  // built-in, open
      {79, 69, "Area 8: Heritage of the Kings"},
      {79, 0, ""},  // locked
  };
  for (const Case& c : cases) {
    HighestLevelPassed = c.highest;
    Players[1].Levels = {"id86"};
    CurrentLevel = c.cursor;
    Restart();
    Script[1] = {{UsbEsc}};
    std::string area;
    OnFrame = [&](int frame) {
      if (frame != 1) return;
      ReadFrame();
      area = TextAt(ScaleX(885), ScaleY(215), 0xAAAA00);
    };
    EXPECT_FALSE(Form.ChooseLevel());
    EXPECT_EQ(area, Packed(c.area)) << "cursor " << c.cursor;
  }
}

TEST_F(ChooseLevelTest, TheWindowShowsElevenRowsAroundTheCursor) {
  struct Case {
    int32_t cursor, first;
  };
  // The first row is the cursor less 5, kept within 0 and 90 - 11 = 79: cursor 86 would give 81
  // and is held at 79.
  const Case cases[] = {{2, 0}, {89, 79}, {40, 35}, {86, 79}};
  HighestLevelPassed = 0;
  for (const Case& c : cases) {
    CurrentLevel = c.cursor;
    Restart();
    Script[1] = {{UsbEsc}};
    std::vector<std::string> rows;
    OnFrame = [&](int frame) {
      if (frame != 1) return;
      ReadFrame();
      const int32_t y0 = ScaleY(215), d = MenuRowStep();
      for (int32_t i = c.first; i <= c.first + 10; ++i) {
        const bool open = i < 10 || i >= 80, selected = i == c.cursor;
        const uint32_t colour = open ? (selected ? ColourSelected : ColourUnselected)
                                     : (selected ? ColourSelectedUnavailable : ColourUnavailable);
        rows.push_back(TextAt(ScaleX(900) + (selected ? MenuSway(0, i) : 0),
                              y0 + (i - c.first + 1) * d, colour));
      }
    };
    EXPECT_FALSE(Form.ChooseLevel());
    // Stops here if frame 1 was not read, as the loop below indexes eleven rows.
    ASSERT_EQ(rows.size(), 11u);
    for (int32_t i = c.first; i <= c.first + 10; ++i)
      EXPECT_EQ(rows[size_t(i - c.first)], "Level" + std::to_string(i + 1))
          << "cursor " << c.cursor;
  }
}

}  // namespace
}  // namespace shoptest
