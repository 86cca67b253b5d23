// The scene on a real device, read back: what the camera shows of the level and the player,
// the blob shadow with and without a stencil buffer, the fades, and the HUD line.
#include <gtest/gtest.h>

#include "scenefixture.h"
#include "world/worldtick.h"

namespace {

using namespace scenetest;

bool Greenish(Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }
bool Reddish(Rgb c) { return c.r > c.g + 30 && c.r > c.b + 30; }
bool Bluish(Rgb c) { return c.b > c.r + 30 && c.b > c.g + 30; }
bool Black(Rgb c) { return c.r <= 4 && c.g <= 4 && c.b <= 4; }

TEST_F(SceneTest, FloorWallAndPlayerWhereTheCameraPutsThem) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  FloorWorld(10, 10);
  World[12][13].Model = ModelWall;
  World[12][13].Solid = true;
  World[8][12].Visible = 0;  // not seen: drawn as the empty model (nothing here)
  Draw();
  EXPECT_PRED1(Greenish, AtWorld(8, 0, 8));
  EXPECT_PRED1(Reddish, AtWorld(12, 1, 13));        // the wall's top
  EXPECT_PRED1(Bluish, AtWorld(10, 1.5f, 10));      // the player's head
  EXPECT_PRED1(Black, AtWorld(8, 0, 12));           // the unseen cell
  EXPECT_PRED1(Greenish, AtWorld(9.4f, 0, 10.3f));  // beside the player, outside his shadow
  // Beyond the grid's edge the clear colour shows.
  FloorWorld(1, 10);
  Draw();
  EXPECT_PRED1(Greenish, AtWorld(0, 0, 10));
  EXPECT_PRED1(Black, AtWorld(-2, 0, 10));
}

// A cell whose model and variant name no model draws nothing and harms nothing.
TEST_F(SceneTest, ModelsOutsideTheListDrawNothing) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  FloorWorld(10, 10);
  World[8][8].Variant = 100000;
  World[9][12].Model = 2147483647;
  World[11][12].Item = 12;
  ModelDeco = 2147483640;  // a decoration family beyond the list
  Draw();
  EXPECT_PRED1(Black, AtWorld(8, 0, 8));
  EXPECT_PRED1(Black, AtWorld(9, 0, 12));
  EXPECT_PRED1(Greenish, AtWorld(11, 0, 12));
}

// Invincibility tints the player red, blessing blue; the start marker sinks for four drawn
// frames, then flies up.
TEST_F(SceneTest, TintsAndStartMarker) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  FloorWorld(10, 10);
  Draw();
  const Rgb plain = AtWorld(10, 1.5f, 10);
  InvincibleTimer = 5;
  Draw();
  const Rgb red = AtWorld(10, 1.5f, 10);
  InvincibleTimer = 0;
  BlessTimer = 5;
  Draw();
  const Rgb blessed = AtWorld(10, 1.5f, 10);
  EXPECT_GT(red.r, plain.r + 30) << red << plain;
  EXPECT_LT(red.b, plain.b - 30) << red << plain;
  EXPECT_NEAR(blessed.b, plain.b, 40) << blessed << plain;
  EXPECT_LT(blessed.r, 40) << blessed;
  BlessTimer = 0;

  StartMarkY = 80;
  StartMarkSpeed = 4;
  std::vector<float> ys;
  for (int i = 0; i < 6; i++) {
    Draw();
    ys.push_back(StartMarkY);
  }
  EXPECT_EQ(ys, (std::vector<float>{84, 87, 89, 90, 90, 89}));
}

TEST_F(SceneTest, ZoomAndGoalLiftTheCamera) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  FloorWorld(10, 10);
  World[11][12].Model = ModelWall;
  for (int32_t zoom : {0, 100}) {
    Zoom = zoom;
    Draw();
    EXPECT_PRED1(Reddish, AtWorld(11, 1, 12)) << zoom;
  }
  Zoom = 0;
  FinishFade = 1;  // the goal was just reached: the camera begins to rise and pull back
  Draw();
  EXPECT_PRED1(Reddish, AtWorld(11, 1, 12));
}

// The camera against rows worked out by hand, not through the fixture's projection. The eye is
// 3k behind and 9k above the player, k = 1 + Zoom / 200, looking at his feet; the wall's top
// far edge (10, 1, 13.5) seen from the player at (10, 10) lies 8.5 / sqrt(10) up and
// (30k - 0.5) / sqrt(10) ahead in view space, so with cot(pi / 8) = 2.41421 on 240 rows it
// projects to row 120 x (1 - 20.5208 / (30k - 0.5)): 10.77 at zoom 0 (k = 1), 46.78 at zoom
// 100 (k = 1.5). The first red row down the middle column is the one whose centre lies below.
TEST_F(SceneTest, CameraShowsTheWallTopAtTheRowsWorkedOutByHand) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  FloorWorld(10, 10);
  World[10][13].Model = ModelWall;
  World[10][13].Solid = true;
  const struct {
    int32_t zoom;
    int row;
  } cases[] = {{0, 11}, {100, 47}};
  for (const auto& c : cases) {
    Zoom = c.zoom;
    Draw();
    int first = -1;
    for (int y = 0; y < Height && first < 0; y++)
      if (Reddish(At(Width / 2, y))) first = y;
    EXPECT_NEAR(first, c.row, 1) << "zoom " << c.zoom;
  }
}

// A door sinks 2.0 and a hidden wall rises from 2.0 below the floor, further than their block
// is high; in none of their 20 frames may the cell open onto the black under the level. The
// points sampled lie on the cell's ground, where the block or the floor must show.
TEST_F(SceneTest, SinkingDoorsAndRisingWallsNeverOpenAPit) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  FloorWorld(10, 10);
  tcell& door = World[10][12];
  door.Model = ModelWall;
  door.Solid = true;
  door.Kind = 1;  // its plate was pressed
  tcell& rising = World[12][12];
  rising.Model = ModelWall;
  rising.Solid = true;
  rising.Kind = 2;
  rising.Height = -2.0f;
  for (int f = 1; f <= 20; f++) {
    WorldTick(int16_t(f));
    Draw(uint16_t(f));
    int pit = 0;
    for (int x : {10, 12})
      for (float dx = -0.45f; dx < 0.5f; dx += 0.15f)
        for (float dz = -0.45f; dz < 0.5f; dz += 0.15f) pit += Black(AtWorld(x + dx, 0, 12 + dz));
    EXPECT_EQ(pit, 0) << "frame " << f;
  }
  EXPECT_EQ(door.Model, FloorModel);
  EXPECT_EQ(rising.Kind, 0);
}

// The shadow darkens the floor beside the player's feet; with a stencil buffer it stops at
// the edge of his cell over a lower neighbour, without one it spills over.
TEST_F(SceneTest, ShadowDarkensTheFloorWithAndWithoutStencil) {
  struct {
    D3DFORMAT depth;
    bool spills;
  } cases[] = {{D3DFMT_D24S8, false}, {D3DFMT_D24X8, true}};
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Open(320, 240, c.depth));
    ASSERT_EQ(Graphics->HasStencil(), !c.spills);
    FloorWorld(10.2f, 10);
    World[11][10].Height = -0.5f;  // a lower neighbour to the right
    Draw();
    const Rgb plain = AtWorld(8, 0, 10), shaded = AtWorld(9.9f, 0, 10.25f);
    EXPECT_LT(Brightness(shaded), Brightness(plain) - 60) << c.depth;
    const Rgb lowPlain = AtWorld(11.2f, -0.5f, 9), lowNear = AtWorld(10.55f, -0.5f, 10.1f);
    if (c.spills)
      EXPECT_LT(Brightness(lowNear), Brightness(lowPlain) - 30) << c.depth;
    else
      EXPECT_NEAR(Brightness(lowNear), Brightness(lowPlain), 12) << c.depth;
    // No shadow while the player is below the floor of his cell.
    PlayerY = -1;
    Draw();
    EXPECT_NEAR(Brightness(AtWorld(9.9f, 0, 10.25f)), Brightness(plain), 12) << c.depth;
  }
}

TEST_F(SceneTest, FadesReachWhiteAndBlack) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 240));
  FloorWorld(10, 10);
  DeathFade = 62;  // the last drawn death fade: alpha 248
  Draw();
  EXPECT_GE(At(160, 60).r, 245);
  EXPECT_GE(At(160, 60).b, 245);
  DeathFade = 0;
  FinishFade = 63;  // the last drawn goal fade: alpha 252, over the HUD too
  Draw();
  for (int y = 0; y < Height; y += 3)
    for (int x = 0; x < Width; x += 3) ASSERT_PRED1(Black, At(x, y)) << x << "," << y;
}

class HudTest : public SceneTest {
 protected:
  // An empty level: only the player and the HUD show.
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open(800, 600));
    FloorWorld(10, 10);
    for (auto& column : World)
      for (auto& c : column) c.Model = -1;
  }
  // The colour inside the first glyph of a HUD entry drawn at pixel x.
  Rgb Entry(int x) const { return At(x + 2, Height - 30 + 3); }
  static bool Hud(Rgb c) { return c.r >= 120 && c.g >= 120 && c.b <= 8; }
};

TEST_F(HudTest, EntriesAtTheirPlaces) {
  Players[1].Gun = 1;
  Players[1].AmmoCurrent[1] = 7;
  Players[1].AmmoAll[1] = 20;
  Players[1].Lives = 3;
  Players[1].Energy = 50;
  Draw();
  EXPECT_PRED1(Hud, Entry(ScaleX(100)));   // SCORE
  EXPECT_PRED1(Hud, Entry(ScaleX(400)));   // AMMO, the rounds of the gun in hand
  EXPECT_PRED1(Hud, Entry(ScaleX(700)));   // JUMP at 100
  EXPECT_PRED1(Hud, Entry(ScaleX(1000)));  // LIVES
  const int x1 = ScaleX(1000) + TextWidth("LIVES ", FontBase, 1.0f);
  EXPECT_PRED1(Hud, Entry(x1));  // the first of two full lives
  // The last life fades with the energy: alpha 127 of 0x808000 over black.
  const Rgb last = Entry(x1 + TextWidth("^^", FontBase, 1.0f));
  EXPECT_NEAR(last.r, 64, 4);
  EXPECT_NEAR(last.g, 64, 4);
  EXPECT_EQ(HudAmmoText(7, 20), "AMMO 7/27");
  EXPECT_EQ(HudJumpText(100), "JUMP ******");
  EXPECT_EQ(HudJumpText(0), "JUMP *");

  // No gun in hand: no AMMO entry. Dead: the last life is gone. Jump 0: the entry is clear.
  Players[1].Gun = 0;
  Players[1].Energy = 0;
  Players[1].Jump = 0;
  Players[1].Lives = 1;
  Draw();
  EXPECT_PRED1(Black, Entry(ScaleX(400)));
  EXPECT_PRED1(Black, Entry(ScaleX(700)));
  EXPECT_PRED1(Black, Entry(x1));
  EXPECT_PRED1(Hud, Entry(ScaleX(1000)));
}

TEST_F(HudTest, LifeIconsNeverRunOffTheScreen) {
  const int x1 = ScaleX(1000) + TextWidth("LIVES ", FontBase, 1.0f);
  const int icon = TextWidth("^", FontBase, 1.0f);
  ASSERT_GT(icon, 0);
  for (int32_t lives : {2, 5, 1000, 2147483647}) {
    const int32_t copies = HudLifeCopies(lives, Width - x1);
    EXPECT_LE(copies, lives - 1);
    EXPECT_LE(x1 + (copies + 1) * icon, Width) << lives;
  }
  EXPECT_EQ(HudLifeCopies(3, Width - x1), 2);
  EXPECT_EQ(HudLifeCopies(0, Width - x1), 0);
  EXPECT_EQ(HudLifeCopies(-5, Width - x1), 0);
  Players[1].Lives = 2147483647;
  Draw();  // draws a screen's worth, quickly
  EXPECT_PRED1(Hud, Entry(x1));
}

TEST_F(HudTest, PauseNoticeAndCreatorLine) {
  LevelCreator = "Tess";
  Draw(1, false, false);
  EXPECT_PRED1(Black, At(12, 12));
  EXPECT_PRED1(Black, At(12, 52));
  Draw(1, true, true);
  const Rgb pause = At(12, 12), creator = At(12, 52);
  EXPECT_GE(Brightness(pause), 700) << pause;
  EXPECT_GE(Brightness(creator), 700) << creator;
}

}  // namespace
