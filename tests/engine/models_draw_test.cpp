// Models on a real device, read back: a rigid model placed by bone 0, a skinned model bent by
// its bones, and the one-draw stage states.
#include <gtest/gtest.h>

#include "drawfixture.h"
#include "expfixture.h"

namespace {

using namespace drawingtest;

class ModelsDrawTest : public DrawTest {
 protected:
  // Identity view and projection: world x, y in -1..1 map straight onto the screen; lighting
  // gives white (full ambient), so the texture's colour shows unchanged.
  void Scene(const std::function<void()>& draw) {
    Frame(0x000000, [&] {
      Graphics->BeginScene(0.0f, 1.0f);
      Graphics->SetAmbient(255, 255, 255);
      D3DXMATRIX identity;
      D3DXMatrixIdentity(&identity);
      Graphics->Device->SetTransform(D3DTS_VIEW, &identity);
      Graphics->Device->SetTransform(D3DTS_PROJECTION, &identity);
      Graphics->Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      draw();
    });
  }
  // The pixel under world point (x, y).
  Rgb World(float x, float y) const {
    return At(static_cast<int>((x + 1) / 2 * Width), static_cast<int>((1 - y) / 2 * Height));
  }
  t3dobject* Load(const texpfile& f, bool skinned) {
    SaveExp(Folder.Host("m.exp"), f);
    const int32_t i = skinned ? Objects3D->LoadSkinned(Graphics->Device, Folder.Logical("m.exp"))
                              : Objects3D->LoadRigid(Graphics->Device, Folder.Logical("m.exp"));
    return Objects3D->Items[static_cast<size_t>(i)];
  }
  // A square of side 2h centred on (cx, cy) at depth 0.5, all of it on bone b.
  static void Square(texpfile& f, float cx, float cy, float h, uint8_t b) {
    const float xs[6] = {-1, -1, 1, -1, 1, 1}, ys[6] = {-1, 1, 1, -1, 1, -1};
    for (int i = 0; i < 6; ++i) {
      tskinvertex v = SkinVertex(cx + h * xs[i], cy + h * ys[i], 0.5f, 1.0f, b, 0);
      v.nx = v.ny = 0;
      v.nz = -1;
      v.u = v.v = 0.5f;
      f.Vertices.push_back(v);
    }
  }
  TempFolder Folder{"models-draw"};
};

TEST_F(ModelsDrawTest, RigidModelIsPlacedByBoneZero) {
  ASSERT_NO_FATAL_FAILURE(Open(200, 200));
  Cached(Folder.Logical("skin.png"), Solid(4, 4, 0xFF00C800));
  texpfile f;
  f.TextureName = "skin.png";
  Square(f, 0, 0, 0.2f, 0);
  f.Bones = {tbone{-1, 0, 0, 0, 0, 0, 0}, tbone{0, 0.5f, 0, 0, 0, 0, 0}};
  t3dobject* m = Load(f, false);
  const Rgb green{0, 200, 0}, black{0, 0, 0};
  Scene([&] { m->Draw(false, 0.5f, 0, 0, 0, 0, 0, 1.0f); });
  EXPECT_PRED2(SameColour, World(0.5f, 0), green);
  EXPECT_PRED2(SameColour, World(0, 0), black);
  // Scale 0.5 about the model's own origin, then the move.
  Scene([&] { m->Draw(false, -0.5f, 0, 0, 0, 0, 0, 0.5f); });
  EXPECT_PRED2(SameColour, World(-0.5f, 0.05f), green);
  EXPECT_PRED2(SameColour, World(-0.5f, 0.15f), black);
}

TEST_F(ModelsDrawTest, SkinnedModelBendsWithItsBones) {
  ASSERT_NO_FATAL_FAILURE(Open(200, 200));
  Cached(Folder.Logical("skin.png"), Solid(4, 4, 0xFF00C800));
  texpfile f;
  f.TextureName = "skin.png";
  Square(f, 0, 0.6f, 0.15f, 0);  // on the root
  Square(f, 0.5f, 0, 0.15f, 1);  // on the child
  f.Bones = {tbone{-1, 0, 0, 0, 0, 0, 0}, tbone{0, 0, 0, 0, 0, 0, 0}};
  f.Poses.push_back(Pose("rest", {{0, 0, 0}, {0, 0, 0}}));
  f.Poses.push_back(Pose("turned", {{0, 0, 0}, {0, 0, 2 * HalfPi}}));  // half a turn about Z
  t3dobject* m = Load(f, true);
  const Rgb green{0, 200, 0}, black{0, 0, 0};
  m->SetPose(0);
  Scene([&] { m->Draw(false, 0, 0, 0, 0, 0, 0, 1.0f); });
  EXPECT_PRED2(SameColour, World(0, 0.6f), green);
  EXPECT_PRED2(SameColour, World(0.5f, 0), green);
  EXPECT_PRED2(SameColour, World(-0.5f, 0), black);
  m->SetPose(1);
  Scene([&] { m->Draw(false, 0, 0, 0, 0, 0, 0, 1.0f); });
  EXPECT_PRED2(SameColour, World(0, 0.6f), green);  // the root's square stays
  EXPECT_PRED2(SameColour, World(-0.5f, 0), green);
  EXPECT_PRED2(SameColour, World(0.5f, 0), black);
}

TEST_F(ModelsDrawTest, StageStatesApplyToOneDraw) {
  ASSERT_NO_FATAL_FAILURE(Open(200, 200));
  Cached(Folder.Logical("skin.png"), Solid(4, 4, 0xFF006400));
  texpfile f;
  f.TextureName = "skin.png";
  Square(f, 0, 0, 0.2f, 0);
  f.Bones = {tbone{-1, 0, 0, 0, 0, 0, 0}};
  t3dobject* m = Load(f, false);
  Scene([&] {
    m->SetStageStates(D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_DISABLE);
    m->Draw(false, -0.5f, 0, 0, 0, 0, 0, 1.0f);  // untextured, the diffuse added to itself
    m->Draw(false, 0.5f, 0, 0, 0, 0, 0, 1.0f);   // textured again
  });
  EXPECT_PRED2(SameColour, World(-0.5f, 0), (Rgb{255, 255, 255}));
  EXPECT_PRED2(SameColour, World(0.5f, 0), (Rgb{0, 100, 0}));
}

}  // namespace
