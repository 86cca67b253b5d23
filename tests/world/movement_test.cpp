#include "world/movement.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/object3d.h"
#include "engine/settings.h"
#include "platform/dinput8/testdevices.h"
#include "worldfixture.h"

namespace {

// USB usage numbers of the default movement keys.
constexpr int UsbRight = 79, UsbLeft = 80, UsbDown = 81, UsbUp = 82, UsbSpace = 44;

class MoveTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    input = std::make_unique<tdinput>();
    ASSERT_TRUE(input->Init(nullptr, nullptr));
    SimulateFocus(false);  // keys left down by an earlier test are let go
    SimulateFocus(true);
    input->UpdateKeyboard();
    form.Input = input.get();
  }
  void TearDown() override {
    SimulateFocus(false);
    SimulateFocus(true);
    input->UpdateKeyboard();
    form.Input = nullptr;
    input->Release();
    input.reset();
    PlayTest::TearDown();
  }
  void Hold(std::initializer_list<int> keys) {
    SimulateFocus(false);
    SimulateFocus(true);
    for (int k : keys) SimulateKey(k, true);
  }
  // n frames of the player step as the level loop runs it: keyboard update, the step, then
  // the facing.
  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      input->UpdateKeyboard();
      MovePlayer();
      if (MoveDir >= 1 && MoveDir <= 8) PlayerDir = MoveDir;
    }
  }
  std::unique_ptr<tdinput> input;
};

TEST_F(MoveTest, ControlsGiveDirections) {
  struct {
    std::initializer_list<int> keys;
    int32_t dir;
  } cases[] = {{{UsbUp}, 1},
               {{UsbUp, UsbRight}, 2},
               {{UsbRight}, 3},
               {{UsbDown, UsbRight}, 4},
               {{UsbDown}, 5},
               {{UsbDown, UsbLeft}, 6},
               {{UsbLeft}, 7},
               {{UsbUp, UsbLeft}, 8},
               {{UsbUp, UsbDown}, 5},            // one device: down wins
               {{UsbLeft, UsbRight}, 3},         // right wins
               {{UsbUp, UsbDown, UsbLeft}, 6},   // so down and left
               {{UsbUp, UsbLeft, UsbRight}, 3},  // right, whatever else
               {{}, 0}};
  for (const auto& c : cases) {
    Hold(c.keys);
    PlayerX = PlayerZ = 25;
    Frames(1);
    EXPECT_EQ(MoveDir, c.dir) << c.dir;
  }
}

TEST_F(MoveTest, WalkingSteps) {
  struct {
    std::initializer_list<int> keys;
    int32_t speedTimer;
    float dx, dz;
  } cases[] = {{{UsbUp}, 0, 0, 0.16f},
               {{UsbRight}, 0, 0.16f, 0},
               {{UsbDown, UsbLeft}, 0, -0.13f, -0.13f},
               {{UsbUp}, 50, 0, 0.32f},
               {{UsbUp, UsbRight}, 50, 0.26f, 0.26f}};
  for (const auto& c : cases) {
    Hold(c.keys);
    PlayerX = PlayerZ = 25;
    SpeedTimer = c.speedTimer;
    Frames(1);
    EXPECT_NEAR(PlayerX - 25, c.dx, 1e-5);
    EXPECT_NEAR(PlayerZ - 25, c.dz, 1e-5);
  }
}

TEST_F(MoveTest, JumpMeter) {
  Hold({UsbSpace});
  Frames(1);
  EXPECT_FLOAT_EQ(PlayerVY, 0.45f);  // 0.5 take-off, then one frame of gravity
  EXPECT_FLOAT_EQ(PlayerY, 0.5f);
  EXPECT_EQ(Players[1].Jump, 50);
  Hold({});
  while (PlayerY > 0) Frames(1);
  EXPECT_EQ(PlayerVY, 0.0f);
  EXPECT_EQ(Players[1].Jump, 50);
  Frames(1);
  EXPECT_EQ(Players[1].Jump, 58);
  Frames(1);
  EXPECT_EQ(Players[1].Jump, 66);
  Frames(10);
  EXPECT_EQ(Players[1].Jump, 100);

  JumpGuide = true;
  Hold({UsbSpace});
  Frames(1);
  EXPECT_EQ(Players[1].Jump, 100);
  JumpGuide = false;
}

TEST_F(MoveTest, WalkIntoAWallAndSlideAlongIt) {
  for (int x = 0; x < 50; x++) World[x][27] = WallCell();
  Hold({UsbUp});
  Frames(30);
  EXPECT_EQ(PlayerX, 25.0f);  // the wall covers both corners: no slide
  // Stopped at the first position whose probes, two steps ahead, reach into the wall row.
  EXPECT_GE(PlayerZ + 0.55f, 26.5f);
  EXPECT_LT(PlayerZ + 0.55f - 0.16f, 26.5f);
  float z = PlayerZ;
  Frames(5);
  EXPECT_EQ(PlayerZ, z);

  // Only the right front corner touches a wall: slide left, 0.056 a frame, then walk on.
  for (int x = 0; x < 50; x++) World[x][27] = FloorCell();
  World[26][27] = WallCell();
  PlayerX = 25.3f;
  PlayerZ = 26.0f;
  Frames(1);
  EXPECT_NEAR(PlayerX, 25.3f - 0.056f, 1e-5);
  EXPECT_EQ(PlayerZ, 26.0f);
  Frames(40);
  EXPECT_LT(PlayerX, 25.22f);
  EXPECT_GT(PlayerZ, 28.0f);
}

TEST_F(MoveTest, DiagonalBlockedAheadMovesAlongOneAxis) {
  for (int x = 0; x < 50; x++) World[x][27] = WallCell();
  PlayerZ = 26.0f - 0.05f;
  Hold({UsbUp, UsbRight});
  Frames(1);
  EXPECT_NEAR(PlayerX, 25.13f, 1e-5);
  EXPECT_EQ(PlayerZ, 25.95f);
}

TEST_F(MoveTest, JumpAOneCellHole) {
  World[25][27] = HoleCell();
  PlayerZ = 26.0f;
  Hold({UsbUp, UsbSpace});
  Frames(1);
  Hold({UsbUp});
  float lowest = 0;
  for (int i = 0; i < 30; i++) {
    Frames(1);
    if (CellOf(PlayerZ) == 27) lowest = std::min(lowest, PlayerY);
  }
  EXPECT_GE(lowest, 0.0f);
  EXPECT_GT(PlayerZ, 28.0f);
  EXPECT_EQ(PlayerY, 0.0f);
  EXPECT_EQ(PlayerVY, 0.0f);
}

TEST_F(MoveTest, FallIntoAHole) {
  World[25][25] = HoleCell();
  Frames(1);
  EXPECT_FLOAT_EQ(PlayerY, 0.0f);
  EXPECT_FLOAT_EQ(PlayerVY, -0.05f);
  Frames(1);
  EXPECT_FLOAT_EQ(PlayerY, -0.05f);
  Frames(20);
  EXPECT_LT(PlayerY, -10.0f);  // dead
}

TEST_F(MoveTest, TeeterAtAnEdge) {
  World[25][26] = HoleCell();
  PlayerZ = 25.2f;  // the hole lies two steps ahead
  Hold({UsbUp});
  Frames(1);
  EXPECT_EQ(PlayerZ, 25.2f);
  EXPECT_EQ(MoveDir, 0);
  EXPECT_EQ(PlayerDir, 1);
  EXPECT_EQ(TeeterCount, 9);
  Frames(8);
  EXPECT_EQ(TeeterCount, 1);
  Frames(5);
  EXPECT_EQ(TeeterCount, 0);  // pushing on starts no new teeter
  EXPECT_EQ(PlayerZ, 25.2f);

  Hold({});
  Frames(1);
  Hold({UsbDown});  // turn away...
  Frames(1);
  Hold({UsbUp});  // ...and push again
  Frames(2);
  EXPECT_EQ(TeeterCount, 9);

  // Standing on a conveyor, the same walk is not stopped.
  World[25][25].Model = ModelConveyor;
  PlayerZ = 25.2f;
  Frames(1);
  EXPECT_GT(PlayerZ, 25.2f);
}

// A floor counts as an edge only when it lies more than 2 below the player's feet.
TEST_F(MoveTest, TheEdgeStopIsForADropOfMoreThanTwo) {
  struct {
    float height;
    bool stops;
  } cases[] = {{-2.0f, false}, {-2.001f, true}, {-1.9f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    World[25][26] = FloorCell();
    World[25][26].Height = c.height;
    PlayerZ = 25.2f;  // the lower floor lies two steps ahead
    TeeterCount = 0;
    TeeterLatch = false;
    Hold({UsbUp});
    Frames(1);
    EXPECT_EQ(PlayerZ == 25.2f, c.stops);
    EXPECT_EQ(TeeterCount, c.stops ? 9 : 0);
    Hold({});
    Frames(1);
  }
}

TEST_F(MoveTest, ClimbsNoHigherThanAStep) {
  struct {
    float height;
    bool enters;
    bool snapped;
  } cases[] = {{0.2f, false, false}, {0.05f, true, true}, {0.12f, true, false}};
  for (const auto& c : cases) {
    SetUp();
    for (int x = 26; x < 50; x++)
      for (int z = 0; z < 50; z++) World[x][z].Height = c.height;
    Hold({UsbRight});
    Frames(5);
    if (!c.enters) {
      EXPECT_EQ(PlayerX, 25.0f) << c.height;
      EXPECT_EQ(PlayerY, 0.0f) << c.height;
      TearDown();
      continue;
    }
    EXPECT_GT(PlayerX, 25.5f) << c.height;
    Hold({});
    Frames(30);
    if (c.snapped)
      EXPECT_EQ(PlayerY, c.height);
    else
      EXPECT_LT(PlayerY, -1.0f) << c.height;  // sinks through and falls
    TearDown();
  }
  SetUp();
}

TEST_F(MoveTest, CreaturesBlockUnlessInvincible) {
  World[25][26].Occupant = 1;  // a zombie where probe 3 lands
  PlayerX = 25.6f;             // probe 3 is the left corner: x - 0.28
  PlayerZ = 25.0f;
  Hold({UsbUp});
  Frames(1);
  EXPECT_EQ(PlayerZ, 25.0f);
  InvincibleTimer = 10;
  Frames(1);
  EXPECT_GT(PlayerZ, 25.0f);
  InvincibleTimer = 0;
  World[25][26].Occupant = 2;  // a ghost never blocks
  PlayerZ = 25.0f;
  Frames(1);
  EXPECT_GT(PlayerZ, 25.0f);
}

TEST_F(MoveTest, AfterTheGoalOnlyGoalCells) {
  GoalReached = true;
  World[25][25].Model = ModelGoal;
  World[25][26].Model = ModelGoal;
  PlayerZ = 25.0f;
  Hold({UsbUp});
  Frames(1);
  EXPECT_FLOAT_EQ(PlayerZ, 25.16f);
  PlayerZ = 26.0f;
  Frames(1);
  EXPECT_EQ(PlayerZ, 26.0f);
}

TEST_F(MoveTest, SpikesHurtOnEnteringOnly) {
  World[25][25].Kind = 4;
  World[25][25].Phase = -0.5f;
  Frames(1);
  const int32_t lost = EnergyLost();
  EXPECT_GE(lost, 15);  // HurtPlayer(30)
  EXPECT_LE(lost, 30);
  Frames(3);
  EXPECT_EQ(EnergyLost(), lost);
  World[25][25].Phase = -2.0f;  // spikes down
  LastFloorCellX = 0;
  Frames(1);
  EXPECT_EQ(EnergyLost(), lost);
}

// Near the border every cell beyond the grid is wall: nothing is read outside, and the
// position stays inside.
TEST_F(MoveTest, TheBorderIsAWall) {
  struct {
    std::initializer_list<int> keys;
    float x, z;
  } cases[] = {{{UsbRight}, 49.3f, 25}, {{UsbUp}, 25, 49.3f},   {{UsbUp, UsbRight}, 49.3f, 49.3f},
               {{UsbLeft}, -0.4f, 25},  {{UsbDown}, 25, -0.4f}, {{UsbDown, UsbLeft}, -0.4f, -0.4f}};
  for (const auto& c : cases) {
    Hold(c.keys);
    PlayerX = c.x;
    PlayerZ = c.z;
    Frames(10);
    EXPECT_GE(PlayerX, -0.5f);
    EXPECT_LE(PlayerX, 49.49f);
    EXPECT_GE(PlayerZ, -0.5f);
    EXPECT_LE(PlayerZ, 49.49f);
  }
  Hold({});
  PlayerX = 49.6f;
  PlayerZ = -0.7f;
  Frames(1);
  EXPECT_EQ(PlayerX, 49.49f);
  EXPECT_EQ(PlayerZ, -0.5f);
}

}  // namespace

namespace {

// The player's model as a skeleton of three bones whose key pose k turns every bone by k about
// X, so a bone's rotation shows which poses were blended and how far.
class PoseTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    texpfile file;
    file.Bones = {{-1, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 0}};
    for (int k = 0; k < 17; k++)
      file.Poses.push_back({std::vector<D3DVECTOR>(3, D3DVECTOR{float(k), 0, 0}), ""});
    auto* model = new t3dobject(nullptr);
    model->AssignExp(file, true);
    saved = Objects3D;
    Objects3D = &models;
    models.Items.push_back(model);
  }
  void TearDown() override {
    Objects3D = saved;
    MoveTest::TearDown();
  }
  float Bone(int i) const { return models.Items[0]->Bones[size_t(i)].rx; }
  t3dobjects models;
  t3dobjects* saved = nullptr;
};

TEST_F(PoseTest, StandingEasesIntoTheStandingPose) {
  Frames(1);
  EXPECT_NEAR(Bone(0), 0.8f, 1e-5);  // from the saved (zero) pose toward pose 4 by 0.2
  Frames(4);
  EXPECT_NEAR(Bone(0), 4.0f, 1e-5);
  Players[1].Gun = 3;  // the rifle's standing pose
  PoseBlend = 0;
  Frames(5);
  EXPECT_NEAR(Bone(0), 9.0f, 1e-5);
}

TEST_F(PoseTest, WalkingBlendsTheCycleAndTheAirHasItsPose) {
  Hold({UsbUp});
  Frames(1);
  EXPECT_NEAR(PlayerWalkPhase, 0.2f, 1e-6);
  EXPECT_NEAR(Bone(0), 0.2f, 1e-5);  // pose 0 toward pose 1
  Frames(17);                        // phase 3.6: pose 3 toward pose 0
  EXPECT_NEAR(Bone(0), 3.0f * 0.4f, 1e-4);
  Hold({UsbSpace});
  Frames(1);
  EXPECT_EQ(Bone(0), 5.0f);
  Players[1].Gun = 3;
  Frames(1);
  EXPECT_EQ(Bone(0), 8.0f);
}

TEST_F(PoseTest, TeeterLeansBonesOneAndTwo) {
  World[25][26] = HoleCell();
  PlayerZ = 25.2f;
  Frames(6);  // stand into pose 4 first
  Hold({UsbUp});
  const float lean[9] = {0.25f,    0.5f,     0.75f,    1.0f,    5 / 6.0f,
                         4 / 6.0f, 3 / 6.0f, 2 / 6.0f, 1 / 6.0f};
  for (int f = 0; f < 9; f++) {
    Frames(1);
    EXPECT_NEAR(Bone(1), 4 + 12 * lean[f], 1e-4) << f;  // pose 16's share over pose 4
    EXPECT_NEAR(Bone(2), 4 + 12 * lean[f], 1e-4) << f;
    EXPECT_NEAR(Bone(0), 4.0f, 1e-4) << f;
  }
  Frames(1);
  EXPECT_NEAR(Bone(1), 4.0f, 1e-4);
}

}  // namespace
