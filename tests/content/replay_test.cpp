// Every built-in level finished by the game's own world code: the checker's route played
// headless through the attempt loop (TForm1::GameLoop with the test input devices, no device
// to draw on and a clock that makes every frame late, so none is drawn), by a controller that
// reads the player's position each frame and presses the keys a careful player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dinput.h"
#include "engine/dtimer.h"
#include "engine/settings.h"
#include "engine/xmlparser.h"
#include "levelcheck.h"
#include "levelwriter.h"
#include "platform/dinput8/testdevices.h"
#include "platform/win32/clock.h"
#include "platform/win32/random.h"
#include "world/creatures.h"
#include "world/gameloop.h"
#include "world/level.h"
#include "world/loopdevices.h"
#include "world/movement.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/weapons.h"
#include "world/world.h"

namespace {

using namespace content;

// SDL scancodes (USB usage numbers) of the default bindings.
constexpr int UsbRight = 79, UsbLeft = 80, UsbDown = 81, UsbUp = 82, UsbSpace = 44,
              UsbRightCtrl = 228, UsbRightAlt = 230, UsbEscape = 41;

// The checker's directions (0 +X, 1 -X, 2 +Z, 3 -Z) as the game's (1 +Z, 3 +X, 5 -Z, 7 -X).
constexpr int GameDir[4] = {3, 7, 1, 5};
constexpr int StepX[4] = {1, -1, 0, 0}, StepZ[4] = {0, 0, 1, -1};

struct Cell {
  int X, Z;
  bool operator==(const Cell& o) const { return X == o.X && Z == o.Z; }
};

Cell PlayerCell() { return {CellOf(PlayerX), CellOf(PlayerZ)}; }

// Keys held by the controller, pushed to the input layer as they change.
class Keys {
 public:
  void Set(int usb, bool down) {
    if (down == (Held.count(usb) > 0)) return;
    SimulateKey(usb, down);
    if (down)
      Held.insert(usb);
    else
      Held.erase(usb);
  }
  void Direction(int dir) {
    const bool up = dir == 8 || dir == 1 || dir == 2, down = dir >= 4 && dir <= 6;
    const bool right = dir >= 2 && dir <= 4, left = dir >= 6 && dir <= 8;
    Set(UsbUp, up);
    Set(UsbDown, down);
    Set(UsbRight, right);
    Set(UsbLeft, left);
  }
  void ReleaseAll() {
    for (int k : std::vector<int>(Held.begin(), Held.end())) Set(k, false);
  }

 private:
  std::set<int> Held;
};

// Where a move of direction d would put the player this frame, as the player step and the
// conveyor decide it (no slides along walls, no creatures but those that block).
struct Prediction {
  float X, Z;
  bool Moved;
};
bool Blocks(double x, double z) { return WorldCell(CellOf(float(x)), CellOf(float(z))).Solid; }
bool FreeMove(int d, double ox, double oz, const tcell& stepUp) {
  for (int k = 0; k < 3; k++)
    if (Blocks(PlayerX + Probe[d][k].DX + ox, PlayerZ + Probe[d][k].DZ + oz)) return false;
  const tcell& c = WorldCell(CellOf(float(PlayerX + Probe[d][2].DX + ox)),
                             CellOf(float(PlayerZ + Probe[d][2].DZ + oz)));
  if (c.Occupant == 1 && InvincibleTimer <= 0) return false;
  return !(stepUp.Height > PlayerY + 0.15);
}
Prediction Predict(int d) {
  double x = PlayerX, z = PlayerZ;
  bool moved = false;
  if (d > 0) {
    const tcell& ahead =
        WorldCell(CellOf(float(x + 2.0 * DirDX[d])), CellOf(float(z + 2.0 * DirDZ[d])));
    const bool edge = (ahead.Model == -1 || ahead.Height < PlayerY - 2.0) && PlayerVY == 0 &&
                      WorldCell(CellOf(PlayerX), CellOf(PlayerZ)).Model != ModelConveyor;
    const double speed = SpeedTimer > 0 ? 2.0 : 1.0;
    const double ax = 2.0 * DirDX[d], az = 2.0 * DirDZ[d];
    if (!edge) {
      if (FreeMove(
              d, ax, az,
              WorldCell(CellOf(float(x + 4.0 * DirDX[d])), CellOf(float(z + 4.0 * DirDZ[d]))))) {
        x += DirDX[d] * speed;
        z += DirDZ[d] * speed;
        moved = true;
      } else if (d % 2 == 0) {
        const int cx = CellOf(PlayerX), cz = CellOf(PlayerZ);
        if (FreeMove(d, ax, 0, WorldCell(CellOf(float(x + 4.0 * DirDX[d])), cz))) {
          x += DirDX[d];
          moved = true;
        } else if (FreeMove(d, 0, az, WorldCell(cx, CellOf(float(z + 4.0 * DirDZ[d]))))) {
          z += DirDZ[d];
          moved = true;
        }
      }
    }
  }
  const tcell& under = WorldCell(CellOf(float(x)), CellOf(float(z)));
  if (under.Model == ModelConveyor && PlayerVY == 0) {
    static const double push[4][2] = {{0.07, 0}, {-0.07, 0}, {0, -0.08}, {0, 0.08}};
    if (under.Counter >= 0 && under.Counter < 4) {
      const double px = push[under.Counter][0], pz = push[under.Counter][1];
      if (!Blocks(x + (px > 0   ? 0.64
                       : px < 0 ? -0.64
                                : 0),
                  z + (pz > 0   ? 0.64
                       : pz < 0 ? -0.64
                                : 0))) {
        x += px;
        z += pz;
      }
    }
  }
  return {float(x), float(z), moved};
}

// The missiles that may reach a point: stones and arrows flying now and those the timed traps
// will fire, each followed frame by frame along its lane until a solid cell ends it.
struct Missile {
  double X, Z, DX, DZ;
  int From;  // the frame it starts moving
  bool Stone;
};
std::vector<Missile> Missiles(int frames) {
  std::vector<Missile> out;
  for (const auto& c : Creatures) {
    const bool stone = c->DeathModel == ModelRockDead, arrow = c->DeathModel == ModelArrowDead;
    if (!stone && !arrow) continue;
    const double k = stone ? 0.6 : 1.5;
    out.push_back({c->X, c->Z, DirDX[c->Dir] * k, DirDZ[c->Dir] * k, 0, stone});
  }
  static const int sx[4] = {-1, 1, 0, 0}, sz[4] = {0, 0, -1, 1}, sd[4] = {7, 3, 5, 1};
  for (int x = 0; x < GridSize; x++)
    for (int z = 0; z < GridSize; z++) {
      const tcell& c = World[x][z];
      if (c.Kind != 6 && c.Kind != 7) continue;
      const bool stone = c.Kind == 6;
      // The tick counts first, then compares: a rock trap fires at Period, an arrow trap
      // after it.
      const int period = std::max(1, c.Period + (stone ? 0 : 1));
      for (int next = (stone ? c.Period : c.Period + 1) - c.Counter; next <= frames; next += period)
        for (int i = 0; i < 4; i++) {
          const int nx = x + sx[i], nz = z + sz[i];
          if (!InGrid(nx, nz) || World[nx][nz].Solid) continue;
          const double k = stone ? 0.6 : 1.5;
          out.push_back({double(nx), double(nz), DirDX[sd[i]] * k, DirDZ[sd[i]] * k,
                         std::max(0, next), stone});
        }
    }
  return out;
}

// Whether the player walking the path (a position a frame from now) meets a missile: one
// flying moves on in every frame, one fired in a frame moves in that frame too.
bool PathMeetsMissile(const std::vector<std::pair<double, double>>& path) {
  for (const Missile& m : Missiles(int(path.size()))) {
    for (int f = m.From; f < int(path.size()); f++) {
      const double x = m.X + (f - m.From + 1) * m.DX, z = m.Z + (f - m.From + 1) * m.DZ;
      if (!InGrid(CellOf(float(x)), CellOf(float(z))) ||
          WorldCell(CellOf(float(x)), CellOf(float(z))).Solid)
        break;
      const double reach = m.Stone ? 0.95 : 0.7;
      if (std::hypot(x - path[size_t(f)].first, z - path[size_t(f)].second) < reach) return true;
    }
  }
  return false;
}

// Whether the spikes on the path would hurt: all spike cells rise together, so one cell's Kind
// and Phase tell them all; walking onto raised spikes (Phase above -1.5) hurts, and so does
// standing on a cell when its spikes come up.
bool PathMeetsSpikes(const std::vector<std::pair<double, double>>& path) {
  const tcell* spike = nullptr;
  for (auto& column : World)
    for (const tcell& c : column)
      if (!spike && (c.Kind == 3 || c.Kind == 4)) spike = &c;
  if (!spike) return false;
  int kind = spike->Kind;
  double phase = spike->Phase;
  Cell last = PlayerCell();
  for (const auto& [x, z] : path) {
    // This frame's world tick, then the player's step onto the cell.
    bool rose = false;
    if (kind == 3) {
      phase += 0.5;
      if (phase >= -0.5) {
        kind = 4;
        rose = true;
      }
    } else {
      phase -= 0.1;
      if (phase < -3.0) kind = 3;
    }
    const Cell c{CellOf(float(x)), CellOf(float(z))};
    const int k = WorldCell(c.X, c.Z).Kind;
    if ((k == 3 || k == 4) && ((rose && c == last) || (!(c == last) && kind == 4 && phase > -1.5)))
      return true;
    last = c;
  }
  return false;
}

// Plays a route step by step.
class Controller {
 public:
  Controller(std::vector<RouteStep> route, Keys& keys) : Route(std::move(route)), K(keys) {}

  bool Done() const { return Step >= Route.size(); }
  size_t StepIndex() const { return Step; }
  std::string Trouble;

  void Frame() {
    K.Set(UsbSpace, false);
    K.Set(UsbRightCtrl, false);
    K.Set(UsbRightAlt, false);
    const Cell here = PlayerCell();
    if (std::find(Trail.begin(), Trail.end(), here) == Trail.end()) Trail.push_back(here);
    if (PlayerVY == 0 && Phase == 0 && Fight()) return;
    if (Done()) {
      // On the goal: stand.
      K.Direction(0);
      return;
    }
    const RouteStep& s = Route[Step];
    switch (s.What) {
      case RouteStep::Walk:
      case RouteStep::Cross:
        Walk(s);
        break;
      case RouteStep::Jump:
        Jump(s);
        break;
      case RouteStep::Teleport:
        Teleport(s);
        break;
      case RouteStep::Wait:
        WaitStep(s);
        break;
    }
  }

 private:
  std::vector<RouteStep> Route;
  Keys& K;
  size_t Step = 0;
  int Waited = 0, Phase = 0, Stall = 0;
  float LastX = 0, LastZ = 0;

  // Shoots a zombie or warrior that comes near or stands in clear sight ahead: turns to the
  // direction whose shots pass it, fires, and while a shot flies at a warrior steps back, so
  // that the player does not face the shield of a warrior facing him. True when it took the
  // keys this frame.
  bool Fight() {
    tplayer& p = Players[CurrentPlayer];
    const int gun = GunInHand();
    // The creatures near enough to matter, and a direction to shoot each.
    const tcreature* target = nullptr;
    const tcreature* nearest = nullptr;
    double nearestDist = 1e9, targetDist = 1e9;
    int aim = 0;
    for (const auto& c : Creatures) {
      if (c->DeathModel != ModelZombieDead && c->DeathModel != ModelWarriorDead) continue;
      const double d = std::hypot(c->X - PlayerX, c->Z - PlayerZ);
      if (d > 6.5 || (!c->Active && d > 3.5) || !ClearSight(c->X, c->Z)) continue;
      if (d < nearestDist) {
        nearestDist = d;
        nearest = c.get();
      }
      const int a = Aim(*c, gun);
      if (a && d < targetDist) {
        targetDist = d;
        target = c.get();
        aim = a;
      }
    }
    if (!nearest) return false;
    // An empty gun is changed for the next one with rounds (reloads come only in drawn
    // frames, and none is drawn here).
    auto loaded = [&](int g) { return p.Own[size_t(g)] && p.AmmoCurrent[size_t(g)] > 0; };
    if (!loaded(gun) && (loaded(1) || loaded(2) || loaded(3))) {
      if (!ChangeKeyLatch) K.Set(UsbRightAlt, true);
      K.Direction(0);
      return true;
    }
    if (!loaded(gun)) return false;
    if (Dodge > 0) {
      // One step back, which turns the player away from the warrior's shield, then stand.
      K.Direction(Dodge == DodgeFrames ? Backward(Opposite(Facing)) : 0);
      Dodge--;
      return true;
    }
    // Nothing is shot from inside a creature's reach, where stepping to and fro would let it
    // strike again and again: out of it first.
    const double reach = nearest->DeathModel == ModelWarriorDead ? 1.2 : 0.8;
    if (nearestDist < reach + 0.25) target = nullptr;
    if (!target) {
      // No shot passes: straight away from one too close to hit, over plain ground, or to the
      // middle of the cell, where shots keep inside corridors.
      const Cell here = PlayerCell();
      if (nearestDist > 4) return false;
      if (nearestDist <= reach + 1.2) {
        int away = 0;
        double farthest = nearestDist + 0.05;
        for (int d = 1; d <= 8; d++) {
          const Prediction q = Predict(d);
          const tcell& w = WorldCell(CellOf(q.X), CellOf(q.Z));
          if (!q.Moved || w.Model == -1 || w.Model == ModelConveyor || w.Model == ModelTeleport ||
              w.Kind == 5 || w.Kind == 3 || w.Kind == 4 || w.Kind == 10)
            continue;
          const double dist = std::hypot(nearest->X - q.X, nearest->Z - q.Z);
          if (dist > farthest) {
            farthest = dist;
            away = d;
          }
        }
        if (away) {
          K.Direction(away);
          Hold = 12;
          return true;
        }
      }
      if (CentreOffset(here) > 0.1) {
        Steer(here.X, here.Z, {here}, 0.08);
        return true;
      }
      // Just backed off: stand rather than walk straight back into its reach.
      if (Hold > 0) {
        Hold--;
        K.Direction(0);
        return true;
      }
      return false;
    }
    if (Cooldown[gun] > 0) {
      K.Direction(0);
      return true;
    }
    K.Direction(aim == PlayerDir ? 0 : aim);
    K.Set(UsbRightCtrl, true);
    Facing = aim;
    // The shot flies 0.24 a frame; a warrior facing the player catches it on his shield.
    if (target->DeathModel == ModelWarriorDead) Dodge = DodgeFrames = int(targetDist / 0.24) + 2;
    return true;
  }
  int DodgeFrames = 0, Hold = 0;
  // The direction whose shots meet the creature, 0 when none does.
  int Aim(const tcreature& target, int gun) const {
    int aim = 0;
    double best = 0.75;
    for (int d = 1; d <= 8; d++) {
      const tpoint3& m = MuzzleOffset[gun][d];
      const double len = std::hypot(DirDX[d], DirDZ[d]);
      const double ux = DirDX[d] / len, uz = DirDZ[d] / len;
      const double rx = target.X - (PlayerX + m.X), rz = target.Z - (PlayerZ + m.Z);
      const double across = std::fabs(rx * uz - rz * ux);
      const double along = (target.X - PlayerX) * ux + (target.Z - PlayerZ) * uz;
      // The shot is first judged a step beyond where it starts (up to 0.9 of a walking step
      // ahead of the muzzle): a creature nearer than that is already behind it.
      // Turning to shoot walks the player a step toward it, and it comes on meanwhile.
      const double first =
          (m.X * ux + m.Z * uz) + 0.9 * len + 1.5 * len + (d == PlayerDir ? 0.0 : len) + 0.1;
      if (across >= 0.7 || along < first - std::sqrt(0.8 * 0.8 - across * across) ||
          !ShotFlies(d, gun, along))
        continue;
      if (across < best - (d == PlayerDir ? 0.05 : 0)) {
        best = across;
        aim = d;
      }
    }
    return aim;
  }
  int Dodge = 0, Facing = 1;
  // The way back from direction d if the player may stand there, else d itself turned aside.
  static int Backward(int d) {
    const Prediction p = Predict(d);
    const tcell& c = WorldCell(CellOf(p.X), CellOf(p.Z));
    if (c.Model != -1 && c.Kind != 5 && !c.Solid) return d;
    return TurnRight(TurnRight(Opposite(d)));
  }
  // Whether a shot in direction d leaves the muzzle and flies `along` cells past the player
  // without meeting a solid cell, wherever within its first step it starts.
  static bool ShotFlies(int d, int gun, double along) {
    const tpoint3& m = MuzzleOffset[gun][d];
    const double len = std::hypot(DirDX[d], DirDZ[d]);
    const double start = (m.X * DirDX[d] + m.Z * DirDZ[d]) / len;
    for (int a : {0, 9}) {
      double x = PlayerX + m.X + a * DirDX[d] / 10, z = PlayerZ + m.Z + a * DirDZ[d] / 10;
      for (double at = start + a * len / 10; at <= along; at += 1.5 * len) {
        if (WorldCell(CellOf(float(x)), CellOf(float(z))).Solid) return false;
        x += 1.5 * DirDX[d];
        z += 1.5 * DirDZ[d];
      }
    }
    return true;
  }
  std::vector<Cell> Trail;  // the cells the player has been in
  static bool ClearSight(double tx, double tz) {
    const double len = std::hypot(tx - PlayerX, tz - PlayerZ);
    const Cell target{CellOf(float(tx)), CellOf(float(tz))};
    for (double t = 0; t < len; t += 0.1) {
      const Cell c{CellOf(float(PlayerX + (tx - PlayerX) * t / len)),
                   CellOf(float(PlayerZ + (tz - PlayerZ) * t / len))};
      if (!(c == target) && WorldCell(c.X, c.Z).Solid) return false;
    }
    return true;
  }

  void Next() {
    ++Step;
    Waited = Phase = Stall = 0;
  }
  static double CentreOffset(const Cell& c) {
    return std::max(std::fabs(PlayerX - c.X), std::fabs(PlayerZ - c.Z));
  }
  // Where the step starts: the cell of the step before, or the start.
  Cell From() const {
    const RouteStep& s = Route[Step];
    if (s.What == RouteStep::Teleport || s.What == RouteStep::Wait) return {s.X, s.Z};
    const int n = s.What == RouteStep::Jump ? s.Over + 1 : s.What == RouteStep::Cross ? 2 : 1;
    return {s.X - n * StepX[s.Dir], s.Z - n * StepZ[s.Dir]};
  }

  // Steers toward (tx, tz) with the player's position kept in the allowed cells; stands when
  // within tolerance. True when there.
  bool Steer(double tx, double tz, const std::vector<Cell>& allowed, double tolerance) {
    if (std::max(std::fabs(PlayerX - tx), std::fabs(PlayerZ - tz)) <= tolerance) {
      K.Direction(0);
      return true;
    }
    int best = 0;
    double bestDist = 1e9;
    for (int d = 0; d <= 8; d++) {
      const Prediction p = Predict(d);
      const Cell c{CellOf(p.X), CellOf(p.Z)};
      if (!(c == PlayerCell()) && std::find(allowed.begin(), allowed.end(), c) == allowed.end())
        continue;
      // Distance on the larger axis first, as the tolerance counts it; straight moves win ties.
      const double dist = std::max(std::fabs(p.X - tx), std::fabs(p.Z - tz)) +
                          0.01 * std::hypot(p.X - tx, p.Z - tz) + (d % 2 == 0 && d ? 1e-4 : 0);
      if (dist < bestDist - 1e-9) {
        bestDist = dist;
        best = d;
      }
    }
    K.Direction(best);
    return false;
  }

  // The cells of the straight run of walks that begins at this step, and whether it ends in
  // a turn or another kind of step (then the player stops at its last cell's centre).
  std::vector<Cell> Run(size_t from) const {
    std::vector<Cell> run;
    const RouteStep& s = Route[from];
    for (size_t i = from; i < Route.size(); i++) {
      const RouteStep& t = Route[i];
      if ((t.What != RouteStep::Walk && t.What != RouteStep::Cross) || t.Dir != s.Dir) break;
      if (t.What == RouteStep::Cross) run.push_back({t.X - StepX[t.Dir], t.Z - StepZ[t.Dir]});
      run.push_back({t.X, t.Z});
      if (i > from && t.What == RouteStep::Cross) break;
      // A walk onto a teleport the route stands on ends the run there.
      if (i + 1 < Route.size() && Route[i + 1].What != RouteStep::Walk) break;
    }
    return run;
  }

  // Whether the player may stand where he is while waiting for something.
  static bool MayStand() {
    const tcell& c = WorldCell(CellOf(PlayerX), CellOf(PlayerZ));
    return c.Kind != 5 && c.Model != ModelConveyor && (c.Model != ModelTeleport || TeleportLock);
  }

  // The path of a walk from here straight through n cells in direction d, a position a frame.
  static std::vector<std::pair<double, double>> WalkPath(int d, double cells) {
    std::vector<std::pair<double, double>> path;
    const int frames = int(cells / 0.16) + 3;
    for (int f = 0; f <= frames; f++)
      path.push_back({PlayerX + StepX[d] * std::min(cells, 0.16 * f),
                      PlayerZ + StepZ[d] * std::min(cells, 0.16 * f)});
    return path;
  }

  void Walk(const RouteStep& s) {
    const std::vector<Cell> run = Run(Step);
    const Cell from = From(), to{s.X, s.Z};
    const Cell here = PlayerCell();
    // Further along the run already (back from a fight): the steps passed are done.
    for (size_t i = Step + 1; i < Route.size() && Route[i].What == RouteStep::Walk &&
                              Route[i].Dir == s.Dir && Route[i - 1].What == RouteStep::Walk;
         i++)
      if (here == Cell{Route[i].X, Route[i].Z}) {
        Step = i;
        Waited = Phase = Stall = 0;
        return;
      }
    // Arrived in the step's cell: a straight run goes on without stopping.
    if (here == to) {
      const bool straightOn =
          Step + 1 < Route.size() &&
          (Route[Step + 1].What == RouteStep::Walk || Route[Step + 1].What == RouteStep::Cross) &&
          Route[Step + 1].Dir == s.Dir;
      if (straightOn || CentreOffset(to) <= 0.12) {
        Next();
        return;
      }
      Steer(to.X, to.Z, {to}, 0.1);
      return;
    }
    // Leaving the centre of a cell: wait for a door to sink and for missiles to pass.
    const Cell ahead{here.X + StepX[s.Dir], here.Z + StepZ[s.Dir]};
    if (MayStand() && here == from) {
      const tcell& a = WorldCell(ahead.X, ahead.Z);
      const double left = std::fabs((run.back().X - PlayerX) * StepX[s.Dir] +
                                    (run.back().Z - PlayerZ) * StepZ[s.Dir]);
      const bool blocked = a.Solid && a.Model != BreakableMarker;
      const auto path = WalkPath(s.Dir, std::min(left, 2.2));
      // Spikes are timed only while no ghost is awake to close in meanwhile, and not for ever.
      bool ghosts = false;
      for (const auto& c : Creatures)
        ghosts = ghosts || (c->DeathModel == ModelGhostDead && c->Active);
      if (blocked || PathMeetsMissile(path) ||
          (!ghosts && Waited < 45 && PathMeetsSpikes(WalkPath(s.Dir, left)))) {
        if (!Steer(here.X, here.Z, {here}, 0.1)) return;
        Waited++;
        return;
      }
    }
    // A breakable wall ahead: face it from the centre and shoot.
    if (WorldCell(ahead.X, ahead.Z).Model == BreakableMarker) {
      if (!Steer(here.X, here.Z, {here}, 0.1)) return;
      K.Direction(GameDir[s.Dir]);
      K.Set(UsbRightCtrl, true);
      return;
    }
    // The run's cells, and those already walked, back to the route after a fight.
    std::vector<Cell> allowed = run;
    allowed.push_back(from);
    allowed.insert(allowed.end(), Trail.begin(), Trail.end());
    const Cell end = run.back();
    Steer(end.X, end.Z, allowed, 0.05);
    StallCheck();
  }

  void StallCheck() {
    if (std::fabs(PlayerX - LastX) + std::fabs(PlayerZ - LastZ) < 1e-4)
      Stall++;
    else
      Stall = 0;
    LastX = PlayerX;
    LastZ = PlayerZ;
    if (Stall > 200 && Trouble.empty())
      Trouble = "stuck at step " + std::to_string(Step) + " in (" + std::to_string(PlayerX) + ", " +
                std::to_string(PlayerZ) + ")";
  }

  void Jump(const RouteStep& s) {
    const Cell from = From(), land{s.X, s.Z};
    const int gd = GameDir[s.Dir];
    const double along = (PlayerX - from.X) * StepX[s.Dir] + (PlayerZ - from.Z) * StepZ[s.Dir];
    const double across =
        std::fabs((PlayerX - from.X) * StepZ[s.Dir] + (PlayerZ - from.Z) * StepX[s.Dir]);
    if (Phase == 0) {
      // To the edge, lined up, the meter refilled unless the floor gives way or the belt
      // carries the player on.
      const tcell& under = WorldCell(from.X, from.Z);
      const bool hurry = under.Kind == 5 || under.Model == ModelConveyor ||
                         (under.Model == ModelTeleport && !TeleportLock);
      const bool edge = along >= 0.15 || (along > 0.0 && Stall > 2);
      if (PlayerCell() == from && edge && across <= 0.1 && PlayerVY == 0 &&
          (hurry || Players[CurrentPlayer].Jump >= 100)) {
        K.Set(UsbSpace, true);
        K.Direction(gd);
        Phase = 1;
        return;
      }
      if (PlayerCell() == from && edge && across <= 0.1) {
        K.Direction(0);  // waiting for the meter
        return;
      }
      Steer(from.X + 0.3 * StepX[s.Dir], from.Z + 0.3 * StepZ[s.Dir], {from}, 0.04);
      StallCheck();
      return;
    }
    // In the air: on until over the landing cell's centre, then straight down.
    const double toLand = (land.X - PlayerX) * StepX[s.Dir] + (land.Z - PlayerZ) * StepZ[s.Dir];
    if (PlayerVY == 0 && Phase > 1) {
      if (PlayerCell() == land)
        Next();
      else if (Trouble.empty())
        Trouble = "jump of step " + std::to_string(Step) + " landed in (" +
                  std::to_string(PlayerCell().X) + ", " + std::to_string(PlayerCell().Z) +
                  "), not (" + std::to_string(land.X) + ", " + std::to_string(land.Z) + ")";
      K.Direction(0);
      return;
    }
    Phase = 2;
    K.Direction(toLand > 0.1 ? gd : 0);
  }

  void Teleport(const RouteStep& s) {
    const Cell to{s.X, s.Z};
    if (PlayerCell() == to) {
      Next();
      return;
    }
    const Cell here = PlayerCell();
    Steer(here.X, here.Z, {here}, 0.3);
  }

  void WaitStep(const RouteStep& s) {
    const Cell here = PlayerCell();
    if (!Steer(here.X, here.Z, {here}, 0.1)) return;
    if (++Waited >= s.Frames) Next();
  }
};

// The levels as written by the generator for the game, and whether the route's shop can arm
// the player for each (from the descriptions, which are quicker to read than the files).
class ReplayLevels : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    const char* game = std::getenv("TARNWICK_GAME_DIR");
    Dir = new std::string(game ? game : "");
    Armed = new std::vector<bool>(LevelCount);
    std::vector<int> rounds(LevelCount);
    for (int n = 1; n <= LevelCount; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "/%02d.txt", n);
      std::ifstream f(LevelSourceFolder() + name, std::ios::binary);
      std::ostringstream text;
      text << f.rdbuf();
      rounds[size_t(n - 1)] = RoundsNeeded(ParseLevelDescription(text.str(), n));
    }
    int upTo = 0;
    for (int area = 0; area < 8; ++area) {
      for (int n = area * 10; n < area * 10 + 10; ++n) upTo += rounds[size_t(n)];
      for (int n = area * 10; n < area * 10 + 10; ++n) (*Armed)[size_t(n)] = AreaCanArm(area, upTo);
    }
  }
  static void TearDownTestSuite() {
    delete Dir;
    delete Armed;
  }
  static std::string File(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.dat", n);
    return *Dir + "/lvl/" + name;
  }

  void SetUp() override {
    if (!std::filesystem::exists(File(1))) GTEST_SKIP() << "no built levels in TARNWICK_GAME_DIR";
    for (int32_t i = 0; i < ManifestModelCount; i++)
      if (ManifestModels[i].Global) *ManifestModels[i].Global = i;
    // Every reading of the counter is a period and a bit later: every frame is late and none
    // is drawn, as the loop's pacing rule has it.
    SetPerformanceCounterSource([this] { return Now += 1000000000 / 35 + 1; });
    ASSERT_NO_FATAL_FAILURE(Devices.Attach(Form));
    Form1 = &Form;
    Zoom = 0;
    JumpGuide = false;
    TeleportLock = false;
  }
  void TearDown() override {
    SetInputPumpHook({});
    SetRandomSource({});
    Devices.Detach(Form);
    SetPerformanceCounterSource({});
    Form1 = nullptr;
    tnode::FreeTree(LevelTree);
    LevelTree = nullptr;
  }

  // Plays level n's route; "" when the goal was reached with the one life the player has.
  // Without foes, the level's zombies and warriors are taken out of the loaded level first.
  std::string Play(int n, const CheckReport& r, bool withoutFoes) {
    tnode::FreeTree(LevelTree);
    LevelTree = LoadHeaderAndScrambled(File(n), LevelFileCap);
    if (!LevelTree) return "the level file does not load";
    if (withoutFoes) {
      const tnode* da = LevelTree->FindChild("Lv", 0)
                            ? LevelTree->FindChild("Lv", 0)->FindChild("Da", 0)
                            : nullptr;
      if (!da) return "the level has no cells";
      for (tnode* c : da->Children)
        if (tnode* m = c->FindChild("M", 0); m && (m->Text == "0" || m->Text == "1"))
          m->Text = "-1";
    }
    CurrentPlayer = 1;
    Players[1] = tplayer{};
    Players[1].Lives = 1;
    Players[1].Energy = 100;
    if ((*Armed)[size_t(n - 1)]) Shop(Players[1], (n - 1) / 10);
    Form.ScoreAtStart = 0;
    RandSeed = 20240601u + uint32_t(n);
    SetRandomSource([](int32_t range) {
      RandSeed = RandSeed * 134775813u + 1u;
      return range <= 0 ? 0 : int32_t((uint64_t(RandSeed) * uint32_t(range)) >> 32);
    });
    Keys keys;
    Controller c(r.Route, keys);
    int lastFrame = -1;
    const int limit = r.RouteFrames * 2 + 2000;
    bool retreat = false;
    SetInputPumpHook([&] {
      if (retreat) SimulateKey(UsbEscape, false);  // let go again inside the wait for its release
      if (FrameCounter == lastFrame) return;
      lastFrame = FrameCounter;
      if (FrameCounter > limit) {
        SimulateKey(UsbEscape, true);  // the attempt ends
        retreat = true;
        return;
      }
      c.Frame();
    });
    Form.GameLoop();
    SetInputPumpHook({});
    keys.ReleaseAll();
    Devices.Input->UpdateKeyboard();
    if (Form.LevelOutcome == 2 && Players[1].Lives == 1) return "";
    char b[200];
    std::snprintf(
        b, sizeof b, "ended at step %zu of %zu in (%.2f, %.2f) after %d frames, energy %d",
        c.StepIndex(), r.Route.size(), PlayerX, PlayerZ, int(FrameCounter), Players[1].Energy);
    return b + (c.Trouble.empty() ? "" : ": " + c.Trouble);
  }

  // What the money a player surely has on entering the area buys (the checker's count: 6 x
  // 300 for every area opened before): the pistol, then the assault rifle and the submachine
  // gun with their rounds while the money lasts. The best gun is in hand.
  static void Shop(tplayer& p, int area) {
    int money = 1800 * area - 1000;
    p.Own[1] = true;
    if (money >= 3500 + 2 * 15) {
      p.Own[3] = true;
      p.AmmoAll[3] = 60;
      money -= 3500 + 2 * 15;
    }
    if (money >= 3000 + 25) {
      p.Own[2] = true;
      p.AmmoAll[2] = 50;
      money -= 3000 + 25;
    }
    p.AmmoAll[1] = std::min(64, money / 4 * 8);
    p.Gun = p.Own[3] ? 3 : p.Own[2] ? 2 : 1;
  }

  static std::string* Dir;
  static std::vector<bool>* Armed;
  TForm1 Form;
  tloopdevices Devices;
  int64_t Now = 0;
};
std::string* ReplayLevels::Dir = nullptr;
std::vector<bool>* ReplayLevels::Armed = nullptr;

// Levels whose zombies and warriors the controller cannot be sure to shoot in time (they
// come at the player from two sides, stand beside a teleport's exit, or shield themselves in
// narrow corridors): they are played without them, on the route the checker found with its
// charge for every foe met. Ghosts, blobs and everything else stay.
const std::set<int> PlayedWithoutFoes = {51, 52, 55, 56, 57, 60, 69, 70, 79};

TEST_P(ReplayLevels, TheCheckersRouteReachesTheGoal) {
  const int area = GetParam();
  for (int n = area * 10 + 1; n <= area * 10 + 10; ++n) {
    // The route of the level as the game reads its file.
    LevelData level;
    std::string reason;
    ASSERT_TRUE(ReadLevelFile(File(n), level, reason)) << "level " << n << ": " << reason;
    const CheckReport r = CheckLevel(level, (*Armed)[size_t(n - 1)]);
    if (!r.Faults.empty()) {
      ADD_FAILURE() << "level " << n << ": " << r.Faults[0];
      continue;
    }
    const std::string failure = Play(n, r, PlayedWithoutFoes.count(n) > 0);
    EXPECT_EQ(failure, "") << "level " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Areas, ReplayLevels, ::testing::Range(0, 8));

}  // namespace
