// Posing: key poses, blending, the bone matrices of a draw, attachment, and what a Draw sends
// to the device past the draw-state cache.
#include <gtest/gtest.h>

#include <cmath>

#include "common/devicefixture.h"
#include "engine/object3d.h"
#include "expfixture.h"
#include "fakedevice.h"

namespace {

using namespace drawingtest;

constexpr float R = 0.70710678f;  // cos and sin of pi/4

class PosingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateObjectCaches();
    SetDevice(&Device, 1);
    devicefixture::ResetDrawStateCache();
  }
  void TearDown() override { FreeObjectCaches(); }
  // The two-bone fixture as the writer writes it and the skinned reader reads it.
  t3dobject* LoadFixture(const texpfile& f, const std::string& name, bool skinned = true) {
    SaveExp(Folder.Host(name), f);
    ttexture* t = new ttexture;
    t->Name = Folder.Logical(f.TextureName);
    TextureCache->Items.push_back(t);
    const int32_t i = skinned ? Objects3D->LoadSkinned(&Device, Folder.Logical(name))
                              : Objects3D->LoadRigid(&Device, Folder.Logical(name));
    return Objects3D->Items[static_cast<size_t>(i)];
  }
  FakeDevice Device;
  TempFolder Folder{"posing"};
};

TEST_F(PosingTest, BoneMatricesAtAKeyPose) {
  t3dobject* m = LoadFixture(TwoBoneFixture(), "two.exp");
  m->SetPose(1);
  m->PoseSkeleton(false, 10, 0, 5, 0, 0, 0, 2);
  // Bone 0: RotY(pi/2), scaled by 2, moved to (10, 0, 5).
  ExpectMatrixNear(m->BoneWorld[0], {{0, 0, -2, 0}, {0, 2, 0, 0}, {2, 0, 0, 0}, {10, 0, 5, 1}});
  // Bone 1: RotX(pi/2) x T(0, 0, 2 x 0.5) x bone 0's matrix: its origin is bone 0's +Z, which
  // the turn about Y has brought to +X.
  ExpectMatrixNear(m->BoneModel[1], {{0, 0, -2, 0}, {2, 0, 0, 0}, {0, -2, 0, 0}, {2, 0, 0, 1}});
  ExpectMatrixNear(m->BoneWorld[1], {{0, 0, -2, 0}, {2, 0, 0, 0}, {0, -2, 0, 0}, {12, 0, 5, 1}});
  float x, y, z;
  m->BonePosition(1, x, y, z);  // relative to the model's position
  EXPECT_NEAR(x, 2, 1e-5);
  EXPECT_NEAR(y, 0, 1e-5);
  EXPECT_NEAR(z, 0, 1e-5);
}

TEST_F(PosingTest, BoneMatricesHalfwayBetweenTwoPoses) {
  t3dobject* m = LoadFixture(TwoBoneFixture(), "two.exp");
  m->BlendPoses(0, -1, 0, 1, 0.5f);
  EXPECT_FLOAT_EQ(m->Bones[0].ry, HalfPi / 2);
  EXPECT_FLOAT_EQ(m->Bones[1].rx, HalfPi / 2);
  m->PoseSkeleton(false, 0, 0, 0, 0, 0, 0, 1);
  ExpectMatrixNear(m->BoneWorld[0], {{R, 0, -R, 0}, {0, 1, 0, 0}, {R, 0, R, 0}, {0, 0, 0, 1}});
  // RotX(pi/4) x RotY(pi/4), placed at bone 0's +Z.
  ExpectMatrixNear(m->BoneWorld[1],
                   {{R, 0, -R, 0}, {0.5f, R, 0.5f, 0}, {0.5f, -R, 0.5f, 0}, {R, 0, R, 1}});
}

TEST_F(PosingTest, ModelRotationAndScaleOneAppliesNoScaling) {
  t3dobject* m = LoadFixture(TwoBoneFixture(), "two.exp");
  m->SetPose(0);
  // The model turned by pi/2 about Y and placed at (3, 4, 5): bone 1's rest point 1.0 along +Z
  // goes to +X. The model matrix holds the turn alone (unit axes, no scaling, no placement);
  // the world matrix adds the placement.
  m->PoseSkeleton(false, 3, 4, 5, 0, HalfPi, 0, 1.0f);
  float x, y, z;
  m->BonePosition(1, x, y, z);
  EXPECT_NEAR(x, 1, 1e-6);
  EXPECT_NEAR(z, 0, 1e-6);
  ExpectMatrixNear(m->BoneModel[1], {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 1}});
  ExpectMatrixNear(m->BoneWorld[1], {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {4, 4, 5, 1}});
  // A bone translation (0.5, 0, 0) is not doubled.
  texpfile f = TwoBoneFixture();
  f.Bones[1].tx = 0.5f;
  f.Bones[1].tz = 0;
  t3dobject* n = LoadFixture(f, "x.exp");
  n->PoseSkeleton(false, 0, 0, 0, 0, 0, 0, 1);
  n->BonePosition(1, x, y, z);
  EXPECT_FLOAT_EQ(x, 0.5f);
}

// Rotations about two axes at once compose X, then Y, then Z, both in a key pose and in the
// model's placement: RotX(pi/2) x RotY(pi/2) takes X to -Z, Y to X and Z to -Y.
TEST_F(PosingTest, TwoAxisRotationsTurnAboutXThenYThenZ) {
  texpfile f = TwoBoneFixture();
  f.Poses.push_back(Pose("tilt", {{HalfPi, HalfPi, 0}, {0, 0, 0}}));
  t3dobject* m = LoadFixture(f, "tilt.exp");
  struct Case {
    const char* what;
    int32_t pose;
    float rx, ry;
  } cases[] = {{"key pose", 2, 0, 0}, {"model placement", 0, HalfPi, HalfPi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->SetPose(c.pose);
    m->PoseSkeleton(false, 0, 0, 0, c.rx, c.ry, 0, 1);
    ExpectMatrixNear(m->BoneWorld[0], {{0, 0, -1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}});
    // Bone 1 sits 1.0 along bone 0's Z axis, which the two turns have brought to -Y.
    ExpectMatrixNear(m->BoneWorld[1], {{0, 0, -1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}, {0, -1, 0, 1}});
  }
}

TEST_F(PosingTest, AChildModelCarriedOnABone) {
  t3dobject* carrier = LoadFixture(TwoBoneFixture(), "two.exp");
  texpfile gun = TwoBoneFixture();
  gun.Bones.resize(1);
  gun.Bones[0].tx = 0.5f;  // the child's own offset along its X
  for (tskeleton& p : gun.Poses) p.Rotations.resize(1);
  for (tskinvertex& v : gun.Vertices) v.Bones[1] = 0;
  t3dobject* child = LoadFixture(gun, "gun.exp");

  carrier->SetPose(1);
  carrier->PoseSkeleton(false, 10, 0, 5, 0, 0, 0, 1);
  D3DXMATRIX hand;
  carrier->BoneMatrix(1, hand);
  ExpectMatrixNear(hand, {{0, 0, -1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}, {11, 0, 5, 1}});
  child->SetAttachMatrix(hand);
  child->PoseSkeleton(true, 0, 0, 0, 0, 0, 0, 1);
  // The child's +X 0.5 follows the hand's X axis (world -Z) from the hand's origin.
  ExpectMatrixNear(child->BoneWorld[0],
                   {{0, 0, -1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}, {11, 0, 4.5f, 1}});
  // BonePosition leaves the attach matrix out.
  float x, y, z;
  child->BonePosition(0, x, y, z);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(z, 0);
}

TEST_F(PosingTest, BoneQueriesBeforeTheFirstDrawAndOutOfRange) {
  t3dobject* m = LoadFixture(TwoBoneFixture(), "two.exp");
  float x = 9, y = 9, z = 9;
  m->BonePosition(1, x, y, z);  // identity matrices from the load on: finite, the origin
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  D3DXMATRIX b;
  m->BoneMatrix(0, b);
  ExpectMatrixNear(b, identity);
  m->PoseSkeleton(false, 3, 4, 5, 0, 0, 0, 1);
  x = y = z = 9;
  m->BonePosition(2, x, y, z);  // index B
  EXPECT_EQ(x + y + z, 0);
  m->BonePosition(-1, x, y, z);
  EXPECT_EQ(x + y + z, 0);
  m->BoneMatrix(2, b);
  ExpectMatrixNear(b, identity);
}

TEST_F(PosingTest, BlendPosesRangesAndRefusals) {
  t3dobject* m = LoadFixture(TwoBoneFixture(), "two.exp");
  struct Case {
    const char* what;
    int32_t first, last, from, to;
    float t;
    float bone0ry, bone1rx;  // after starting from pose 0
  };
  const float H = HalfPi;
  const Case cases[] = {
      {"all bones, t = 1", 0, -1, 0, 1, 1.0f, H, H},
      {"all bones, t = 0", 0, -1, 1, 0, 0.0f, H, H},
      {"bone 1 only", 1, 1, 0, 1, 1.0f, 0, H},
      {"first > last is swapped", 1, 0, 0, 1, 0.25f, H / 4, H / 4},
      {"t above 1", 0, -1, 0, 1, 1.5f, 0, 0},
      {"t below 0", 0, -1, 0, 1, -0.1f, 0, 0},
      {"pose beyond the spare", 0, -1, 0, 3, 1.0f, 0, 0},
      {"negative pose", 0, -1, -1, 1, 1.0f, 0, 0},
      {"first bone past the last", 2, -1, 0, 1, 1.0f, 0, 0},
      {"last bone past the last", 0, 2, 0, 1, 1.0f, 0, 0},
      {"the spare (zero) as the target", 0, -1, 1, 2, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->SetPose(0);
    m->BlendPoses(c.first, c.last, c.from, c.to, c.t);
    EXPECT_FLOAT_EQ(m->Bones[0].ry, c.bone0ry);
    EXPECT_FLOAT_EQ(m->Bones[1].rx, c.bone1rx);
  }
  // SetPose out of range changes nothing.
  m->SetPose(1);
  m->SetPose(3);
  m->SetPose(-1);
  EXPECT_FLOAT_EQ(m->Bones[0].ry, H);
}

TEST_F(PosingTest, SavedPoseBlendsFromWhereTheBonesAre) {
  t3dobject* m = LoadFixture(TwoBoneFixture(), "two.exp");
  m->BlendPoses(0, -1, 0, 1, 0.5f);
  const int32_t spare = m->SaveCurrentPose();
  EXPECT_EQ(spare, 2);
  m->BlendPoses(0, -1, spare, 0, 0.5f);
  EXPECT_FLOAT_EQ(m->Bones[0].ry, HalfPi / 4);
}

TEST_F(PosingTest, DrawSendsOnlyWhatDiffersFromTheCache) {
  t3dobject* m = LoadFixture(TwoBoneFixture(), "two.exp");
  t3dobject* tile = LoadFixture(TwoBoneFixture(), "tile.exp", false);
  Device.Log.clear();
  m->Draw(false, 0, 0, 0, 0, 0, 0, 1);
  // First Draw of the run: blending on (skinned), stream, texture (the entry has none), and
  // every stage state that differs from 0; seven vertices make two triangles.
  const std::vector<std::string> first = {"RS 167=1",  "RS 151=1",   "STREAM 40",
                                          "FVF 4376",  "TEX 0=none", "TSS 0:1=4",
                                          "TSS 0:2=2", "TSS 0:4=1",  "DRAW 0,2"};
  EXPECT_EQ(Device.Log, first);
  ASSERT_GE(Device.World.size(), 2u);
  Device.Log.clear();
  m->Draw(false, 1, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(Device.Log, std::vector<std::string>{"DRAW 0,2"});
  // Set for one Draw only: add the diffuse colour to itself, no texture.
  Device.Log.clear();
  m->SetStageStates(D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_DISABLE);
  m->Draw(false, 0, 0, 0, 0, 0, 0, 1);
  m->Draw(false, 0, 0, 0, 0, 0, 0, 1);
  const std::vector<std::string> once = {"TSS 0:1=7", "TSS 0:2=0", "DRAW 0,2",
                                         "TSS 0:1=4", "TSS 0:2=2", "DRAW 0,2"};
  EXPECT_EQ(Device.Log, once);
  // A rigid model after it: blending off, its own stream; it draws with bone 0's matrix.
  Device.Log.clear();
  tile->Draw(false, 0, 0, 0, 0, 0, 0, 1);
  const std::vector<std::string> rigid = {"RS 167=0", "RS 151=0", "STREAM 32", "FVF 274",
                                          "DRAW 0,2"};
  EXPECT_EQ(Device.Log, rigid);
}

}  // namespace
