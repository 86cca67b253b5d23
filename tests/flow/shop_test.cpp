#include "flow/shop.h"

#include "flow/highscores.h"
#include "shopfixture.h"

namespace shoptest {
namespace {

class ShopTest : public ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    Open(1600, 1200);
    ResetHighScores();
    MoneyTable[11] = tscore{};
    CurrentPlayer = 2;
    Players[2].Name = "ANNA";
    NewPlayer(2);
    Frame = 0;  // making the player read the clock
  }
  tplayer& P() { return Players[2]; }
};

TEST_F(ShopTest, RowsReadAsTheShopsItems) {
  P().Money = 0;
  Script[1] = {{UsbEsc}};
  std::vector<std::string> rows;
  OnFrame = [&](int frame) {
    if (frame != 1) return;
    ReadFrame();
    // With no money every item row is unavailable (size 1.0, grey); "Continue -->" is selected.
    for (int j = 0; j < 6; ++j)
      rows.push_back(TextAt(ScaleX(900), MenuRowY(j, MenuRowStep()), ColourUnavailable));
    rows.push_back(
        TextAt(ScaleX(900) + MenuSway(0, 6), MenuRowY(7, MenuRowStep()), ColourSelected));
  };
  EXPECT_FALSE(Form.BuyEquipment());
  ASSERT_EQ(rows.size(), 7u);
  for (int j = 0; j < 7; ++j) EXPECT_EQ(rows[size_t(j)], Packed(ShopItems[size_t(j)])) << j;
}

TEST_F(ShopTest, BuyingAGunAndItsRoundsSpendsTheMoneyDownToNothing) {
  P().Money = 1012;
  Script[1] = {{UsbDown}};   // the pistol
  Script[2] = {{UsbSpace}};  // bought: 12 left
  Script[3] = {{UsbDown}};   // its rounds, now available
  Script[4] = {{UsbEnter}};  // 8 left
  Script[5] = {{UsbSpace}};  // 4 left
  Script[6] = {{UsbSpace}};  // 0 left
  Script[7] = {{UsbSpace}};  // not enough: nothing
  Script[8] = {{UsbEsc}};
  Rgb icon{};
  OnFrame = [&](int frame) {
    if (frame != 8) return;
    ReadFrame();
    icon = At(ScaleX(510) + 40, ScaleY(200) + 30);
  };
  EXPECT_FALSE(Form.BuyEquipment());
  EXPECT_EQ(P().Money, 0);
  EXPECT_TRUE(P().Own[1]);
  EXPECT_FALSE(P().Own[2]);
  EXPECT_EQ(P().AmmoAll[1], 24);
  EXPECT_EQ(PointsPlays, 4);
  // Two moves and the leaving; a purchase plays no click.
  EXPECT_EQ(ClickPlays, 3);
  // Every purchase offered the money left to the money top-10: the player's one row holds the
  // last amount that entered (0 does not enter).
  EXPECT_EQ(FindPlayerEntry(MoneyTable), 1);
  EXPECT_EQ(MoneyTable[1].Value, 4);
  EXPECT_EQ(MoneyTable[2].Name, "unknown");
  // The picture of the rounds row under the cursor.
  EXPECT_TRUE(Near(icon, FromRgb(IconColours[1]))) << icon;
}

TEST_F(ShopTest, TooLittleMoneyBuysNothingAndOneHeldPressBuysOnce) {
  P().Money = 2999;
  // Moves on every other frame: a key held over two frames is one press.
  Script[1] = {{UsbUp}};     // the rifle's rounds: no rifle owned
  Script[2] = {{UsbSpace}};  // nothing
  Script[3] = {{UsbUp}};     // the rifle: 3500
  Script[4] = {{UsbSpace}};  // nothing
  Script[5] = {{UsbUp}};
  Script[7] = {{UsbUp}};  // the submachine gun: 3000
  Script[8] = {{UsbSpace}};
  Script[9] = {{UsbUp}};  // the pistol's rounds: no pistol
  Script[10] = {{UsbSpace}};
  Script[11] = {{UsbUp}};         // the pistol
  Script[12] = {{UsbSpace}, 30};  // bought once, held through thirty reads
  Script[13] = {{UsbDown}};       // its rounds
  Script[14] = {{UsbSpace, UsbEnter}, 5};
  std::string help0, help1, help2;
  Script[15] = {{UsbUp}};  // back on the pistol, owned now
  Script[16] = {{UsbEsc}};
  OnFrame = [&](int frame) {
    if (frame != 16) return;
    ReadFrame();
    help0 = TextAt(ScaleX(50), ScaleY600(530), ColourHelp);
    help1 = TextAt(ScaleX(50), ScaleY600(530) + LineSpacing, ColourHelp);
    help2 = TextAt(ScaleX(50), ScaleY600(530) + 2 * LineSpacing, ColourHelp);
  };
  EXPECT_FALSE(Form.BuyEquipment());
  EXPECT_TRUE(P().Own[1]);
  EXPECT_FALSE(P().Own[2]);
  EXPECT_FALSE(P().Own[3]);
  EXPECT_EQ(P().AmmoAll[1], 8);
  EXPECT_EQ(P().AmmoAll[3], 0);
  EXPECT_EQ(P().Money, 2999 - 1000 - 4);
  EXPECT_EQ(PointsPlays, 2);
  // An unavailable row under the cursor has two help rows.
  EXPECT_EQ(help0, Packed("UP and DOWN ARROW - Change Item"));
  EXPECT_EQ(help1, Packed("ESC - Return to Player Selection"));
  EXPECT_EQ(help2, "");
}

TEST_F(ShopTest, StatusPanelListsWhatThePlayerHasWithNoGaps) {
  struct Line {
    int32_t dx;  // from the panel's left
    std::string text;
  };
  struct Case {
    const char* what;
    bool own[4];
    int32_t current[4], reserve[4];
    std::vector<Line> equipment;  // the lines under "Equipment", one LineSpacing apart
  };
  const Case cases[] = {
      {"nothing", {}, {}, {}, {}},
      {"rounds of a gun not owned", {}, {0, 0, 0, 0}, {0, 0, 40, 0}, {{125, "40 SMG Rounds"}}},
      {"two guns, rounds of one in the gun and the reserve",
       {false, true, false, true},
       {0, 3, 0, 0},
       {0, 5, 0, 0},
       {{100, "Pistol"}, {125, "8 Pistol Rounds"}, {100, "Assault Rifle"}}},
      {"the rifle's rounds all in the gun",
       {false, false, true, true},
       {0, 0, 0, 30},
       {},
       {{100, "Submachine Gun"}, {100, "Assault Rifle"}, {125, "30 AR Rounds"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    P().Money = 1234;
    P().Score = 56;
    for (int g = 1; g <= 3; ++g) {
      P().Own[size_t(g)] = c.own[g];
      P().AmmoCurrent[size_t(g)] = c.current[g];
      P().AmmoAll[size_t(g)] = c.reserve[g];
    }
    Script[1] = {{UsbEsc}};
    std::vector<std::string> lines;
    OnFrame = [&](int frame) {
      if (frame != 1) return;
      ReadFrame();
      const int32_t x = ScaleX(100), y = ScaleY(215), ls = LineSpacing;
      lines.push_back(TextAt(x, y, ColourSelected));
      for (int row = 2; row <= 5; ++row)
        lines.push_back(TextAt(x + ScaleX(50), y + row * ls, ColourSelected));
      for (size_t k = 0; k <= c.equipment.size(); ++k) {
        // One line further than the case lists: it must be empty.
        const int32_t dx = k < c.equipment.size() ? c.equipment[k].dx : 100;
        lines.push_back(TextAt(x + ScaleX(dx), y + int32_t(6 + k) * ls, ColourSelected));
      }
    };
    EXPECT_FALSE(Form.BuyEquipment());
    std::vector<std::string> want = {"ANNA-STATUS", Packed("Money: 1234.00 e"), Packed("Score: 56"),
                                     Packed("Lives: 7"), "Equipment"};
    for (const Line& l : c.equipment) want.push_back(Packed(l.text));
    want.push_back("");
    EXPECT_EQ(lines, want);
  }
}

TEST_F(ShopTest, ContinueLeavesWithTrueAndAReserveTakesRoundsOnlyWhileTheyFit) {
  struct Case {
    int32_t reserve;
    bool sold;
  };
  const Case cases[] = {
      {2147483640, false},  // 50 more would not fit in 32 bits
      {2147483598, false},  // one too many
      {2147483597, true},   // exactly the largest reserve
  };
  for (const Case& c : cases) {
    Restart();
    P().Money = 100;
    P().Own[2] = true;
    P().AmmoAll[2] = c.reserve;
    Script[1] = {{UsbUp}};
    Script[3] = {{UsbUp}};
    Script[5] = {{UsbUp}};  // the SMG rounds
    Script[6] = {{UsbSpace}};
    Script[7] = {{UsbDown}};
    Script[9] = {{UsbDown}};
    Script[11] = {{UsbDown}};  // "Continue -->"
    Script[12] = {{UsbEnter}};
    // The help under the row tells whether it can be bought.
    std::string help1;
    OnFrame = [&](int frame) {
      if (frame != 6) return;
      ReadFrame();
      help1 = TextAt(ScaleX(50), ScaleY600(530) + LineSpacing, ColourHelp);
    };
    EXPECT_TRUE(Form.BuyEquipment()) << c.reserve;
    EXPECT_EQ(Frame, 12) << c.reserve;
    EXPECT_EQ(P().Money, c.sold ? 75 : 100) << c.reserve;
    EXPECT_EQ(P().AmmoAll[2], c.sold ? INT32_MAX : c.reserve);
    EXPECT_EQ(help1,
              Packed(c.sold ? "SPACE or ENTER - Buy Item" : "ESC - Return to Player Selection"))
        << c.reserve;
  }
}

}  // namespace
}  // namespace shoptest
