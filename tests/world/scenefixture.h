#pragma once
// A level on a real device, offscreen: small models written with the engine's writer (a
// floor tile, a wall, a goal tile, the player, his blob shadow and the ledge mask), solid
// textures, the font as solid boxes, the game form with its engine objects, and helpers that
// find where the camera puts a world point and read the presented frame back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/devicefixture.h"
#include "engine/dgraphics.h"
#include "engine/dtimer.h"
#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "platform/win32/msgbox.h"
#include "world/creatures.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/scene.h"
#include "world/unit1.h"
#include "world/weapons.h"
#include "world/world.h"

namespace scenetest {

struct Rgb {
  int r, g, b;
};
inline std::ostream& operator<<(std::ostream& o, Rgb c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline int Brightness(Rgb c) { return c.r + c.g + c.b; }

// A box from (x0, y0, z0) to (x1, y1, z1), every face in both windings so culling never hides
// it; all on bone 0.
inline void Box(texpfile& f, float x0, float y0, float z0, float x1, float y1, float z1) {
  auto quad = [&](D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, D3DVECTOR d, D3DVECTOR n) {
    const D3DVECTOR order[12] = {a, b, c, a, c, d, a, c, b, a, d, c};
    for (const D3DVECTOR& p : order) {
      tskinvertex v{};
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
      v.Weight = 1.0f;
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
      v.u = v.v = 0.5f;
      f.Vertices.push_back(v);
    }
  };
  quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0});  // top
  if (y1 > y0) {
    quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {0, 0, -1});
    quad({x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {0, 0, 1});
    quad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {-1, 0, 0});
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0});
  }
}

class SceneTest : public ::testing::Test {
 protected:
  static constexpr uint32_t FloorTexel = 0xFF00C800, WallTexel = 0xFFC80000,
                            PlayerTexel = 0xFF0000FF, GoalTexel = 0xFFC8C800,
                            ShadowTexel = 0x80000000;

  void SetUp() override {
    SetMessageBoxHook([this](const MessageBoxRecord& r) { Boxes.push_back(r); });
    // A fresh folder, never one that another run made.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarnwick-scene-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    CreateObjectCaches();
  }
  void TearDown() override {
    Close();
    FreeObjectCaches();
    std::filesystem::remove_all(Folder);
    SetMessageBoxHook(nullptr);
  }

  // A device of w x h with the given depth format, the sprite list, font, models and sprites
  // of the fixture, and the game form holding them.
  void Open(int w, int h, D3DFORMAT depth = D3DFMT_D24S8) {
    Close();
    Width = w;
    Height = h;
    ScreenWidth = w;
    ScreenHeight = h;
    LayoutScaleX = float(w / 1600.0);
    LayoutScaleY = float(h / 1200.0);
    TextureDir = "gfx1024\\";
    Graphics = new TDGraphics;
    Graphics->Init(nullptr);
    ASSERT_TRUE(Graphics->CreateDevice(0, w, h, false, D3DFMT_X8R8G8B8, 1, depth));
    SetDevice(Graphics->Device, 1);
    Sprites = new td2dsprites(Graphics->Sprite);
    FontSprites = Sprites;
    Cached(FontPicture, Solid(256, 128, 0xFFFFFFFF));
    BuildFont(*Sprites);
    Cached("white.png", Solid(1, 1, 0xFFFFFFFF));
    SpriteWhite = Sprites->AddSprite("white.png", 0, 0, 1, 1, false);
    SpriteStartMark = Sprites->AddSprite("white.png", 0, 0, 1, 1, false);
    LoadModels();
    Form.Graphics = Graphics;
    Form.Sprites = Sprites;
    Form1 = &Form;
  }
  void Close() {
    Form1 = nullptr;
    Form.Graphics = nullptr;
    Form.Sprites = nullptr;
    FontSprites = nullptr;
    ClearCreatures();
    Particles.clear();
    Shots.clear();
    delete Sprites;
    Sprites = nullptr;
    FreeObjectCaches();
    CreateObjectCaches();
    devicefixture::ResetDrawStateCache();
    delete Graphics;
    Graphics = nullptr;
  }

  IDirect3DTexture8* Solid(UINT w, UINT h, uint32_t argb) {
    return devicefixture::SolidTexture(Graphics->Device, w, h, argb);
  }
  void Cached(const std::string& name, IDirect3DTexture8* texture) {
    devicefixture::CacheTexture(name, texture);
  }
  int32_t Model(const std::string& name, uint32_t texel, const texpfile& f, bool skinned) {
    texpfile file = f;
    file.TextureName = name + ".png";
    if (file.Bones.empty()) file.Bones.push_back(tbone{-1, 0, 0, 0, 0, 0, 0});
    SaveExp((Folder / (name + ".exp")).string(), file);
    Cached(Folder.string() + "\\" + name + ".png", Solid(2, 2, texel));
    const std::string path = Folder.string() + "\\" + name + ".exp";
    return skinned ? Objects3D->LoadSkinned(Graphics->Device, path)
                   : Objects3D->LoadRigid(Graphics->Device, path);
  }
  // Index 0 is a model that draws nothing; every model global not given a shape of its own
  // points there.
  void LoadModels() {
    texpfile none;
    Box(none, 0, 0, 0, 0, 0, 0);
    const int32_t nothing = Model("none", 0xFFFFFFFF, none, false);
    for (int32_t i = 0; i < ManifestModelCount; i++)
      if (ManifestModels[i].Global) *ManifestModels[i].Global = nothing;
    texpfile tile, wall, player, shadow, mask;
    Box(tile, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f);
    FloorModel = Model("floor", FloorTexel, tile, false);
    ModelGoal = Model("goal", GoalTexel, tile, false);
    Box(wall, -0.5f, 0, -0.5f, 0.5f, 1.0f, 0.5f);
    ModelWall = Model("wall", WallTexel, wall, false);
    Box(player, -0.2f, 0, -0.2f, 0.2f, 1.5f, 0.2f);
    for (int i = 1; i < 21; i++) player.Bones.push_back(tbone{0, 0, 0, 0, 0, 0, 0});
    player.Bones.insert(player.Bones.begin(), tbone{-1, 0, 0, 0, 0, 0, 0});
    ModelPlayer = Model("player", PlayerTexel, player, true);
    Box(shadow, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f);
    ModelShadow = Model("shadow", ShadowTexel, shadow, false);
    Box(mask, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f);
    ModelMask = Model("mask", 0xFFFFFFFF, mask, false);
  }

  // An open, seen floor with the player at (x, z), standing, with full energy.
  void FloorWorld(float x, float z) {
    for (int32_t i = 0; i < GridSize; i++)
      for (int32_t k = 0; k < GridSize; k++) {
        World[i][k] = tcell{};
        World[i][k].Model = FloorModel;
        World[i][k].Visible = 2;
        World[i][k].Period = 100;
      }
    PlayerX = x;
    PlayerZ = z;
    PlayerY = 0;
    PlayerDir = 5;
    LightR = LightG = LightB = 255;
    LightDirX = 0;
    LightDirY = -1;
    LightDirZ = 0;
    LightPower = 0.8f;
    AmbientR = AmbientG = AmbientB = 80;
    AmbientPower = 0.4f;
    Zoom = 0;
    DeathFade = FinishFade = 0;
    SpeedTimer = BlessTimer = InvincibleTimer = InvisibleTimer = 0;
    JumpGuide = false;
    TeleportFade = 1.0f;
    StartMarkY = 0;
    CurrentPlayer = 1;
    Players[1] = tplayer{};
    Players[1].Lives = 3;
    Players[1].Energy = 100;
    Players[1].Jump = 100;
  }

  // The pixel at which the camera of this frame shows world point (x, y, z).
  void Project(float x, float y, float z, int& px, int& py) const {
    const double k = 1 + Zoom / 200.0;
    D3DXVECTOR3 eye(PlayerX, float(9 * k + FinishFade / 20.0),
                    float(PlayerZ - 3 * k - FinishFade / 20.0)),
        at(PlayerX, 0, PlayerZ), up(0, 1, 0);
    D3DXMATRIX view, proj, both;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.785398f, 1.0f, 5, 25);
    D3DXMatrixMultiply(&both, &view, &proj);
    D3DXVECTOR3 p(x, y, z), out;
    D3DXVec3TransformCoord(&out, &p, &both);
    px = int((out.x + 1) / 2 * Width);
    py = int((1 - out.y) / 2 * Height);
  }

  // Reads the presented frame.
  void ReadFront() {
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(Graphics->Device->CreateImageSurface(UINT(Width), UINT(Height), D3DFMT_A8R8G8B8, &s),
              D3D_OK);
    ASSERT_EQ(Graphics->Device->GetFrontBuffer(s), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(s->LockRect(&locked, nullptr, 0), D3D_OK);
    Pixels.assign(size_t(Width) * Height, 0);
    for (int y = 0; y < Height; ++y)
      std::memcpy(&Pixels[size_t(y) * Width],
                  static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                  size_t(Width) * 4);
    s->UnlockRect();
    s->Release();
  }
  // Draws this frame's scene and reads it back.
  void Draw(uint16_t frame = 1, bool creator = false, bool pause = false) {
    DrawSceneFrame(Form, frame, creator, pause);
    ReadFront();
  }
  Rgb At(int x, int y) const {
    const uint32_t p = Pixels[size_t(y) * Width + x];
    return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
  }
  Rgb AtWorld(float x, float y, float z) const {
    int px, py;
    Project(x, y, z, px, py);
    EXPECT_TRUE(px >= 0 && px < Width && py >= 0 && py < Height) << x << " " << z;
    return At(std::clamp(px, 0, Width - 1), std::clamp(py, 0, Height - 1));
  }

  std::filesystem::path Folder;
  TForm1 Form;
  TDGraphics* Graphics = nullptr;
  td2dsprites* Sprites = nullptr;
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  std::vector<MessageBoxRecord> Boxes;
};

}  // namespace scenetest
