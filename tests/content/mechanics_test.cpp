// How the mechanics read from the game's camera, drawn by the game's own scene code on the real
// device with the generated data: every plate and crumbling floor of the built levels against
// the plain floor nearest to it, under its level's lights; every area's walls against the void;
// a sinking door and a rising hidden wall in each of their frames; and the sheet
// contact/mechanics.png to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "levelcheck.h"
#include "levelwriter.h"
#include "manifestfixture.h"
#include "models/look.h"
#include "pictures/canvas.h"
#include "world/creatures.h"
#include "world/gameloop.h"
#include "world/level.h"
#include "world/missiles.h"
#include "world/players.h"
#include "world/scene.h"
#include "world/unit1.h"
#include "world/world.h"
#include "world/worldtick.h"

namespace {

using namespace drawingtest;
using namespace manifesttest;

class MechanicsTest : public ManifestTest {
 protected:
  void SetUp() override {
    ManifestTest::SetUp();
    if (IsSkipped()) return;
    Load(GameDir(), "gfx1024\\");
    OpenScreen(640, 480);
    CurrentPlayer = 1;
    Players[1] = tplayer{};
    Players[1].Lives = 3;
    Players[1].Energy = 100;
    Zoom = 0;
    DeathFade = FinishFade = 0;
    StartMarkY = 0;
    SpeedTimer = BlessTimer = InvincibleTimer = InvisibleTimer = 0;
    TeleportFade = 1.0f;
    JumpGuide = false;
  }
  // The device at the display mode w x h, the manifest loaded on it.
  void OpenScreen(int w, int h) {
    Close();
    Open(w, h);
    LoadManifest(*Graphics, *Sprites, *Audio, Label);
    Form.Graphics = Graphics;
    Form.Sprites = Sprites;
    Form1 = &Form;
    ScreenWidth = w;
    ScreenHeight = h;
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ClearCreatures();
      tnode::FreeTree(LevelTree);
      LevelTree = nullptr;
      Form1 = nullptr;
    }
    ManifestTest::TearDown();
  }

  // Built-in level n through the game's loader; the creatures it spawns are taken away.
  void LoadBuiltLevel(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/lvl/%02d.dat", n);
    tnode::FreeTree(LevelTree);
    LevelTree = LoadHeaderAndScrambled(GameDir() + name, LevelFileCap);
    ASSERT_NE(LevelTree, nullptr) << name;
    ClearWorld();
    ASSERT_TRUE(LoadLevel()) << name;
    ClearCreatures();
  }
  // The lights of the level just loaded, as one key.
  static std::string LightKey() {
    char b[200];
    std::snprintf(b, sizeof b, "%d %d %d %g %g %g %g %d %d %d %g", LightR, LightG, LightB,
                  LightDirX, LightDirY, LightDirZ, LightPower, AmbientR, AmbientG, AmbientB,
                  AmbientPower);
    return b;
  }
  // A door still standing at height, in the area's second wall variant.
  static void PlaceDoor(tcell& door, const content::AreaVariants& look, float height) {
    door.Model = ModelWall;
    door.Variant = look.WallAlt;
    door.Solid = true;
    door.Kind = 1;
    door.Height = height;
  }
  // A hidden wall at height on its way up, over the area's floor.
  static void PlaceRisingWall(tcell& rising, const content::AreaVariants& look, float height) {
    rising.Model = ModelWall;
    rising.Variant = look.Wall;
    rising.FloorVariant = look.Floor;
    rising.Solid = true;
    rising.Kind = 2;
    rising.Height = height;
  }
  // An open floor of variant v, every cell unseen unless seen is true.
  static void OpenWorld(int v, bool seen) {
    for (auto& column : World)
      for (tcell& c : column) {
        c = tcell{};
        c.Model = FloorModel;
        c.Variant = v;
        c.Period = 100;
        c.Visible = seen ? 2 : 0;
      }
  }
  // The frame as the game draws it with the camera over (x, z); the hero stands far below the
  // floor, out of sight and without a shadow.
  void DrawOver(float x, float z, uint16_t frame = 1) {
    PlayerX = x;
    PlayerZ = z;
    PlayerY = -20;
    PlayerDir = 1;
    DrawSceneFrame(Form, frame, false, false);
    ReadFront();
  }
  // The pixel of world point p under the camera of the last DrawOver.
  void Project(float x, float y, float z, double& px, double& py) const {
    D3DXVECTOR3 eye(PlayerX, 9, PlayerZ - 3), at(PlayerX, 0, PlayerZ), up(0, 1, 0), p(x, y, z), o;
    D3DXMATRIX view, proj, both;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.785398f, 1.0f, 5, 25);
    D3DXMatrixMultiply(&both, &view, &proj);
    D3DXVec3TransformCoord(&o, &p, &both);
    px = (o.x + 1) / 2 * Width;
    py = (1 - o.y) / 2 * Height;
  }
  // The pixels whose centres fall inside cell (x, z)'s square at height 0, shrunk by inset.
  std::vector<Rgb> Footprint(int x, int z, float inset) const {
    double ax, ay, bx, by, cx, cy, dx, dy;  // near left, near right, far right, far left
    const float lo = 0.5f - inset;
    Project(x - lo, 0, z - lo, ax, ay);
    Project(x + lo, 0, z - lo, bx, by);
    Project(x + lo, 0, z + lo, cx, cy);
    Project(x - lo, 0, z + lo, dx, dy);
    std::vector<Rgb> out;
    for (int y = int(cy); y <= int(ay) + 1 && y < Height; ++y)
      for (int px = int(std::min(ax, dx)); px <= int(std::max(bx, cx)) + 1 && px < Width; ++px) {
        if (y < 0 || px < 0) continue;
        const double sx = px + 0.5, sy = y + 0.5;
        auto left = [&](double x0, double y0, double x1, double y1) {
          return (x1 - x0) * (sy - y0) - (y1 - y0) * (sx - x0) <= 0;
        };
        // The quad runs counter-clockwise on screen (y down): near left, near right, far
        // right, far left.
        if (left(ax, ay, bx, by) && left(bx, by, cx, cy) && left(cx, cy, dx, dy) &&
            left(dx, dy, ax, ay))
          out.push_back(At(px, y));
      }
    return out;
  }
  static content::drawnlook Mean(const std::vector<Rgb>& pixels) {
    content::drawnlook m;
    for (const Rgb& p : pixels) {
      const content::drawnlook d = content::PixelLook(p.r, p.g, p.b);
      m.L += d.L;
      m.A += d.A;
      m.B += d.B;
      m.Luminance += d.Luminance;
    }
    const double n = double(std::max<size_t>(1, pixels.size()));
    m.L /= n;
    m.A /= n;
    m.B /= n;
    m.Luminance /= n;
    return m;
  }

  TForm1 Form;
};

// Every plate and crumbling floor of the 80 levels, drawn alone (its neighbours unseen, so
// nothing stands over it) from the camera over it, against the plain floor nearest to it
// drawn the same way: their mean colours differ by at least 15 (CIE76).
TEST_F(MechanicsTest, PlatesAndCrumblingFloorsStandOutFromTheirFloor) {
  OpenScreen(1024, 768);  // a texel or more per pixel, as the game is played
  std::map<std::string, content::drawnlook> drawn;  // by lights and variant
  double least[2] = {1e9, 1e9};
  for (int n = 1; n <= content::LevelCount; ++n) {
    ASSERT_NO_FATAL_FAILURE(LoadBuiltLevel(n));
    const std::string light = LightKey();
    tcell saved[GridSize][GridSize];
    std::copy(&World[0][0], &World[0][0] + GridSize * GridSize, &saved[0][0]);
    auto look = [&](int x, int z) {
      const std::string key = light + " / " + std::to_string(saved[x][z].Variant);
      auto it = drawn.find(key);
      if (it != drawn.end()) return it->second;
      for (auto& column : World)
        for (tcell& c : column) c.Visible = 0;
      World[x][z] = saved[x][z];
      World[x][z].Item = 0;
      World[x][z].Visible = 2;
      DrawOver(float(x), float(z));
      const std::vector<Rgb> top = Footprint(x, z, 0.01f);
      EXPECT_GT(top.size(), 5000u);
      return drawn[key] = Mean(top);
    };
    for (int x = 0; x < GridSize; ++x)
      for (int z = 0; z < GridSize; ++z) {
        const int kind = saved[x][z].Kind;
        if (saved[x][z].Model != FloorModel || (kind != 11 && kind != 5)) continue;
        int fx = -1, fz = -1;
        ForCellsNear(x, z, [&](int a, int b) {
          if (saved[a][b].Model != FloorModel || saved[a][b].Kind != 0) return false;
          fx = a;
          fz = b;
          return true;
        });
        ASSERT_GE(fx, 0) << "level " << n;
        const double d = content::DeltaE(look(x, z), look(fx, fz));
        least[kind == 5] = std::min(least[kind == 5], d);
        EXPECT_GE(d, content::MinMechanicDeltaE)
            << "level " << n << (kind == 11 ? ": plate" : ": crumbling floor") << " at " << x << ","
            << z << " against the floor at " << fx << "," << fz;
      }
  }
  std::printf("least delta E: plates %.1f, crumbling floors %.1f\n", least[0], least[1]);
}

// The walls of every area's levels under their lights, as a player a cell south of them sees
// them: the mean luminance of their pixels against the void (an unseen cell; the black clear
// colour is darker still) in a contrast of at least 3 : 1.
TEST_F(MechanicsTest, WallsStandOutFromTheVoidInEveryArea) {
  std::map<std::string, double> done;
  for (int n = 1; n <= content::LevelCount; ++n) {
    ASSERT_NO_FATAL_FAILURE(LoadBuiltLevel(n));
    std::set<int> variants;
    for (auto& column : World)
      for (const tcell& c : column)
        if (c.Model == ModelWall || c.Model == BreakableMarker) variants.insert(c.Variant);
    for (int v : variants) {
      const std::string key = LightKey() + " / " + std::to_string(v);
      if (done.count(key)) continue;
      OpenWorld(0, false);
      tcell& wall = World[25][26];
      DrawOver(25, 25);
      const std::vector<uint32_t> empty = Pixels;
      const content::drawnlook voidLook = Mean(Footprint(25, 26, 0.04f));
      wall.Model = ModelWall;
      wall.Variant = v;
      wall.Solid = true;
      wall.Visible = 2;
      DrawOver(25, 25);
      std::vector<Rgb> pixels;
      for (size_t i = 0; i < Pixels.size(); ++i)
        if (Pixels[i] != empty[i]) pixels.push_back(At(int(i % Width), int(i / Width)));
      ASSERT_GT(pixels.size(), 1000u);
      const double wallL = Mean(pixels).Luminance;
      const double c = content::ContrastRatio(wallL, voidLook.Luminance);
      done[key] = c;
      EXPECT_GE(c, content::MinWallContrast) << "level " << n << ", wall variant " << v;
      EXPECT_GE(content::ContrastRatio(wallL, 0), content::MinWallContrast);
    }
  }
  double least = 1e9;
  for (auto& [k, c] : done) least = std::min(least, c);
  std::printf("least wall contrast against the void: %.2f : 1\n", least);
}

// In each area's light and looks: a door sinking and a hidden wall rising, through the world
// tick, frame by frame; on the ground of their cells no pixel ever shows the black under the
// level.
TEST_F(MechanicsTest, SinkingDoorsAndRisingWallsShowNoPitInAnyFrame) {
  for (int area = 0; area < 8; ++area) {
    ASSERT_NO_FATAL_FAILURE(LoadBuiltLevel(area * 10 + 1));
    const content::AreaVariants look = content::AreaLookVariants(area);
    OpenWorld(look.Floor, true);
    tcell& door = World[24][27];
    PlaceDoor(door, look, 0.0f);  // standing, about to sink
    tcell& rising = World[26][27];
    PlaceRisingWall(rising, look, -2.0f);
    for (int f = 1; f <= 20; ++f) {
      WorldTick(int16_t(f));
      DrawOver(25, 25, uint16_t(f));
      int pit = 0;
      for (int x : {24, 26})
        for (const Rgb& p : Footprint(x, 27, 0.02f)) pit += p.r <= 2 && p.g <= 2 && p.b <= 2;
      EXPECT_EQ(pit, 0) << "area " << area + 1 << ", frame " << f;
    }
    EXPECT_EQ(door.Model, FloorModel);
    EXPECT_EQ(rising.Kind, 0);
  }
}

// contact/mechanics.png: a tile per area from the game's camera with its lights: a plate, a
// crumbling floor, a door halfway down, a hidden wall halfway up, an arrow flying past, a belt
// and a row of walls against unseen cells and the black beyond the grid.
TEST_F(MechanicsTest, ContactSheet) {
  constexpr int TW = 640, TH = 480;
  content::rgbaimage sheet;
  sheet.Width = 2 * TW;
  sheet.Height = 4 * TH;
  sheet.Pixels.assign(size_t(sheet.Width) * sheet.Height * 4, 255);
  for (int area = 0; area < 8; ++area) {
    ASSERT_NO_FATAL_FAILURE(LoadBuiltLevel(area * 10 + 1));
    const content::AreaVariants look = content::AreaLookVariants(area);
    OpenWorld(look.Floor, true);
    // The mechanics in a row ahead of the hero, the arrow between, a row of walls behind them
    // with unseen cells beyond, and then the grid's edge.
    const int cz = 47;
    for (int x = 0; x < GridSize; ++x) {
      World[x][cz + 1].Model = ModelWall;
      World[x][cz + 1].Variant = x % 4 == 1 ? look.WallAlt : look.Wall;
      World[x][cz + 1].Solid = true;
      World[x][cz + 2].Visible = 0;
      if (x % 3 == 0) World[x][cz - 3].Variant = look.FloorAlt;
    }
    World[22][cz].Kind = 11;
    World[22][cz].Variant = content::PlateVariant;
    World[23][cz].Kind = 5;
    World[23][cz].Variant = content::CrumbleVariant;
    PlaceDoor(World[27][cz], look, -1.2f);
    PlaceRisingWall(World[28][cz], look, -0.7f);
    for (int x = 27; x <= 28; ++x) {  // and a belt, for its look in each area
      World[x][cz - 1].Model = ModelConveyor;
      World[x][cz - 1].Counter = 0;
    }
    ClearCreatures();
    AddArrow(3, 22.6f, float(cz - 1));
    PlayerX = 25;
    PlayerZ = float(cz - 1);
    PlayerY = 0;
    PlayerDir = 1;
    DrawSceneFrame(Form, 1, false, false);
    ReadFront();
    const int ox = (area % 2) * TW, oy = (area / 2) * TH;
    for (int y = 0; y < TH; ++y)
      for (int x = 0; x < TW; ++x) {
        const Rgb c = At(x, y);
        uint8_t* p = &sheet.Pixels[(size_t(oy + y) * sheet.Width + ox + x) * 4];
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
      }
  }
  const fs::path out = fs::path(GameDir()).parent_path() / "contact";
  fs::create_directories(out);
  content::WritePng(sheet, (out / "mechanics.png").string());
}

}  // namespace
