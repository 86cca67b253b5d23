// The generated models and the asset manifest: the whole manifest through the engine's own
// loaders on an offscreen device, what each Part of the game asks of a model, failures that
// name their label, byte-identical output, and the contact sheets to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <set>

#include "engine/settings.h"
#include "engine/text.h"
#include "manifestfixture.h"
#include "models/build.h"
#include "pictures/atlas.h"
#include "pictures/canvas.h"
#include "platform/win32/errors.h"
#include "tempfolder.h"
#include "world/unit1.h"

namespace fs = std::filesystem;

using namespace drawingtest;  // the drawing test helpers moved into their own namespace
using namespace manifesttest;

// Each pass starts from a fresh device and a fresh Audio, since Load makes both. The literal
// model, sound and sprite numbers below pin the manifest's order: an entry added in the middle
// shifts those behind it, and these numbers then have to change with it.
TEST_F(ManifestTest, TheWholeManifestLoadsInBothTextureSets) {
  for (const char* set : {"gfx1024\\", "gfx2048\\"}) {
    SCOPED_TRACE(set);
    Load(GameDir(), set);
    LoadManifest(*Graphics, *Sprites, *Audio, Label);
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // while Boxes is empty.
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().text;
    // An ASSERT, because the lines further down index Items with fixed model numbers and would
    // read past the end of a shorter list.
    ASSERT_EQ(Objects3D->Items.size(), 92u);
    int skinned = 0;
    for (t3dobject* o : Objects3D->Items) {
      skinned += o->Skinned;
      EXPECT_EQ(o->TextureName, "textures.png");
      ASSERT_NE(o->Texture, nullptr);
      EXPECT_NE(o->Texture->Texture, nullptr);
      EXPECT_GT(o->VertexCount, 0);
      // Three vertices to a triangle, so a remainder would mean a triangle cut off.
      EXPECT_EQ(o->VertexCount % 3, 0);
    }
    EXPECT_EQ(skinned, 11);
    // Indices follow the load order, families consecutive.
    EXPECT_EQ(ModelPlayer, 0);
    EXPECT_EQ(FloorModel, 2);
    EXPECT_EQ(ModelConveyor, 17);
    // The families leave no gap: 12 walls from 26 end at 37, so weapon 1 is 38. In the same way 5
    // pillars from 73 lead to 78, 7 decorations to 85, and 7 wall decorations end at 91, the last
    // of the 92 models.
    EXPECT_EQ(ModelWall, 26);
    EXPECT_EQ(ModelWeapon[1], 38);
    EXPECT_EQ(ModelWeapon[3], 40);
    EXPECT_EQ(ModelPotionKill, 56);
    EXPECT_EQ(ModelGhostDead, 63);
    EXPECT_EQ(ModelPillar, 73);
    EXPECT_EQ(ModelDeco, 78);
    EXPECT_EQ(ModelDecoS, 85);
    // Songs and effects.
    EXPECT_EQ(Audio->Songs.size(), 16u);
    for (const tsong& s : Audio->Songs) EXPECT_TRUE(s.Stream) << s.Name;
    EXPECT_EQ(Audio->Effects.size(), 25u);
    for (size_t i = 0; i < Audio->Effects.size(); ++i)
      EXPECT_TRUE(Audio->Effects[i]) << ManifestEffects[i];
    // The shots' sounds are reached by adding to SndShot, which this puts at 9. SndRock at 24 is
    // the last of the 25 effects.
    EXPECT_EQ(SndShot + 2, 11);
    EXPECT_EQ(SndRock, 24);
    // Every sprite lies inside its picture; the font's "A" is FontBase + 33.
    ASSERT_EQ(Sprites->Items.size(), 1u + 6 + 91 + 2);
    for (size_t i = 0; i < Sprites->Items.size(); ++i) {
      const tsprite* s = Sprites->Items[i];
      int w = 0, h = 0;
      // TextureSize answers with an empty string once it has filled w and h. Without a texture it
      // returns a text and leaves both at 0, so the test stops here rather than compare the
      // rectangle with a picture of no size.
      ASSERT_EQ(TextureSize(s, w, h), "") << "sprite " << i;
      EXPECT_GE(s->Left, 0);
      EXPECT_GE(s->Top, 0);
      // Left + Width is the column just past the sprite, so it may equal the picture's width.
      EXPECT_LE(s->Left + s->Width, w) << "sprite " << i;
      EXPECT_LE(s->Top + s->Height, h) << "sprite " << i;
    }
    // The glyph table starts at character 32, the space: 'A' is 65, and 65 - 32 = 33 gives its
    // place both in FontGlyphs and after FontBase.
    const tsprite* a = Sprites->Items[size_t(FontBase + 33)];
    EXPECT_EQ(a->Left, FontGlyphs['A' - 32].Left);
    EXPECT_EQ(a->Top, FontGlyphs['A' - 32].Top);
    const bool big = std::string(set) == "gfx2048\\";
    // The larger set is not a plain doubling of the smaller. The shop icon goes from 637 to 1274,
    // exactly twice, but the white sprite goes from 517 to 1029, which is 512 further on.
    EXPECT_EQ(Sprites->Items[size_t(SpriteWhite)]->Left, big ? 1029 : 517);
    EXPECT_EQ(Sprites->Items[size_t(ShopIcons + 5)]->Left, big ? 1274 : 637);
    // The skeletons and poses the game blends.
    auto* hero = Objects3D->Items[size_t(ModelPlayer)];
    EXPECT_EQ(hero->BoneCount, 21);
    // The count before the + 1 is the number of poses that the tests below step through, here 0 to
    // 16; the model has to hold at least one more than that.
    EXPECT_GE(hero->Poses.size(), 17u + 1);
    for (int m : {ModelZombie, ModelZombieDead, ModelWarrior, ModelWarriorDead}) {
      EXPECT_EQ(Objects3D->Items[size_t(m)]->BoneCount, 21);
      EXPECT_GE(Objects3D->Items[size_t(m)]->Poses.size(), 6u + 1);
    }
    EXPECT_GE(Objects3D->Items[size_t(ModelGhost)]->BoneCount, 11);
    EXPECT_GE(Objects3D->Items[size_t(ModelGhost)]->Poses.size(), 2u + 1);
    // Load opens a device itself, so this pass gives its own back before the next texture set.
    Close();
  }
}

// Nothing is drawn here. SetPose picks a pose, PoseSkeleton works out the bones at the origin
// without any turn, and BonePosition then reads them, so the heights come out relative to a ground
// at 0. The three calls have to stay in that order for each pose.
TEST_F(ManifestTest, CharactersStandOnTheirFeet) {
  Load(GameDir(), "gfx1024\\");
  LoadManifest(*Graphics, *Sprites, *Audio, Label);
  // Every pose the game blends puts the lower sole near the ground, the head above the walls'
  // middle, and (for the ghost) bone 10 at the ground under a floating body.
  struct {
    int model, poses, foot1, foot2;
  } cases[] = {{ModelPlayer, 17, 16, 20}, {ModelZombie, 6, 16, 20}, {ModelWarrior, 6, 16, 20}};
  for (auto c : cases) {
    t3dobject* o = Objects3D->Items[size_t(c.model)];
    for (int p = 0; p < c.poses; ++p) {
      o->SetPose(p);
      o->PoseSkeleton(false, 0, 0, 0, 0, 0, 0, 1);
      // The calls for the two feet share x and z, because just the heights are compared.
      float x, y1, y2, z, hx, hy, hz;
      o->BonePosition(c.foot1, x, y1, z);
      o->BonePosition(c.foot2, x, y2, z);
      o->BonePosition(12, hx, hy, hz);
      float feet = std::min(y1, y2);
      // The lower foot may sink into the ground or float above it by less than 0.12. The head is
      // measured from that foot and not from the ground: with the foot at 0.1, bone 12 has to be
      // above 1.3.
      EXPECT_LT(std::fabs(feet), 0.12) << "model " << c.model << " pose " << p;
      EXPECT_GT(hy - feet, 1.2) << "model " << c.model << " pose " << p;
    }
  }
  t3dobject* g = Objects3D->Items[size_t(ModelGhost)];
  for (int p = 0; p < 2; ++p) {
    g->SetPose(p);
    g->PoseSkeleton(false, 0, 0, 0, 0, 0, 0, 1);
    float x, y, z, by, bx, bz;
    g->BonePosition(10, x, y, z);
    g->BonePosition(0, bx, by, bz);
    EXPECT_GT(by - y, 0.9) << "pose " << p;
  }
}

// Label keeps the last text the loader wrote before it threw, and that text need not name the
// broken file. A missing koriste3s.exp is reported under pylvas1.exp, and laatta5.exp fails before
// any label is written, so the empty string set by Load remains. The last test in this file pins
// where those labels change.
TEST_F(ManifestTest, AModelThatCannotBeReadFailsWithItsLabel) {
  struct {
    const char* file;
    bool truncate;
    const char* label;
  } cases[] = {{"treasure1.exp", false, "File treasure1.exp not found"},
               {"laatta5.exp", false, ""},
               {"koriste3s.exp", false, "Error loading pylvas1.exp"},
               {"hylsy.exp", false, "Error loading weapon3.exp"},
               {"weapon2.exp", true, "Error loading weapon2.exp"},
               {"ghost.exp", true, "Error loading killpot.exp"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.file);
    TempFolder t;
    // A game folder of links to the generated files, the one model missing or cut short.
    for (const char* sub : {"gfx", "gfx1024", "snd"}) {
      fs::create_directories(t / sub);
      // The links point to the paths as GameDir gives them. A relative link target is resolved
      // from the link's own folder, so TARNWICK_GAME_DIR has to be an absolute path for this test.
      for (auto& e : fs::directory_iterator(GameDir() + "/" + sub))
        if (e.path().filename() != c.file)
          fs::create_symlink(e.path(), t / (std::string(sub) + "/" + e.path().filename().string()));
    }
    // The loop above left this name out for the truncated cases as well, so WriteBytes creates a
    // new file here. Were the link in place, the write would go through it and cut the generated
    // model itself in half.
    if (c.truncate) {
      std::string bytes = ReadBytes(GameDir() + "/gfx1024/" + c.file);
      WriteBytes(t / (std::string("gfx1024/") + c.file), bytes.substr(0, bytes.size() / 2));
    }
    Load(t.Path, "gfx1024\\");
    bool failed = false;
    try {
      LoadManifest(*Graphics, *Sprites, *Audio, Label);
    } catch (const std::exception&) {
      failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(Label, c.label);
    Close();
    // Load moved the working folder into t. It goes back before t goes out of scope at the end of
    // the pass, so the process does not stand in a folder whose owner is gone.
    fs::current_path(Old);
  }
}

TEST_F(ManifestTest, AMissingPictureOrEffectIsNoFailure) {
  TempFolder t;
  for (const char* sub : {"gfx", "gfx1024", "snd"}) {
    fs::create_directories(t / sub);
    for (auto& e : fs::directory_iterator(GameDir() + "/" + sub)) {
      std::string n = e.path().filename().string();
      if (n == "mainmenu.jpg" || n == "ghost.wav" || n == "rock.wav") continue;
      fs::create_symlink(e.path(), t / (std::string(sub) + "/" + n));
    }
  }
  Load(t.Path, "gfx1024\\");
  EXPECT_NO_THROW(LoadManifest(*Graphics, *Sprites, *Audio, Label));
  EXPECT_EQ(Objects3D->Items.size(), 92u);
  // A sound that is not there leaves an empty slot and does not shorten the list. That is why
  // SndRock is still 24 although rock.wav is missing too, and why the effects behind ghost.wav
  // keep their numbers.
  EXPECT_EQ(Audio->Effects.size(), 25u);
  EXPECT_EQ(SndRock, 24);
  EXPECT_FALSE(Audio->Effects[size_t(SndGhost)]);
  ASSERT_FALSE(Boxes.empty());  // the texture cache reports the picture itself
  EXPECT_NE(Boxes.front().text.find("mainmenu.jpg"), std::string::npos);
}

TEST(ModelGeneratorTest, TwoRunsWriteTheSameBytes) {
  TempFolder a, b;
  for (const std::string& dir : {a.Path, b.Path}) {
    // A new atlas for each run, so that nothing the first run drew into it can carry over to the
    // second.
    content::textureatlas atlas(false);
    content::WriteModels(atlas, dir);
    content::WritePng(atlas.Surface(), dir + "/textures.png");
  }
  for (const char* f : {"3dhahmobin.exp", "weapon3.exp", "zombie.exp", "ghost.exp", "laatta9.exp",
                        "seina12.exp", "conveyor5.exp", "koriste7s.exp", "textures.png"})
    EXPECT_EQ(ReadBytes(a / f), ReadBytes(b / f)) << f;
  // Two files that both read as empty would compare equal above, so one of them is checked to hold
  // something.
  EXPECT_FALSE(ReadBytes(a / "3dhahmobin.exp").empty());
  // The writer above reads one cached build; the builds themselves repeat too.
  std::vector<content::builtmodel> x = content::BuildAllModels(), y = content::BuildAllModels();
  ASSERT_EQ(x.size(), y.size());
  for (size_t i = 0; i < x.size(); ++i) {
    ASSERT_EQ(x[i].File, y[i].File);
    ASSERT_EQ(x[i].Mesh.Tris.size(), y[i].Mesh.Tris.size()) << x[i].File;
    for (size_t t = 0; t < x[i].Mesh.Tris.size(); ++t)
      for (int k = 0; k < 3; ++k) {
        const content::vec3 &p = x[i].Mesh.Tris[t].P[k], &q = y[i].Mesh.Tris[t].P[k];
        // Compared with == and no tolerance, because the claim is that the builds repeat exactly,
        // not that they come close.
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << x[i].File << " triangle " << t;
      }
    ASSERT_EQ(x[i].Poses.size(), y[i].Poses.size());
    for (size_t p = 0; p < x[i].Poses.size(); ++p)
      for (size_t b = 0; b < x[i].Poses[p].R.size(); ++b)
        ASSERT_EQ(x[i].Poses[p].R[b].x, y[i].Poses[p].R[b].x) << x[i].File;
  }
}

// ---------------------------------------------------------------------------------------------
// Contact sheets: every model from the game's camera, the characters in each key pose from the
// front, and the hero with each gun and its flame at the game's muzzle point. Written to the
// build folder's contact/ for a person to look at; every tile must show its model.

namespace {

constexpr int Tile = 160;

// One picture of the sheet, kept as a recipe. Draw is called later, inside Frame, once the camera
// and the lights for this tile are set; Title serves the failure message.
struct tile {
  std::string Title;
  std::function<void()> Draw;
  float Size;     // how much of the world the tile frames
  float CenterY;  // what it looks at
  bool Front;     // front view instead of the game's
};

// These states stay on the device until changed, so a call with true is paired with one with
// false, or the next model would be blended as well. Switching off clears just the blend flag; the
// factors and the alpha stage keep their values, and the next call with true sets them again.
void Translucent(IDirect3DDevice8* d, bool on) {
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, on ? TRUE : FALSE);
  if (on) {
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
}

}  // namespace

TEST_F(ManifestTest, ContactSheets) {
  for (const char* set : {"gfx1024\\", "gfx2048\\"}) {
    SCOPED_TRACE(set);
    Load(GameDir(), set);
    // The device Load opened has the wrong size. It is replaced by one exactly a tile large, so
    // that a whole frame is one tile, and the manifest is loaded only afterwards because its
    // textures belong to a device. dev is fetched after that for the same reason.
    Close();
    Open(Tile, Tile);
    LoadManifest(*Graphics, *Sprites, *Audio, Label);
    IDirect3DDevice8* dev = Graphics->Device;
    std::vector<tile> tiles;
    std::set<int> seeThrough = {ModelGhost, ModelGhostDead, ModelCreateTile, ModelShadow};
    for (int v = 0; v < 7; ++v) seeThrough.insert({ModelDeco + v, ModelDecoS + v});
    // The pose each living character takes in its single tile. Models not listed keep pose at -1
    // and are drawn without a call to SetPose.
    const std::vector<std::pair<int, int>> live = {
        {ModelPlayer, 4}, {ModelZombie, 0}, {ModelWarrior, 0}, {ModelGhost, 0}};
    for (int i = 0; i < int(Objects3D->Items.size()); ++i) {
      t3dobject* o = Objects3D->Items[size_t(i)];
      int pose = -1;
      for (auto [m, p] : live)
        if (m == i) pose = p;
      // A default framing that the tests below replace by family; where two of them match, the
      // later one wins.
      float size = 1.6f, cy = 0.3f;
      if (i >= ModelWall && i < ModelWall + 12) size = 2.2f, cy = 0.7f;
      if (o->Skinned && o->BoneCount > 1) size = 2.6f, cy = 1.0f;
      if (i >= ModelPillar && i < ModelPillar + 5) size = 2.2f, cy = 0.7f;
      if (i >= ModelDecoS && i < ModelDecoS + 7) size = 2.2f, cy = 0.8f;
      if (i == ModelShell || i == ModelBlood || i == ModelShot || i == ModelFlame)
        size = 0.7f, cy = 0;
      if (i >= ModelWeapon[1] && i <= ModelWeapon[3]) size = 1.0f, cy = 0;
      if (i >= ModelPotionSpeed && i <= ModelPotionKill) size = 0.8f, cy = 0.15f;
      if (i >= ModelTreasure1 && i <= ModelTreasure3) size = 0.9f, cy = 0.2f;
      const bool clear = seeThrough.count(i) > 0;
      float scale = (i >= ModelPotionSpeed && i <= ModelPotionKill) ? 1.5f : 1.0f;
      // The closure copies o, pose, clear and scale, since it runs long after this turn of the
      // loop has ended and its locals are gone.
      tiles.push_back({std::to_string(i),
                       [=] {
                         if (pose >= 0) o->SetPose(pose);
                         Translucent(dev, clear);
                         o->Draw(false, 0, 0, 0, 0, -0.5f, 0, scale);
                         Translucent(dev, false);
                       },
                       size, cy, false});
    }
    // Each character in each of its poses, from the front.
    for (auto [m, n] : std::vector<std::pair<int, int>>{
             {ModelPlayer, 17}, {ModelZombie, 6}, {ModelWarrior, 6}, {ModelGhost, 2}}) {
      t3dobject* o = Objects3D->Items[size_t(m)];
      const bool ghost = m == ModelGhost;
      for (int p = 0; p < n; ++p)
        tiles.push_back({"pose",
                         [=] {
                           o->SetPose(p);
                           Translucent(dev, ghost);
                           o->Draw(false, 0, 0, 0, 0, 0.6f, 0, 1);
                           Translucent(dev, false);
                         },
                         2.6f, 1.0f, true});
    }
    // The hero with each gun, and the flame where the game puts it.
    for (int g = 1; g <= 3; ++g) {
      tiles.push_back({"gun",
                       [=, this] {
                         t3dobject* hero = Objects3D->Items[size_t(ModelPlayer)];
                         hero->SetPose(g == 3 ? 9 : 4);
                         // Directions are numbered in steps of 45 degrees with 5 as no turn, so
                         // direction 3 gives (3 - 5) * pi / 4, a quarter turn to the negative
                         // side. The same formula turns the figures in the scenes further down.
                         hero->Draw(false, 0, 0, 0, 0, float((3 - 5) * std::numbers::pi / 4), 0, 1);
                         D3DXMATRIX hand;
                         // The matrix is read after the hero has been drawn in his pose and turn,
                         // and is handed to the gun before the gun's own Draw. The gun passes true
                         // as the first argument, unlike the models drawn without an attach
                         // matrix, and leaves its own position and turns at zero.
                         hero->BoneMatrix(7, hand);
                         t3dobject* gun = Objects3D->Items[size_t(ModelWeapon[g])];
                         gun->SetAttachMatrix(hand);
                         gun->Draw(true, 0, 0, 0, 0, 0, 0, 1.5f);
                         const float mz[3][3] = {{0.988f, 1.678f, -0.218f},
                                                 {1.224f, 1.427f, -0.218f},
                                                 {1.23f, 1.393f, -0.259f}};
                         Graphics->SetAmbient(255, 255, 255);
                         Objects3D->Items[size_t(ModelFlame)]->Draw(
                             false, mz[g - 1][0], mz[g - 1][1], mz[g - 1][2], 0,
                             float(-(7 - 3) * 2 * std::numbers::pi / 8), 0, 1);
                         // Back to the ambient light the frame loop sets before it calls Draw.
                         Graphics->SetAmbient(96, 96, 96);
                       },
                       2.8f, 1.1f, true});
    }
    // Rounded up, so that a row begun counts as a whole one. With 92 models, 31 poses and 3 guns
    // there are 126 tiles: (126 + 11) / 12 = 11 rows, the last half full. Its unused places keep
    // the grey of 40 from the fill.
    const int cols = 12, rows = int((tiles.size() + cols - 1) / cols);
    content::rgbaimage sheet;
    sheet.Width = cols * Tile;
    sheet.Height = rows * Tile;
    sheet.Pixels.assign(size_t(sheet.Width) * sheet.Height * 4, 40);
    // The clear colour passed to Frame below, split into bytes: 0x46, 0x58, 0x70 are 70, 88, 112.
    // Both have to change together, or the empty background would count as part of the model.
    const drawingtest::Rgb bg{70, 88, 112};
    for (size_t k = 0; k < tiles.size(); ++k) {
      const tile& t = tiles[k];
      Frame(0x465870, [&] {
        Graphics->BeginScene(1.0f, 1.0f);
        // The distance at which a height of Size fills a 45 degree view, plus 15 percent of
        // margin: for 2.6 that is 1.3 / tan(22.5 degrees) * 1.15, about 3.61. The camera offsets
        // below are directions of length 1 times d, and 0.949 up with 0.316 back is the game's
        // slope of 9 up and 3 behind.
        const float d = t.Size / (2 * std::tan(float(std::numbers::pi) / 8)) * 1.15f;
        if (t.Front)
          Graphics->SetCamera(0.35f * d, t.CenterY + 0.35f * d, -0.87f * d, 0, t.CenterY, 0, 0.1f,
                              100);
        else
          Graphics->SetCamera(0, t.CenterY + 0.949f * d, -0.316f * d, 0, t.CenterY, 0, 0.1f, 100);
        Graphics->SetDirectionalLight(0, 0.4f, -1.0f, 0.6f, 255, 250, 235);
        Graphics->SetAmbient(96, 96, 96);
        t.Draw();
      });
      int lit = 0;
      for (int y = 0; y < Tile; ++y)
        for (int x = 0; x < Tile; ++x) lit += Lit(x, y, bg);
      EXPECT_GT(lit, 30) << "tile " << k << " (" << t.Title << ") shows nothing";
      // Tiles run left to right, then down: tile 13 is in column 1 of row 1, so its corner is at
      // (160, 160).
      const int ox = int(k % cols) * Tile, oy = int(k / cols) * Tile;
      for (int y = 0; y < Tile; ++y)
        for (int x = 0; x < Tile; ++x) {
          drawingtest::Rgb c = At(x, y);
          uint8_t* p = &sheet.Pixels[(size_t(oy + y) * sheet.Width + ox + x) * 4];
          p[0] = uint8_t(c.r);
          p[1] = uint8_t(c.g);
          p[2] = uint8_t(c.b);
          p[3] = 255;
        }
    }
    // The folder next to the game folder. This relies on GameDir having no slash at its end, since
    // parent_path would then take off just the slash.
    fs::path out = fs::path(GameDir()).parent_path() / "contact";
    fs::create_directories(out);
    content::WritePng(sheet, (out / (std::string("models-") +
                                     (std::string(set) == "gfx2048\\" ? "2048" : "1024") + ".png"))
                                 .string());
    Close();
  }
}

// One small scene per area from the game's own camera (eye 9 up and 3 behind, near 5, far 25):
// the area's floors and walls, a pillar, decorations, the hero with the pistol over his
// shadow, a zombie, a ghost, a potion and a treasure. Written beside the contact sheets.
TEST_F(ManifestTest, AreaScenesFromTheGameCamera) {
  Load(GameDir(), "gfx1024\\");
  Close();
  Open(640, 480);
  LoadManifest(*Graphics, *Sprites, *Audio, Label);
  IDirect3DDevice8* dev = Graphics->Device;
  // Apart from the colours these are variants, not model numbers; the drawing adds them to the
  // first model of their family. Wall 2 is thus model 26 + 2 = 28.
  struct area {
    int floor, floorAlt, wall, wallAlt, pillar, deco, decoS;
    uint8_t light[3], ambient[3];
  };
  const area areas[8] = {{0, 1, 1, 0, 0, 0, 1, {255, 240, 210}, {90, 96, 80}},
                         {3, 4, 2, 3, 2, 2, 0, {255, 220, 170}, {90, 80, 70}},
                         {5, 6, 4, 5, 1, 3, 4, {220, 255, 240}, {80, 96, 96}},
                         {7, 8, 6, 7, 3, 5, 5, {220, 230, 255}, {110, 110, 120}},
                         {9, 4, 8, 9, 4, 4, 6, {255, 235, 160}, {100, 90, 60}},
                         {11, 12, 10, 0, 3, 6, 2, {255, 120, 90}, {50, 36, 50}},
                         {12, 11, 11, 10, 2, 5, 3, {255, 230, 220}, {60, 50, 50}},
                         {4, 6, 3, 5, 1, 1, 4, {255, 250, 230}, {110, 105, 95}}};
  auto draw = [&](int m, float x, float y, float z, float ry, float s = 1) {
    Objects3D->Items[size_t(m)]->Draw(false, x, y, z, 0, ry, 0, s);
  };
  content::rgbaimage sheet;
  sheet.Width = 2 * 640;
  sheet.Height = 4 * 480;
  sheet.Pixels.assign(size_t(sheet.Width) * sheet.Height * 4, 0);
  for (int a = 0; a < 8; ++a) {
    const area& A = areas[a];
    Frame(0x000000, [&] {
      Graphics->BeginScene(1.0f, 1.0f);
      Graphics->SetCamera(0, 9, -3, 0, 0, 0, 5, 25);
      Graphics->SetDirectionalLight(0, 0.35f, -1.0f, 0.45f, A.light[0], A.light[1], A.light[2]);
      Graphics->SetAmbient(A.ambient[0], A.ambient[1], A.ambient[2]);
      for (int z = 9; z >= -4; --z)
        for (int x = -7; x <= 7; ++x) {
          // One wall runs along z = 3 from x = 0 to the right edge, the other down x = -4 from z =
          // 2 to 0. Cells that are neither wall, hole nor belt get a floor, and the alternate one
          // where 7x + 3z divides by 5, as at (1, 1), which scatters it without random numbers.
          const bool wall = (z == 3 && x > -1) || (x == -4 && z >= 0 && z < 3);
          if (wall) {
            draw(ModelWall + ((x == 2 || x == 3) && z == 3 ? A.wallAlt : A.wall), float(x), 0,
                 float(z), 0);
          } else if (x == 3 && z == 0) {
            // a hole
          } else if (x == 4 && z == 1) {
            draw(ModelConveyor + a, float(x), 0, float(z), 0);
          } else {
            draw(FloorModel + ((x * 7 + z * 3) % 5 == 0 ? A.floorAlt : A.floor), float(x), 0,
                 float(z), 0);
          }
        }
      draw(FloorModel + A.floor, -3, 0, 1, 0);
      draw(ModelPillar + A.pillar, -3, 0, 1, 0);
      draw(ModelSpikeHoles, 1, 0, -2, 0);
      draw(ModelSpikes, 1, -0.1f, -2, 0);
      // Blending mixes with what the frame already holds, so the see-through models come after the
      // floors and walls behind them. The ghost waits until the hero and the other figure are
      // drawn too.
      Translucent(dev, true);
      draw(ModelDeco + A.deco, -2, 0, 2, 0);
      draw(ModelDecoS + A.decoS, 1, 0, 3, 0);
      // Raised by 0.01, so that it does not lie in the same plane as a floor at height 0 and fight
      // with it for the depth test.
      draw(ModelShadow, 0, 0.01f, 0, 0, 0.8f);
      Translucent(dev, false);
      draw(ModelPotionHealth + (a % 3), -2, 0, 0, -0.5f, 1.5f);
      draw(ModelTreasure1 + (a % 3), -1, 0, 2, -0.5f, a % 3 ? 1.0f : 1.3f);
      t3dobject* hero = Objects3D->Items[size_t(ModelPlayer)];
      // Half way between two neighbouring poses, a different pair in four areas running: area
      // index 3 wraps round to poses 3 and 0.
      hero->BlendPoses(0, -1, a % 4, (a + 1) % 4, 0.5f);
      hero->Draw(false, 0, 0, 0, 0, float((1 - 5) * std::numbers::pi / 4), 0, 1);
      D3DXMATRIX hand;
      hero->BoneMatrix(7, hand);
      t3dobject* gun = Objects3D->Items[size_t(ModelWeapon[1 + a % 3])];
      gun->SetAttachMatrix(hand);
      gun->Draw(true, 0, 0, 0, 0, 0, 0, 1.5f);
      t3dobject* z = Objects3D->Items[size_t(a % 2 ? ModelWarrior : ModelZombie)];
      z->BlendPoses(0, -1, 1, 2, 0.3f);
      z->Draw(false, 2, 0, 1.5f, 0, float((6 - 5) * std::numbers::pi / 4), 0, 1);
      Translucent(dev, true);
      Objects3D->Items[size_t(ModelGhost)]->SetPose(0);
      draw(ModelGhost, -2.5f, 0, -1.5f, float((4 - 5) * std::numbers::pi / 4));
      Translucent(dev, false);
    });
    int lit = 0;
    for (int y = 0; y < 480; y += 4)
      for (int x = 0; x < 640; x += 4) lit += Lit(x, y, {0, 0, 0});
    // Every fourth pixel in both directions is sampled, 160 * 120 = 19200 in all, and more than
    // half of them must differ from the black clear colour.
    EXPECT_GT(lit, 160 * 120 / 2) << "area " << a + 1;
    const int ox = (a % 2) * 640, oy = (a / 2) * 480;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        drawingtest::Rgb c = At(x, y);
        uint8_t* p = &sheet.Pixels[(size_t(oy + y) * sheet.Width + ox + x) * 4];
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
        p[3] = 255;
      }
  }
  fs::path out = fs::path(GameDir()).parent_path() / "contact";
  fs::create_directories(out);
  content::WritePng(sheet, (out / "scenes-1024.png").string());
}

// The game's camera keeps the hero in view over everything that stands on a solid cell
// directly south of him (every wall, pillar, trap and wall decoration), with the hero at the
// centre of the cell north of it and as close to its face as walking brings him (0.39),
// facing either way: the ground under him is seen (the pixel there shows his floor or himself,
// as without the model), and nothing but toes or heels tucked against the wall's edge is
// hidden. The level's cells are drawn before him, as in the game.
TEST_F(ManifestTest, TheHeroStaysInViewNorthOfEverySolidCell) {
  Load(GameDir(), "gfx1024\\");
  Close();
  Open(640, 480);
  LoadManifest(*Graphics, *Sprites, *Audio, Label);
  IDirect3DDevice8* dev = Graphics->Device;
  auto draw = [&](int m, float x, float y, float z) {
    Objects3D->Items[size_t(m)]->Draw(false, x, y, z, 0, 0, 0, 1);
  };
  struct solid {
    std::string what;
    std::function<void()> draw;
  };
  std::vector<solid> solids;
  for (int v = 0; v < 12; ++v)
    solids.push_back({"wall " + std::to_string(v), [=] { draw(ModelWall + v, 0, 0, 0); }});
  // Builds the drawing of a model that needs a floor beneath it, as pillars and traps do. The
  // walls above are drawn without one.
  auto onFloor = [=](int m) {
    return [=] {
      draw(FloorModel, 0, 0, 0);
      draw(m, 0, 0, 0);
    };
  };
  for (int v = 0; v < 5; ++v)
    solids.push_back({"pillar " + std::to_string(v), onFloor(ModelPillar + v)});
  solids.push_back({"arrow trap", onFloor(ModelArrowTrap)});
  solids.push_back({"rock trap", onFloor(ModelRockTrap)});
  for (int v = 0; v < 7; ++v)
    solids.push_back({"wall decoration " + std::to_string(v), [=] {
                        draw(ModelWall, 0, 0, 0);
                        Translucent(dev, true);
                        draw(ModelDecoS + v, 0, 0, 0);
                        Translucent(dev, false);
                      }});
  t3dobject* hero = Objects3D->Items[size_t(ModelPlayer)];
  // Repeats the camera that scene() sets, and has to follow it if that changes. The result is an
  // index into Pixels: the ground point under the hero is what the camera looks at, so it falls in
  // the middle of the 640 x 480 picture, at 240 * 640 + 320 = 153920.
  auto camera = [&](float heroZ, D3DXVECTOR3 p) {  // the pixel showing world point p
    D3DXVECTOR3 eye(0, 9, heroZ - 3), at(0, 0, heroZ), up(0, 1, 0), out;
    D3DXMATRIX view, proj, both;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.785398f, 1.0f, 5, 25);
    D3DXMatrixMultiply(&both, &view, &proj);
    D3DXVec3TransformCoord(&out, &p, &both);
    return size_t(int((1 - out.y) / 2 * Height)) * Width + size_t(int((out.x + 1) / 2 * Width));
  };
  auto scene = [&](float heroZ, int facing, const std::function<void()>& cells, bool withHero) {
    // Standing, the lower sole on the ground, as the game places him.
    const float ry = float((facing - 5) * std::numbers::pi / 4);
    // The skeleton is posed once before the frame just to learn how high the soles are. The hero
    // is then drawn lower by the height of the lower one: a sole at 0.05 puts him at -0.05.
    hero->SetPose(4);
    hero->PoseSkeleton(false, 0, 0, 0, 0, ry, 0, 1);
    float x, y16, y20, z;
    hero->BonePosition(16, x, y16, z);
    hero->BonePosition(20, x, y20, z);
    Frame(0x000000, [&] {
      Graphics->BeginScene(1.0f, 1.0f);
      Graphics->SetCamera(0, 9, heroZ - 3, 0, 0, heroZ, 5, 25);
      Graphics->SetDirectionalLight(0, 0.4f, -1.0f, 0.6f, 255, 250, 235);
      Graphics->SetAmbient(96, 96, 96);
      draw(FloorModel, 0, 0, 1);  // his cell
      if (cells) cells();
      if (withHero) hero->Draw(false, 0, -std::min(y16, y20), heroZ, 0, ry, 0, 1);
    });
    // Returned as a copy, since the next call draws over Pixels and the pictures are compared with
    // one another.
    return Pixels;
  };
  // The solid stands in the cell around the origin, which reaches to 0.5 north. Gaps of 0.5 and
  // 0.39 put the hero at z = 1, the middle of his own cell, and at 0.89.
  const float northFace = 0.5f;
  for (float gap : {0.5f, 0.39f})
    for (int facing : {1, 5}) {
      const float heroZ = northFace + gap;
      // Two reference pictures without a solid. Where they differ is the hero, and a pixel of his
      // counts as hidden when the picture with the solid shows another colour there.
      const std::vector<uint32_t> floor = scene(heroZ, facing, nullptr, false),
                                  alone = scene(heroZ, facing, nullptr, true);
      // The top byte of a pixel is not colour, so it is masked off.
      auto same = [](uint32_t a, uint32_t b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); };
      int heroPixels = 0;
      for (size_t i = 0; i < alone.size(); ++i) heroPixels += !same(alone[i], floor[i]);
      // The limit below is a tenth of this count, which would mean little for a hero of a few
      // pixels or for one not drawn at all.
      ASSERT_GT(heroPixels, 1000) << "the hero is too small to judge";
      const size_t under = camera(heroZ, {0, 0, heroZ});
      for (const solid& s : solids) {
        SCOPED_TRACE(s.what + ", hero " + std::to_string(gap) + " from its face, facing " +
                     std::to_string(facing));
        const std::vector<uint32_t> with = scene(heroZ, facing, s.draw, true);
        EXPECT_TRUE(same(with[under], alone[under])) << "the ground under him is hidden";
        int hidden = 0;
        for (size_t i = 0; i < alone.size(); ++i)
          hidden += !same(alone[i], floor[i]) && !same(with[i], alone[i]);
        EXPECT_LE(hidden, heroPixels / 10)
            << hidden << " of " << heroPixels << " hero pixels hidden";
      }
    }
}

// The groups are loaded in the manifest's order on one device, and Label carries over from one to
// the next. A group that writes no label, such as the sprites and effects at the end, therefore
// shows the one before it, and a failure there would be reported under pylvas1.exp.
TEST_F(ManifestTest, LabelsStandBeforeTheLoadingStepsTheyCover) {
  Load(GameDir(), "gfx1024\\");
  const std::pair<tloadgroup, const char*> steps[] = {
      {tloadgroup::Songs, ""},
      {tloadgroup::FirstModels, ""},
      {tloadgroup::MenuSprites, ""},
      {tloadgroup::Models2To15, ""},
      {tloadgroup::Models16To25, ""},
      {tloadgroup::Models26To46, "Error loading spikes.exp"},
      {tloadgroup::Models47To51, "Error loading invispot.exp"},
      {tloadgroup::Models52To61, "Error loading killpot.exp"},
      {tloadgroup::Models62To91, "Error loading pylvas1.exp"},
      {tloadgroup::HudSprites, "Error loading pylvas1.exp"},
      {tloadgroup::Effects0To15, "Error loading pylvas1.exp"},
      {tloadgroup::Effects16To24, "Error loading pylvas1.exp"}};
  for (auto [group, label] : steps) {
    LoadManifestGroup(group, *Graphics, *Sprites, *Audio, Label);
    EXPECT_EQ(Label, label) << "after group " << int(group);
  }
}
