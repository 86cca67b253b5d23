// What the creatures, particles, shots and the gun send to the device when they draw: a
// recording device, one small model for every manifest entry, the play field's seen grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/dgraphics.h"
#include "engine/fakedevice.h"
#include "engine/object3d.h"
#include "playfield.h"
#include "world/missiles.h"
#include "world/monsters.h"

namespace {
using drawingtest::FakeDevice;
using drawingtest::FakeVertexBuffer;

constexpr double Pi = std::numbers::pi;

// 21 bones side by side at the origin, feet (16 and 20) raised a little, 16 key poses; one
// triangle.
texpfile SmallModel() {
  texpfile f;
  for (int i = 0; i < 3; i++) {
    tskinvertex v{};
    v.x = float(i);
    v.Weight = 1;
    f.Vertices.push_back(v);
  }
  for (int i = 0; i < 21; i++) f.Bones.push_back(tbone{-1, 0, 0, 0, 0, 0, 0});
  // The three heights differ, so a test can tell from the drawn position which bone was used, and
  // they are exact in binary.
  f.Bones[16].ty = 0.25f;
  f.Bones[20].ty = 0.125f;
  f.Bones[10].ty = 0.5f;
  for (int p = 0; p < 16; p++) {
    tskeleton k;
    // Zero rotations in every pose keep the bones at rest whichever pose is chosen.
    k.Rotations.assign(21, D3DVECTOR{0, 0, 0});
    f.Poses.push_back(k);
  }
  return f;
}

// Play field with a recording device behind it. Tests place creatures, particles or shots, call a
// draw function, then read the device log and the matrices left in the shared models.
class Drawing : public PlayField {
 public:
  void SetUp() override {
    PlayField::SetUp();
    CreateObjectCaches();
    SetDevice(&device, 1);
    // Model numbers index Objects3D->Items directly, so there must be one entry per manifest
    // entry, in manifest order.
    for (int i = 0; i < ManifestModelCount; i++) {
      auto* m = new t3dobject(&device);
      m->AssignExp(SmallModel(), ManifestModels[i].Skinned);
      m->VertexBuffer = new FakeVertexBuffer(64);
      Objects3D->Items.push_back(m);
    }
    graphics.Device = &device;
    form.Graphics = &graphics;
    // Three different values, so that a log entry restoring the level's light cannot be mistaken
    // for a grey one.
    AmbientR = 10;
    AmbientG = 20;
    AmbientB = 30;
  }
  void TearDown() override {
    // The device is a member of the fixture, so the borrowed pointer is dropped before the rest is
    // torn down.
    graphics.Device = nullptr;
    FreeObjectCaches();
    PlayField::TearDown();
  }
  // Counts log entries that begin with DRAW. Inside this fixture the name hides the list of random
  // draws.
  size_t Draws() const {
    return size_t(std::count_if(device.Log.begin(), device.Log.end(),
                                [](const std::string& s) { return s.rfind("DRAW", 0) == 0; }));
  }
  bool Logged(const std::string& entry) const {
    return std::find(device.Log.begin(), device.Log.end(), entry) != device.Log.end();
  }
  // Refers to the live matrix of a model shared by everything drawn with it, so the next draw of
  // that model changes what it shows. _41 to _43 hold the position.
  static const D3DXMATRIX& Placed(int32_t model) {
    return Objects3D->Items[size_t(model)]->BoneWorld[0];
  }
  // Render state 139 is Direct3D's ambient colour, packed as 0xRRGGBB: 10, 20, 30 gives 660510.
  static std::string Ambient(int r, int g, int b) {
    return "RS 139=" + std::to_string((r << 16) | (g << 8) | b);
  }

  FakeDevice device;
  TDGraphics graphics;
};

TEST_F(Drawing, ParticlesOnlyOnSeenCellsShotsEverywhere) {
  World[5][5].Visible = 0;
  World[6][6].Visible = 0;
  AddParticle(ModelBlood, 5, 1, 5, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  AddParticle(ModelShell, 7, 1.5f, 8, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  AddParticle(999, 7, 1.5f, 8, 0, 0, 0, 0, 0, 0, 1, 1, 1);  // no such model: not drawn
  DrawParticles();
  // Only the shell counts: the blood lies on an unseen cell and 999 has no model.
  EXPECT_EQ(Draws(), 1u);
  EXPECT_FLOAT_EQ(Placed(ModelShell)._41, 7);
  EXPECT_FLOAT_EQ(Placed(ModelShell)._42, 1.5f);
  device.Log.clear();
  // Cell (6, 6) is unseen, yet this shot must still be drawn.
  Shots.push_back({6, 1.2f, 6, 1});
  Shots.push_back({8, 1.2f, 9, 3});
  DrawShots();
  EXPECT_EQ(Draws(), 2u);
  // The last one drawn: direction 3, turned (3 + 1) x 45 degrees, the shot's height.
  const D3DXMATRIX& m = Placed(ModelShot);
  EXPECT_FLOAT_EQ(m._41, 8);
  EXPECT_FLOAT_EQ(m._42, 1.2f);
  EXPECT_NEAR(m._11, std::cos(Pi), 1e-6);
}

TEST_F(Drawing, WalkersStandOnTheirLowerFootFacingTheirDirection) {
  AddZombie(4, 5);
  Creatures[0]->Dir = 3;
  World[9][9].Visible = 0;
  AddZombie(9, 9);
  DrawCreatures();
  EXPECT_EQ(Draws(), 1u) << "the unseen one is not drawn";
  // BonePosition answers from the previous draw of the shared model: at rest, the lower foot.
  Creatures[0]->Draw();
  const D3DXMATRIX& m = Placed(ModelZombie);
  EXPECT_FLOAT_EQ(m._41, 4);
  // The model is lowered by the height of its lower foot, bone 20 at 0.125 rather than bone 16 at
  // 0.25, so that foot touches the floor.
  EXPECT_FLOAT_EQ(m._42, -0.125f);
  EXPECT_FLOAT_EQ(m._43, 5);
  EXPECT_NEAR(std::atan2(m._31, m._11), (3 - 5) * Pi / 4, 1e-6) << "turned by (Dir - 5) x 45";
}

TEST_F(Drawing, WarriorFlashesWhileTheShieldHolds) {
  AddWarrior(4, 5);
  Creatures[0]->ShieldTimer = 200;
  Creatures[0]->Draw();
  // State 60 is the texture factor. Stage 1 blends by that factor's alpha (operation 14) between
  // the current colour and the factor's white: 0x37 is 55 of 255, so about 22% of the model's own
  // colour remains.
  EXPECT_TRUE(Logged("RS 60=" + std::to_string(0x37FFFFFFu)));
  EXPECT_TRUE(Logged("TSS 1:1=14"));
  EXPECT_TRUE(Logged("TSS 1:2=1"));
  EXPECT_TRUE(Logged("TSS 1:3=3"));
  EXPECT_TRUE(Logged("TSS 1:4=14"));
  EXPECT_EQ(device.Log.back(), "TSS 1:1=1") << "stage 1 off after the draw";
  device.Log.clear();
  Creatures[0]->ShieldTimer = 0;
  Creatures[0]->Draw();
  EXPECT_FALSE(Logged("TSS 1:1=14"));
  // Stage 1 is switched off even without a shield, so the flash cannot leak into later draws.
  EXPECT_EQ(device.Log.back(), "TSS 1:1=1");
}

TEST_F(Drawing, GhostIsTranslucentInGreyLight) {
  AddGhost(4, 5);
  Creatures[0]->Draw();
  // Blending on, source alpha against inverse source alpha, alpha modulated in stage 0, then grey
  // ambient; all of it must come before the first draw.
  std::vector<std::string> want = {"RS 27=1", "RS 19=5", "RS 20=6", "TSS 0:4=4",
                                   Ambient(128, 128, 128)};
  // Guards the comparison below, which reads as many log entries as the list holds.
  ASSERT_GE(device.Log.size(), want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), device.Log.begin()));
  // The level's light comes back first and blending goes off last; otherwise whatever is drawn
  // next would be grey or translucent.
  EXPECT_EQ(device.Log[device.Log.size() - 2], Ambient(10, 20, 30));
  EXPECT_EQ(device.Log.back(), "RS 27=0");
  // Hung by bone 10 of the model's previous draw.
  Creatures[0]->Draw();
  EXPECT_FLOAT_EQ(Placed(ModelGhost)._42, -0.5f);
}

TEST_F(Drawing, AFreshStoneGlowsAndGrowsIn) {
  AddStone(3, 4, 5, 0);
  Creatures[0]->Update();
  Creatures[0]->Draw();
  // Size is the Single nearest 0.1, a hair above it: (1 - Size) x 255 is just below 229.5.
  EXPECT_EQ(device.Log.front(), Ambient(229, 229, 229));
  EXPECT_TRUE(Logged(Ambient(10, 20, 30)));
  const D3DXMATRIX& m = Placed(ModelRock);
  EXPECT_FLOAT_EQ(m._42, 0.5f);
  // The length of a matrix row is the scale, whatever way the stone is turned.
  EXPECT_NEAR(std::hypot(m._11, m._12, m._13), 0.1, 1e-6) << "drawn at its size";
  // The first update left the stone at 0.1; ten more bring it to full size, where the glow ends.
  for (int k = 0; k < 10; k++) Creatures[0]->Update();
  device.Log.clear();
  Creatures[0]->Draw();
  EXPECT_FALSE(Logged(Ambient(10, 20, 30))) << "full size: the level's light all along";
  EXPECT_EQ(Draws(), 1u);
}

TEST_F(Drawing, ArrowCastsAShadowOverFloorOnly) {
  AddArrow(3, 4, 5);
  World[4][5].Height = -0.25f;
  Creatures[0]->Draw();
  EXPECT_EQ(Draws(), 2u);
  // The shadow takes the floor height of the arrow's cell, not the arrow's own height. It is drawn
  // under black ambient light, which must be undone afterwards.
  EXPECT_FLOAT_EQ(Placed(ModelArrowShadow)._42, -0.25f);
  EXPECT_TRUE(Logged(Ambient(0, 0, 0)));
  EXPECT_EQ(device.Log.back(), Ambient(10, 20, 30));
  device.Log.clear();
  Hole(4, 5);
  Creatures[0]->Draw();
  // Over a hole there is no floor to catch a shadow, so only the arrow is drawn.
  EXPECT_EQ(Draws(), 1u);
  AddBlob(6, 6);
  device.Log.clear();
  Creatures[1]->Draw();
  // A blob sends nothing at all to the device, not even a state change.
  EXPECT_TRUE(device.Log.empty());
}

TEST_F(Drawing, GunInHandFlameAndMuzzleLight) {
  Player().Own = {true, true, true, true};
  Player().Gun = 3;
  Player().AmmoCurrent[3] = 5;
  TeleportFade = 0.5f;
  DrawGunInHand();
  EXPECT_EQ(Draws(), 1u);
  // Halfway through the teleport fade the gun is drawn at three quarters of its size.
  EXPECT_NEAR(std::hypot(Placed(ModelWeapon[3])._11, Placed(ModelWeapon[3])._12,
                         Placed(ModelWeapon[3])._13),
              0.75, 1e-6);
  device.Log.clear();
  // Set before firing because the flame is placed at MuzzlePoint.
  SetMuzzlePoint();
  FireGun(true);
  DrawMuzzleLight();
  DrawMuzzleFlame();
  // The muzzle light adds no draw of its own; it shows only as white ambient, and the level's
  // light is back by the end.
  EXPECT_EQ(Draws(), 1u) << "the flame";
  EXPECT_TRUE(Logged(Ambient(255, 255, 255)));
  EXPECT_EQ(device.Log.back(), Ambient(10, 20, 30));
  EXPECT_FLOAT_EQ(Placed(ModelFlame)._41, MuzzlePoint.X);
  // No gun in hand: nothing in the hand, no flame.
  Player().Gun = 0;
  device.Log.clear();
  DrawGunInHand();
  DrawMuzzleFlame();
  EXPECT_EQ(Draws(), 0u);
}

}  // namespace
