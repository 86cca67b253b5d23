/*
 * Runs one frame of the player against the cell grid. MovePlayer settles the feet on the cell
 * under the player first, then reads the controls into a direction, lets a deep edge cancel it,
 * poses the model and only then moves sideways. The order matters: the pose and the edge stop use
 * the height and fall speed just computed, and the move uses the direction the edge stop left. The
 * variables below carry the jump, walk cycle and teeter from one frame to the next.
 */
#include "world/movement.h"

#include <cmath>

#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/wrapint.h"
#include "world/creatures.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/weapons.h"
#include "world/world.h"

int32_t MoveDir = 0;
int32_t LastFloorCellX = 0, LastFloorCellZ = 0;
bool WasAbove = false;
float PlayerWalkPhase = 0;
float PoseBlend = 0;
int32_t SavedPose = 0;
int32_t TeeterCount = 0;
bool TeeterLatch = false;

// Row 0 stays zero because direction 0 means no move. The front centre lies about 0.23 ahead and
// the corners 0.28 to either side of it; a diagonal row is the same shape turned, so (0.16, 0.16)
// plus and minus (0.2, -0.2) gives its corners. The slide in MovePlayer relies on which corner is
// entry 1 and which is entry 2.
const tprobe Probe[9][3] = {
    {{0, 0}, {0, 0}, {0, 0}},
    {{0, 0.23f}, {0.28f, 0.23f}, {-0.28f, 0.23f}},
    {{0.16f, 0.16f}, {-0.04f, 0.36f}, {0.36f, -0.04f}},
    {{0.23f, 0}, {0.23f, 0.28f}, {0.23f, -0.28f}},
    {{0.16f, -0.16f}, {0.36f, 0.04f}, {-0.04f, -0.36f}},
    {{0, -0.23f}, {0.28f, -0.23f}, {-0.28f, -0.23f}},
    {{-0.16f, -0.16f}, {-0.36f, 0.04f}, {0.04f, -0.36f}},
    {{-0.23f, 0}, {-0.23f, 0.28f}, {-0.23f, -0.28f}},
    {{-0.16f, 0.16f}, {-0.36f, -0.04f}, {0.04f, 0.36f}},
};

namespace {

// The cell under a point; off the grid a wall.
tcell& CellAt(double x, double z) { return WorldCell(CellOf(float(x)), CellOf(float(z))); }

bool Held(int32_t key, int32_t pad) {
  tdinput* in = Form1 ? Form1->Input : nullptr;
  return in && (in->IsKeyDown(key) || in->IsPadDown(pad));
}
bool BothHeld(int32_t key, int32_t pad) {
  tdinput* in = Form1 ? Form1->Input : nullptr;
  return in && in->IsKeyDown(key) && in->IsPadDown(pad);
}

void StepSound(const tcell& cell) {
  PlayWorldEffect(cell.Variant < 8 ? SndStep : SndStep + 1, EffectLevel());
}

// Only mark 1 stops the player, so a cell with another occupant mark can be entered, and while the
// invincible timer runs even mark 1 does not block.
bool CreatureBlocks(const tcell& c) { return c.Occupant == 1 && InvincibleTimer <= 0; }

// The three probes at the position + (ox, oz) + the probe offsets, the step-up cell, and
// whether a move there is free.
bool Free(int32_t d, double ox, double oz, const tcell& stepUp) {
  for (int k = 0; k < 3; k++)
    if (CellAt(PlayerX + Probe[d][k].DX + ox, PlayerZ + Probe[d][k].DZ + oz).Solid) return false;
  if (CreatureBlocks(CellAt(PlayerX + Probe[d][2].DX + ox, PlayerZ + Probe[d][2].DZ + oz)))
    return false;
  // A rise of up to 0.15 above the feet is walked onto. From PlayerY 0, a cell of height 0.1 is
  // free and one of 0.2 blocks until a jump lifts the feet to within 0.15 of it.
  return !(stepUp.Height > PlayerY + 0.15);
}

void Pose(const tcell& cell, float height) {
  t3dobject* m = ModelAt(ModelPlayer);
  const bool rifle = Players[CurrentPlayer].Gun == 3;
  // In the air the phase of the walk cycle is left alone and one fixed pose is shown; the walk
  // resumes where it stopped.
  if (PlayerY > height) {
    if (PoseBlend == 0 && m) SavedPose = m->SaveCurrentPose();
    if (PoseBlend < 1) PoseBlend = float(PoseBlend + 0.1);
    if (m) m->SetPose(rifle ? 8 : 5);
  } else if (MoveDir != 0) {
    PlayerWalkPhase = float(PlayerWalkPhase + (SpeedTimer > 0 ? 0.4 : 0.2));
    if (PlayerWalkPhase >= 4) PlayerWalkPhase = 0;
    // A step sounds at the start and the middle of the cycle. The middle is tested as a range
    // because repeated float additions need not land on exactly 2.
    if (PlayerWalkPhase == 0 || (PlayerWalkPhase > 1.9 && PlayerWalkPhase < 2.1)) StepSound(cell);
    const int32_t n = int32_t(PlayerWalkPhase);
    const float f = float(PlayerWalkPhase - n);
    const int32_t base = rifle ? 10 : 0;
    // The whole part of the phase picks two neighbouring walk poses and the fraction mixes them:
    // phase 3.2 gives n = 3 and blends pose 3 into pose 0 by 0.2. With gun 3 the same cycle uses
    // poses 10 to 13.
    if (m) m->BlendPoses(0, -1, n + base, (n + 1) % 4 + base, f);
    PoseBlend = 0;
  } else {
    // A blend of 0 marks the first standing frame after walking, a jump or a landing. The pose of
    // that moment is saved once and then blended away over about five frames.
    if (PoseBlend == 0 && m) SavedPose = m->SaveCurrentPose();
    if (PoseBlend < 1) PoseBlend = float(PoseBlend + 0.2);
    if (m) m->BlendPoses(0, -1, SavedPose, rifle ? 9 : 4, PoseBlend);
  }
  // The phase, the blend and the step sounds have advanced by now, so the logic is the same with
  // no model loaded.
  if (!m) return;
  // The count runs down, so the lean first grows and then fades. Counts 9, 8 and 7 keep 0.75, 0.5
  // and 0.25 of pose 4, count 6 is fully pose 16, and 5 to 1 return to pose 4.
  if (TeeterCount >= 7 && TeeterCount <= 9)
    m->BlendPoses(1, 2, 16, 4, float((TeeterCount - 6) / 4.0));
  else if (TeeterCount >= 1 && TeeterCount <= 6)
    m->BlendPoses(1, 2, 4, 16, float(TeeterCount / 6.0));
}

}  // namespace

void MovePlayer() {
  ShotFired = false;  // the frame's shot mark starts clear
  tplayer& p = Players[CurrentPlayer];
  const int32_t cx = CellOf(PlayerX), cz = CellOf(PlayerZ);
  tcell& cell = WorldCell(cx, cz);
  auto onFloor = [&] { return std::fabs(double(PlayerY) - cell.Height) < 0.1; };

  // Tested before the last floor cell is updated below, so the spikes hurt on entering the cell
  // and not again on each frame spent standing there.
  if ((cx != LastFloorCellX || cz != LastFloorCellZ) && cell.Kind == 4 && cell.Phase > -1.5 &&
      onFloor())
    HurtPlayer(30);

  if (onFloor()) {
    LastFloorCellX = cx;
    LastFloorCellZ = cz;
    p.Jump = WrapAdd(p.Jump, 8);  // the meter comes from the player file: it wraps
    if (p.Jump > 100) p.Jump = 100;
  }

  if (Held(KeyJump, PadJump) && onFloor()) {
    StepSound(cell);
    // A full meter gives a speed of 0.5, half a meter 0.375 and an empty one 0.25. Without the
    // jump guide the jump then costs half the meter, and the floor gives back 8 a frame.
    PlayerVY = float(p.Jump / 100.0 * 0.25 + 0.25);
    PoseBlend = 0;
    if (!JumpGuide) p.Jump = p.Jump / 2;
  }

  // Must be taken before the height changes: together with the test after the fall it tells a
  // landing from feet that were already below the floor.
  WasAbove = PlayerY > cell.Height;
  PlayerY = float(double(PlayerY) + PlayerVY);
  // Over a cell with no model gravity pulls at any height. Otherwise feet less than 0.1 under the
  // floor are lifted onto it, so a slowly rising floor carries the player.
  if (PlayerY > cell.Height || cell.Model == -1) {
    PlayerVY = float(double(PlayerVY) - 0.05);
  } else if (std::fabs(double(cell.Height) - PlayerY) < 0.1) {
    PlayerY = cell.Height;
  } else {
    PlayerVY = float(double(PlayerVY) - 0.05);
  }
  if (WasAbove && PlayerY <= cell.Height) {
    PlayerY = cell.Height;
    PlayerVY = 0;
    PoseBlend = 0;
    StepSound(cell);
  }

  MoveDir = 0;
  if (Held(KeyUp, PadUp) && !BothHeld(KeyDown, PadDown)) MoveDir = 1;
  if (Held(KeyDown, PadDown) && !BothHeld(KeyUp, PadUp)) MoveDir = 5;
  if (Held(KeyLeft, PadLeft) && !BothHeld(KeyRight, PadRight))
    MoveDir = MoveDir == 1 ? 8 : MoveDir == 5 ? 6 : 7;
  if (Held(KeyRight, PadRight) && !BothHeld(KeyLeft, PadLeft))
    MoveDir = MoveDir == 1 ? 2 : MoveDir == 5 ? 4 : 3;

  bool stopped = false;
  if (MoveDir > 0) {
    const tcell& ahead = CellAt(PlayerX + 2.0 * DirDX[MoveDir], PlayerZ + 2.0 * DirDZ[MoveDir]);
    // The edge stop needs a fall speed of exactly 0, so it does not hold back a jump across a gap.
    // It also leaves a player standing on a conveyor alone.
    if ((ahead.Model == -1 || ahead.Height < PlayerY - 2.0) && PlayerVY == 0 &&
        CellAt(PlayerX, PlayerZ).Model != ModelConveyor) {
      PlayerDir = MoveDir;
      MoveDir = 0;
      // The latch keeps a held key from restarting the teeter each frame. The count drops to 9
      // before Pose runs, which is the first value shown there.
      if (!TeeterLatch) TeeterCount = 10;
      TeeterLatch = true;
      stopped = true;
    }
  }
  if (!stopped) {
    const tcell& facing =
        CellAt(PlayerX + 2.0 * DirDX[PlayerDir], PlayerZ + 2.0 * DirDZ[PlayerDir]);
    if (!(facing.Model == -1 && facing.Height < PlayerY - 2.0)) TeeterLatch = false;
  }

  if (TeeterCount > 0) TeeterCount--;

  Pose(cell, cell.Height);

  const int32_t d = MoveDir;
  if (d > 0) {
    const double ax = 2.0 * DirDX[d], az = 2.0 * DirDZ[d];
    // Once the goal is reached, a step is taken only while the front centre probe still finds the
    // goal's model.
    const bool goalBlocks =
        GoalReached &&
        CellAt(PlayerX + Probe[d][0].DX + ax, PlayerZ + Probe[d][0].DZ + az).Model != ModelGoal;
    if (!goalBlocks) {
      const double speed = SpeedTimer > 0 ? 2.0 : 1.0;
      // The probes look two walking steps ahead, so the doubled speed moves no farther than the
      // place they tested.
      if (Free(d, ax, az, CellAt(PlayerX + 4.0 * DirDX[d], PlayerZ + 4.0 * DirDZ[d]))) {
        PlayerX = float(PlayerX + DirDX[d] * speed);
        PlayerZ = float(PlayerZ + DirDZ[d] * speed);
      } else if (d % 2 == 1) {
        const bool s2 = CellAt(PlayerX + Probe[d][1].DX + ax, PlayerZ + Probe[d][1].DZ + az).Solid;
        const bool s3 = CellAt(PlayerX + Probe[d][2].DX + ax, PlayerZ + Probe[d][2].DZ + az).Solid;
        // A tenth of the line between the corners, pointing from corner 2 to corner 1. Direction 1
        // gives vx = 0.056; with only corner 1 blocked the sign is -1 and the player slips 0.056
        // toward negative X, around the obstacle.
        const double vx = (double(Probe[d][1].DX) - Probe[d][2].DX) / 10;
        const double vz = (double(Probe[d][1].DZ) - Probe[d][2].DZ) / 10;
        double sign = 0;
        if (s2 && !s3) sign = -1;
        if (s3 && !s2) sign = 1;
        if (sign != 0) {
          const float tx = float(PlayerX + sign * vx), tz = float(PlayerZ + sign * vz);
          // The slip may not push a standing player onto a cell with no model; it may when the
          // player is already in the air above such a cell.
          if (CellAt(tx, tz).Model != -1 ||
              (PlayerVY != 0 && CellAt(PlayerX, PlayerZ).Model == -1)) {
            PlayerX = tx;
            PlayerZ = tz;
          }
        }
      } else if (Free(d, ax, 0, WorldCell(CellOf(float(PlayerX + 4.0 * DirDX[d])), cz))) {
        PlayerX = float(PlayerX + DirDX[d]);
      } else if (Free(d, 0, az, WorldCell(cx, CellOf(float(PlayerZ + 4.0 * DirDZ[d]))))) {
        PlayerZ = float(PlayerZ + DirDZ[d]);
      }
    }
  }

  if (PlayerX < -0.5f) PlayerX = -0.5f;
  if (PlayerX > 49.49f) PlayerX = 49.49f;
  if (PlayerZ < -0.5f) PlayerZ = -0.5f;
  if (PlayerZ > 49.49f) PlayerZ = 49.49f;
}
