#include "levelcheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <numbers>
#include <queue>
#include <stdexcept>
#include <unordered_map>

#include "engine/xmlparser.h"
#include "platform/win32/files.h"
#include "world/unit1.h"
#include "world/world.h"

namespace content {

// ---------------------------------------------------------------------------------------
// Reading a level file as the game does.

namespace {

// The first child of that name, or throws with the path that was missing.
const tnode& Child(const tnode* parent, const char* name, const std::string& where) {
  const tnode* c = parent ? parent->FindChild(name, 0) : nullptr;
  if (!c) throw std::runtime_error("missing element " + where + "/" + name);
  return *c;
}

int64_t Number(const tnode* parent, const char* name, const std::string& where) {
  const tnode& c = Child(parent, name, where);
  try {
    return c.AsInt64();
  } catch (const std::exception&) {
    throw std::runtime_error("element " + where + "/" + name + " is not a number: " + c.Text);
  }
}

}  // namespace

bool ReadLevelFile(const std::string& path, LevelData& level, std::string& reason,
                   std::string* headerTitle, std::string* headerId) {
  tnode* root = nullptr;
  try {
    // The level list reads the title and Id from the plain first line only, as the game does.
    const std::string line = ReadFirstLine(path, LevelHeaderLineCap);
    if (headerTitle) *headerTitle = Between(line, "<Na>", "</");
    if (headerId) *headerId = Between(line, "<Id>", "</");
    root = LoadHeaderAndScrambled(path, LevelFileCap);
    if (!root) throw std::runtime_error("the document does not parse");
    const tnode& lv = Child(root, "Lv", "");
    const tnode& hd = Child(&lv, "Hd", "Lv");
    level.Id = Child(&hd, "Id", "Lv/Hd").Text;
    level.Ag = Child(&hd, "Ag", "Lv/Hd").Text;
    level.Creator = Child(&hd, "Cr", "Lv/Hd").Text;
    level.Music = Child(&hd, "Mu", "Lv/Hd").Text;
    const tnode* na = hd.FindChild("Na", 0);
    level.Title = na ? na->Text : "";
    const tnode& li = Child(&hd, "Li", "Lv/Hd");
    const tnode& pr = Child(&li, "Pr", "Lv/Hd/Li");
    for (const char* k : {"R", "G", "B", "I"}) Number(&pr, k, "Lv/Hd/Li/Pr");
    for (const char* k : {"X", "Y", "Z"}) {
      const std::string& t = Child(&pr, k, "Lv/Hd/Li/Pr").Text;
      char* end = nullptr;
      std::strtod(t.c_str(), &end);
      if (t.empty() || *end) throw std::runtime_error("light direction is not a number: " + t);
    }
    const tnode& se = Child(&li, "Se", "Lv/Hd/Li");
    for (const char* k : {"R", "G", "B", "I"}) Number(&se, k, "Lv/Hd/Li/Se");
    level.SX = Number(&hd, "SX", "Lv/Hd");
    level.SY = Number(&hd, "SY", "Lv/Hd");
    const tnode& da = Child(&lv, "Da", "Lv");
    if (da.CountChildren("") < 2500) throw std::runtime_error("fewer than 2500 cells");
    for (int k = 0; k < 2500; ++k) {
      const tnode* c = da.FindChild("", k);
      const std::string where = "Lv/Da/" + std::to_string(k);
      LevelCell& cell = level.Cells[k % 50][49 - k / 50];
      cell.E = Number(c, "E", where);
      cell.M = Number(c, "M", where);
      cell.I = Number(c, "I", where);
      cell.C = Number(c, "C", where);
      cell.F = Number(c, "F", where);
      cell.X = Number(c, "X", where);
      cell.O = Number(c, "O", where);
    }
  } catch (const std::exception& e) {
    reason = e.what();
    tnode::FreeTree(root);
    return false;
  }
  tnode::FreeTree(root);
  return true;
}

// ---------------------------------------------------------------------------------------
// Arming: a new player has no gun and no money; a level pays 300 (treasures are a bonus, not
// counted); an area opens once 6 levels of the one before are passed. So on entering area a
// the player surely earned 6 x 300 x a. The pistol costs 1000, 8 rounds cost 4.

int RoundsNeeded(const LevelData& level) {
  int rounds = 0;
  for (auto& column : level.Cells)
    for (const LevelCell& c : column) rounds += c.M == MonZombie ? 16 : c.M == MonWarrior ? 32 : 0;
  return rounds;
}

bool AreaCanArm(int area, int roundsUpTo) {
  if (area <= 0) return false;
  const int64_t money = int64_t(6) * 300 * area;
  const int64_t cost = 1000 + int64_t(roundsUpTo + 7) / 8 * 4;
  return money >= cost;
}

// ---------------------------------------------------------------------------------------
// The checker.

namespace {

constexpr int N = 50;
constexpr int DX[4] = {1, -1, 0, 0};
constexpr int DZ[4] = {0, 0, 1, -1};
constexpr int MaxStates = 1'000'000;
constexpr size_t MaxNodesAtOnePlace = 32;
constexpr size_t MaxGhosts = 6;
constexpr int MaxBitWords = 4;     // room for 256 pads, crumbling floors, foes and potions together
constexpr int MinTrapPeriod = 20;  // an arrow every 21 frames or more: lanes a walk can cross
constexpr int MinCrossRockPeriod = 60;

// Time. Every move is charged the frames it takes at 35 a second: at least (Lo: what a door
// or a plate's stones are sure to have had meanwhile) and at most (Hi: what traps and ghosts
// may do meanwhile, with the centring on cells and the jump meter's refill of a player who
// plays the route with care).
constexpr int WalkLo = 6, WalkLoBelt = 4;        // a cell at 0.16 a frame, at 0.24 with a belt
constexpr int WalkHi = 9, WalkHiBelt = 14;       // against a belt 0.08 a frame
constexpr int JumpLo = 15;                       // the flight with half a meter
constexpr int JumpHi = 34;                       // to the edge, the meter refilled, 21 in the air
constexpr int MeterRefill = 7;                   // frames standing from half a meter to a full one
constexpr int TeleportLo = 10, TeleportHi = 14;  // 9 frames shrinking, the jump in the 10th
constexpr int DoorFrames = 21;          // a door is floor in the 20th frame after its plate
constexpr int EntryDwell = 9;           // frames at most on a cell walked through
constexpr int SpikePeriod = 42;         // 36 frames up and sinking, 6 rising
constexpr int SpikeSafeAfterHurt = 22;  // a spike cell that hurt on entry rises again no sooner
// Energy: 100 an attempt, so at most 99 may be lost.
constexpr int MaxDamage = 99;
constexpr int SpikeDamage = 30, ArrowDamage = 29, ZombieBlow = 18, WarriorBlow = 36;
constexpr int GhostPerFrame = 2;
// While a potion of invisibility lasts zombies and warriors stand and do not strike; while one
// of invincibility lasts those that come within reach die.
constexpr int CloakFrames = 360;
// A ghost wakes when its cell is seen (rays of 12 cells, from anywhere in the player's cell) and
// then drifts at most D / 7 a frame (diagonally 0.0263) through walls and holes, draining the
// player within 1.4 of it (the player anywhere in his cell: 0.71 more).
constexpr double GhostSight = 12 + 1.5;
constexpr double GhostReach = 1.4 + 0.71;
constexpr double GhostDrift = 0.0263;
// Missiles of plate-fired traps, per frame; a stone crushes within 0.7, an arrow hits within
// 0.5, each of a player anywhere in his cell.
constexpr double StoneSpeed = 0.096, StoneReach = 0.7, ArrowSpeed = 0.24, ArrowReach = 0.5;

// Conveyor direction codes: 0 +X, 1 -X, 2 -Z, 3 +Z.
constexpr int BeltDX[4] = {1, -1, 0, 0};
constexpr int BeltDZ[4] = {0, 0, -1, 1};

bool In(int x, int z) { return x >= 0 && x < N && z >= 0 && z < N; }

class Checker {
 public:
  Checker(const LevelData& level, bool armed, const CheckMoves& moves)
      : L(level), Armed(armed), Moves(moves) {}

  CheckReport Run() {
    StaticChecks();
    if (!R.Faults.empty()) return R;
    Prepare();
    Search();
    return R;
  }

 private:
  const LevelData& L;
  bool Armed;
  CheckMoves Moves;
  CheckReport R;

  int PadIndex[N][N], CrumbleIndex[N][N];
  int PadCount = 0, CrumbleCount = 0, FoeCount = 0, CloakCount = 0, Words = 1;
  int CloakIndex[N][N];           // potions of invisibility and of invincibility
  std::vector<int64_t> Channels;  // channel value by bit
  int ArrowFeeds[N][N]{};         // timed arrow traps whose arrows pass the cell
  int64_t ArrowMinPeriod[N][N];
  uint8_t RockAxis[N][N]{};  // 1: rolls along X, 2: along Z
  int64_t RockMinPeriod[N][N];
  int RockFeeds[N][N]{};  // timed rock traps whose stones pass the cell
  // Per channel bit and cell: frames after the press until the stones of the channel's rock
  // traps have passed the cell, until its arrows have, and how many arrows pass it.
  std::vector<std::vector<uint16_t>> PlateRockUntil, PlateArrowUntil, PlateArrows;
  std::vector<bool> PlateFiresTraps;  // per channel bit
  int VolleyCap = 0;                  // beyond this the time since a trap's plate changes nothing
  std::vector<std::pair<int, int>> Ghosts, Foes;
  uint8_t GhostSeen[N][N]{};  // per ghost (bit k): it may see the player anywhere in this cell
  bool Reached[N][N]{};

  void Fault(const std::string& s) {
    if (R.Faults.size() < 20) R.Faults.push_back(s);
  }
  static std::string At(int x, int z) {
    return "(" + std::to_string(x) + "," + std::to_string(z) + ")";
  }
  const LevelCell& C(int x, int z) const { return L.Cells[x][z]; }

  int ChannelBit(int64_t c) const {
    auto it = std::find(Channels.begin(), Channels.end(), c);
    return it == Channels.end() ? -1 : int(it - Channels.begin());
  }

  // --- values in range, channels paired, closed by walls -------------------------------
  void StaticChecks() {
    if (L.Title.empty()) Fault("no title");
    for (unsigned char ch : L.Title)
      if (ch < 32 || ch > 126 || ch == '<') Fault("title holds a character the header cannot");
    if (L.Id.size() != 23 || L.Id.find_first_not_of("0123456789") != std::string::npos)
      Fault("Id is not 23 decimal digits");
    if (L.Ag != L.Id) Fault("Ag differs from Id");
    if (L.Music.empty()) Fault("no song");
    if (L.SX < 0 || L.SX > 49 || L.SY < 0 || L.SY > 49) {
      Fault("start cell outside the grid");
      return;
    }
    const int sx = int(L.SX), sz = int(49 - L.SY);
    if (C(sx, sz).E != ElFloor || C(sx, sz).M != MonNone) Fault("start is not a free floor");
    int goals = 0;
    for (int x = 0; x < N; ++x)
      for (int z = 0; z < N; ++z) {
        const LevelCell& c = C(x, z);
        const std::string at = At(x, z);
        if (c.E < 0 || c.E > 17) {
          Fault("unknown element type at " + at);
          continue;
        }
        if ((x == 0 || z == 0 || x == 49 || z == 49) && c.E != ElWall)
          Fault("the border is open at " + at);
        goals += c.E == ElGoal;
        // Variants within their family.
        int64_t limit = 1;  // families of one model: only variant 0
        switch (c.E) {
          case ElFloor:
          case ElSpikes:
          case ElPlate:
          case ElHidden:
          case ElCrumble:
          case ElPad:
            limit = FloorVariants;
            break;
          case ElWall:
          case ElDoor:
          case ElBreakable:
            limit = WallVariants;
            break;
          case ElPillar:
            limit = PillarVariants;
            break;
          case ElConveyor:
            limit = 4;
            break;
        }
        if (c.O < 0 || c.O >= limit) Fault("variant out of range at " + at);
        // Channels.
        const bool channelled = c.E == ElPlate || c.E == ElDoor || c.E == ElHidden ||
                                c.E == ElPlateArrow || c.E == ElPlateRock || c.E == ElTeleport;
        if (channelled && c.C == 0) Fault("channel 0 on a channelled cell at " + at);
        if (!channelled && c.C != 0) Fault("channel on a cell that has none at " + at);
        if (channelled && c.C != 0 && ChannelBit(c.C) < 0) Channels.push_back(c.C);
        // Trap timing.
        if (c.E == ElTimedArrow || c.E == ElTimedRock) {
          if (c.F < MinTrapPeriod) Fault("timed trap period too short at " + at);
          if (c.X < 0 || c.X > c.F) Fault("timed trap counter outside 0..period at " + at);
        } else if (c.F != 0 || c.X != 0) {
          Fault("period or counter on a cell without a timer at " + at);
        }
        // Creatures and items.
        if (c.M != MonNone && c.M != MonZombie && c.M != MonWarrior && c.M != MonGhost &&
            c.M != MonBlob)
          Fault("unknown creature code at " + at);
        if (c.M != MonNone && c.E != ElFloor) Fault("creature off plain floor at " + at);
        if (c.I != ItNone && (c.I < 0 || c.I > ItDecoLast)) Fault("unknown item code at " + at);
        const bool pickup = c.I >= 0 && c.I < ItDecoFirst;
        if (pickup && !(c.E == ElFloor || c.E == ElSpikes || c.E == ElPlate || c.E == ElCrumble ||
                        c.E == ElConveyor || c.E == ElHidden))
          Fault("item where it cannot be picked up at " + at);
        if (pickup && c.M != MonNone) Fault("item under a creature at " + at);
        if (c.I >= ItDecoFirst && (c.E == ElHole || c.E == ElPad || c.E > 17))
          Fault("decoration over a hole at " + at);
      }
    if (goals == 0) Fault("no goal");
    if (Channels.size() > 30) Fault("more than 30 channels");
    // Every door, hidden wall and plate-fired trap has its plate; every plate acts on
    // something; every teleport has a partner.
    for (int x = 0; x < N; ++x)
      for (int z = 0; z < N; ++z) {
        const LevelCell& c = C(x, z);
        if (c.C == 0) continue;
        int plates = 0, targets = 0, teleports = 0;
        for (int x2 = 0; x2 < N; ++x2)
          for (int z2 = 0; z2 < N; ++z2) {
            const LevelCell& o = C(x2, z2);
            if (o.C != c.C) continue;
            plates += o.E == ElPlate;
            targets +=
                o.E == ElDoor || o.E == ElHidden || o.E == ElPlateArrow || o.E == ElPlateRock;
            teleports += o.E == ElTeleport && (x2 != x || z2 != z);
          }
        if ((c.E == ElDoor || c.E == ElHidden || c.E == ElPlateArrow || c.E == ElPlateRock) &&
            plates == 0)
          Fault("no plate for channel " + std::to_string(c.C) + " at " + At(x, z));
        if (c.E == ElPlate && targets == 0) Fault("plate acts on nothing at " + At(x, z));
        if (c.E == ElTeleport && teleports == 0) Fault("teleport without a partner at " + At(x, z));
        if (c.E == ElTeleport && plates + targets > 0)
          Fault("teleport channel shared with plates at " + At(x, z));
      }
  }

  // --- lanes of the traps, ghosts, indices -------------------------------------------------
  // Cells that can ever be solid for a missile: the widest lanes come from doors open,
  // hidden walls down, pads made, breakable walls broken.
  bool EverOpen(int x, int z) const {
    const int64_t e = C(x, z).E;
    return !(e == ElWall || e == ElPillar || (e >= ElPlateArrow && e <= ElTimedArrow));
  }
  // A stone keeps rolling over a cell with a model at height 0.
  bool RollsOver(int x, int z) const {
    const int64_t e = C(x, z).E;
    return e != ElHole && e <= 17 && EverOpen(x, z);
  }
  // mark(x, z, axis, distance from the trap) for every cell of the trap's four lanes.
  template <class Mark>
  void Lane(int tx, int tz, bool rock, Mark mark) {
    for (int d = 0; d < 4; ++d) {
      int x = tx + DX[d], z = tz + DZ[d];
      for (int k = 1; In(x, z) && EverOpen(x, z); ++k) {
        mark(x, z, d < 2 ? 1 : 2, k);
        if (rock && !RollsOver(x, z)) break;  // the stone drops into the hole
        x += DX[d];
        z += DZ[d];
      }
    }
  }

  // A missile starts at the centre of the trap's neighbour (distance 1) and has passed the
  // player anywhere in the cell at distance k once it is reach + 0.5 beyond its centre.
  static uint16_t PassedAfter(int k, double speed, double reach) {
    return uint16_t(std::ceil((k - 1 + reach + 0.5) / speed) + 2);
  }

  // Whether a ghost may be seen, and so wake, while the player is somewhere in cell (x, z): the
  // game's own sight rays (every whole degree, a sample at every cell length up to 12, stopped
  // by the first solid cell) cast from points spread over the cell, doors taken as open; the
  // ghost's cell or one beside it marked counts.
  bool MaySeeGhost(int x, int z, std::pair<int, int> ghost) const {
    static const std::vector<std::pair<double, double>> rays = [] {
      std::vector<std::pair<double, double>> r;
      for (int i = 0; i < 360; ++i)
        r.push_back(
            {12 * std::cos(i * std::numbers::pi / 180), 12 * std::sin(i * std::numbers::pi / 180)});
      return r;
    }();
    const auto [gx, gz] = ghost;
    for (double ox : {-0.45, 0.0, 0.45})
      for (double oz : {-0.45, 0.0, 0.45}) {
        // Only rays toward the ghost's block of cells can reach it.
        const double px = x + ox, pz = z + oz, d = std::hypot(gx - px, gz - pz);
        if (d > GhostSight) continue;
        const int toward = int(std::lround(std::atan2(gz - pz, gx - px) * 180 / std::numbers::pi));
        const int wide = d < 2.5 ? 180 : int(std::asin(2.2 / d) * 180 / std::numbers::pi) + 2;
        for (int i = toward - wide; i <= toward + wide; ++i) {
          const auto [sx, sz] = rays[size_t((i % 360 + 360) % 360)];
          for (int j = 0; j <= 12; ++j) {
            const int cx = int(px + j * sx / 12 + 0.5), cz = int(pz + j * sz / 12 + 0.5);
            if (!In(cx, cz)) break;
            if (std::abs(cx - gx) <= 1 && std::abs(cz - gz) <= 1) return true;
            if (!EverOpen(cx, cz)) break;
          }
        }
      }
    return false;
  }

  void Prepare() {
    for (int x = 0; x < N; ++x)
      for (int z = 0; z < N; ++z) {
        PadIndex[x][z] = C(x, z).E == ElPad ? PadCount++ : -1;
        CrumbleIndex[x][z] = C(x, z).E == ElCrumble ? CrumbleCount++ : -1;
        CloakIndex[x][z] =
            C(x, z).I == ItInvisible || C(x, z).I == ItInvincible ? CloakCount++ : -1;
        if (Foe(C(x, z))) Foes.push_back({x, z});
        FoeCount = int(Foes.size());
        if (C(x, z).M == MonGhost) Ghosts.push_back({x, z});
        RockMinPeriod[x][z] = ArrowMinPeriod[x][z] = INT64_MAX;
      }
    Words = std::max(1, (PadCount + CrumbleCount + FoeCount + CloakCount + 63) / 64);
    const size_t channels = Channels.size();
    PlateRockUntil.assign(channels, std::vector<uint16_t>(N * N));
    PlateArrowUntil.assign(channels, std::vector<uint16_t>(N * N));
    PlateArrows.assign(channels, std::vector<uint16_t>(N * N));
    PlateFiresTraps.assign(channels, false);
    for (int x = 0; x < N; ++x)
      for (int z = 0; z < N; ++z) {
        const LevelCell& c = C(x, z);
        if (c.E == ElTimedArrow)
          Lane(x, z, false, [&](int a, int b, int, int) {
            ++ArrowFeeds[a][b];
            ArrowMinPeriod[a][b] = std::min(ArrowMinPeriod[a][b], c.F);
          });
        if (c.E == ElTimedRock)
          Lane(x, z, true, [&](int a, int b, int axis, int) {
            RockAxis[a][b] |= uint8_t(axis);
            RockMinPeriod[a][b] = std::min(RockMinPeriod[a][b], c.F);
            ++RockFeeds[a][b];
          });
        if (c.E == ElPlateArrow)
          Lane(x, z, false, [&](int a, int b, int, int k) {
            const size_t bit = size_t(ChannelBit(c.C)), i = size_t(a * N + b);
            PlateArrowUntil[bit][i] =
                std::max(PlateArrowUntil[bit][i], PassedAfter(k, ArrowSpeed, ArrowReach));
            ++PlateArrows[bit][i];
            VolleyCap = std::max(VolleyCap, int(PlateArrowUntil[bit][i]));
            PlateFiresTraps[bit] = true;
          });
        if (c.E == ElPlateRock)
          Lane(x, z, true, [&](int a, int b, int, int k) {
            const size_t bit = size_t(ChannelBit(c.C)), i = size_t(a * N + b);
            PlateRockUntil[bit][i] =
                std::max(PlateRockUntil[bit][i], PassedAfter(k, StoneSpeed, StoneReach));
            VolleyCap = std::max(VolleyCap, int(PlateRockUntil[bit][i]));
            PlateFiresTraps[bit] = true;
          });
      }
    if (!Ghosts.empty())
      for (int x = 0; x < N; ++x)
        for (int z = 0; z < N; ++z)
          for (size_t k = 0; k < std::min(Ghosts.size(), MaxGhosts); ++k)
            if (EverOpen(x, z) && MaySeeGhost(x, z, Ghosts[k])) GhostSeen[x][z] |= uint8_t(1 << k);
    const int sx = int(L.SX), sz = int(49 - L.SY);
    bool besideGhost = false;
    for (size_t k = 0; k < Ghosts.size(); ++k)
      besideGhost = besideGhost || InGhostReach(sx, sz, k, 1);
    if (RockAxis[sx][sz] || ArrowFeeds[sx][sz] || besideGhost)
      Fault("the start lies in a trap's lane or beside a ghost");
  }

  // --- the search ---------------------------------------------------------------------------
  // A node of the search: where the player stands, what the way there cost and changed, and
  // the node it came from, so that the goal's node gives the route.
  struct Node {
    uint8_t X, Z;
    uint8_t Damage;   // energy lost at most
    uint8_t Move;     // how the node was reached: kind | dir << 3 | cells over << 5
    uint16_t Since;   // frames at least since the last plate press, up to DoorFrames
    uint16_t Volley;  // frames at least since the last plate that fired traps, up to VolleyCap
    // Per ghost: 0 while it may sleep, else 1 + frames at most since it may have woken.
    std::array<uint16_t, MaxGhosts> GhostAge;
    uint16_t Dwell;   // frames at most on this cell so far
    uint16_t Unseen;  // frames at least left of a potion of invisibility or invincibility
    bool Locked;      // arrived by teleport, still on teleports
    uint32_t Fired;   // channels fired
    uint32_t Time;    // frames at most since the start
    int32_t Parent;
  };
  // The node's bits (pads made, then crumbling floors gone, then foes met), Words words each.
  std::vector<uint64_t> Bits;
  std::vector<Node> Nodes;
  struct Bitset {
    std::array<uint64_t, MaxBitWords> W{};
    bool Get(int i) const { return (W[size_t(i / 64)] >> (i % 64)) & 1; }
    void Set(int i) { W[size_t(i / 64)] |= uint64_t(1) << (i % 64); }
  };
  // A node being made, with its bits.
  struct Trial {
    Node N;
    Bitset B;
  };

  bool Fired(const Node& s, int64_t channel) const {
    int b = ChannelBit(channel);
    return b >= 0 && ((s.Fired >> b) & 1);
  }
  bool PadMade(const Bitset& b, int x, int z) const { return b.Get(PadIndex[x][z]); }
  bool Crumbled(const Bitset& b, int x, int z) const {
    return b.Get(PadCount + CrumbleIndex[x][z]);
  }

  bool Foe(const LevelCell& c) const { return c.M == MonZombie || c.M == MonWarrior; }

  // Solid for the player now (a blob and an unshot creature count as solid).
  bool Solid(const Trial& s, int x, int z) const {
    if (!In(x, z)) return true;
    const LevelCell& c = C(x, z);
    if (c.M == MonBlob || (Foe(c) && !Armed)) return true;
    switch (c.E) {
      case ElWall:
      case ElPillar:
      case ElPlateArrow:
      case ElPlateRock:
      case ElTimedRock:
      case ElTimedArrow:
        return true;
      case ElDoor:
        return !Fired(s.N, c.C);
      case ElHidden:
        return Fired(s.N, c.C);
      case ElBreakable:
        return !Armed;  // one shot opens it
      default:
        return false;
    }
  }
  // A floor the player can stand on now, outside every timed rock lane.
  bool Ground(const Trial& s, int x, int z) const {
    if (!In(x, z) || Solid(s, x, z) || RockAxis[x][z]) return false;
    switch (C(x, z).E) {
      case ElFloor:
      case ElSpikes:
      case ElPlate:
      case ElConveyor:
      case ElTeleport:
      case ElGoal:
      case ElDoor:
      case ElHidden:
      case ElBreakable:
        return true;
      case ElCrumble:
        return Moves.Crumbles && !Crumbled(s.B, x, z);
      case ElPad:
        return PadMade(s.B, x, z);
      default:
        return false;  // holes and cells with no model
    }
  }
  // A belt whose downstream cell is neither ground nor wall may only be walked along.
  bool BeltAllows(const Trial& s, int x, int z, int d) const {
    const LevelCell& c = C(x, z);
    if (c.E != ElConveyor) return true;
    const int bx = x + BeltDX[c.O], bz = z + BeltDZ[c.O];
    if (Ground(s, bx, bz) || Solid(s, bx, bz)) return true;
    return (DX[d] != 0) == (BeltDX[c.O] != 0);
  }
  // A door of a fired channel is floor only once it has sunk.
  bool DoorSinking(const Trial& s, int x, int z) const {
    return C(x, z).E == ElDoor && s.N.Since < DoorFrames;
  }
  // The stones of a fired plate may still roll over the cell.
  bool StonesComing(const Trial& s, int x, int z) const {
    for (size_t b = 0; b < Channels.size(); ++b)
      if (((s.N.Fired >> b) & 1) && PlateRockUntil[b][size_t(x * N + z)] > s.N.Volley) return true;
    return false;
  }

  bool InGhostReach(int x, int z, size_t ghost, int age) const {
    if (age == 0) return false;
    const double r = GhostReach + GhostDrift * (age - 1);
    const auto [gx, gz] = Ghosts[ghost];
    return (gx - x) * (gx - x) + (gz - z) * (gz - z) <= r * r;
  }

  // Hits a stay of dwell frames may take from arrows of period p and from spikes.
  static int ArrowHits(int dwell, int64_t p) { return int((dwell + p) / (p + 1)); }
  static int SpikeHits(int dwell) {
    return 1 + (std::max(0, dwell - SpikeSafeAfterHurt) + SpikePeriod - 1) / SpikePeriod;
  }
  // The cost of staying `more` frames longer on the cell: only what the stay adds.
  int StayCost(int x, int z, int dwell, int more) const {
    int d = 0;
    if (C(x, z).E == ElSpikes) d += SpikeDamage * (SpikeHits(dwell + more) - SpikeHits(dwell));
    if (ArrowFeeds[x][z])
      d += ArrowDamage * ArrowFeeds[x][z] *
           (ArrowHits(dwell + more, ArrowMinPeriod[x][z]) - ArrowHits(dwell, ArrowMinPeriod[x][z]));
    return d;
  }

  // Time passes: lo frames at least, hi at most, over the cells the player passes; a ghost
  // that may see one of them wakes, and every frame near a ghost's reach drains.
  void Pass(Trial& t, int lo, int hi, std::initializer_list<std::pair<int, int>> cells) {
    Node& n = t.N;
    n.Since = uint16_t(std::min(DoorFrames, n.Since + lo));
    n.Volley = uint16_t(std::min(VolleyCap, n.Volley + lo));
    n.Time += uint32_t(hi);
    n.Unseen = uint16_t(std::max(0, n.Unseen - hi));
    if (Ghosts.empty()) return;
    uint8_t seen = 0;
    for (auto [x, z] : cells) seen |= GhostSeen[x][z];
    bool near = false;
    for (size_t k = 0; k < Ghosts.size(); ++k) {
      uint16_t& age = n.GhostAge[k];
      if (age == 0 && ((seen >> k) & 1)) age = 1;
      if (age == 0) continue;
      age = uint16_t(std::min(60000, age + hi));
      for (auto [x, z] : cells) near = near || InGhostReach(x, z, k, age);
    }
    if (near) Hurt(t, GhostPerFrame * hi);
  }
  static void Hurt(Trial& t, int d) { t.N.Damage = uint8_t(std::min(255, t.N.Damage + d)); }

  // The player arrives standing on (x, z): spikes, arrows, crumbling, foes, plates. False: a
  // deadly arrival.
  bool Arrive(Trial& t, int x, int z) const {
    Node& n = t.N;
    const LevelCell& c = C(x, z);
    n.X = uint8_t(x);
    n.Z = uint8_t(z);
    n.Dwell = EntryDwell;
    if (c.E == ElSpikes) Hurt(t, SpikeDamage);
    if (ArrowFeeds[x][z]) Hurt(t, ArrowDamage * ArrowFeeds[x][z]);
    if (c.E == ElCrumble) t.B.Set(PadCount + CrumbleIndex[x][z]);
    // A potion of invisibility or invincibility is drunk where it lies.
    if (CloakIndex[x][z] >= 0 && !t.B.Get(PadCount + CrumbleCount + FoeCount + CloakIndex[x][z])) {
      t.B.Set(PadCount + CrumbleCount + FoeCount + CloakIndex[x][z]);
      n.Unseen = CloakFrames;
    }
    // A zombie or warrior within reach of the cell strikes once before it is shot, unless the
    // player stays unseen long enough to walk on.
    for (int f = 0; f < FoeCount; ++f)
      if (!t.B.Get(PadCount + CrumbleCount + f) && std::abs(Foes[size_t(f)].first - x) <= 1 &&
          std::abs(Foes[size_t(f)].second - z) <= 1) {
        t.B.Set(PadCount + CrumbleCount + f);
        const LevelCell& foe = C(Foes[size_t(f)].first, Foes[size_t(f)].second);
        if (n.Unseen < 2 * WalkHi) Hurt(t, foe.M == MonWarrior ? WarriorBlow : ZombieBlow);
      }
    if (c.E == ElPlate && Moves.Plates && !Fired(n, c.C)) {
      n.Fired |= uint32_t(1) << ChannelBit(c.C);
      n.Since = 0;
      if (PlateFiresTraps[size_t(ChannelBit(c.C))]) n.Volley = 0;
    }
    // Missiles of a fired plate still on their way over the cell.
    if (StonesComing(t, x, z)) return false;
    for (size_t b = 0; b < Channels.size(); ++b)
      if (((n.Fired >> b) & 1) && PlateArrowUntil[b][size_t(x * N + z)] > n.Volley)
        Hurt(t, ArrowDamage * PlateArrows[b][size_t(x * N + z)]);
    return n.Damage <= MaxDamage;
  }
  // The player stays `more` frames longer where he stands.
  void Stay(Trial& t, int more) {
    Hurt(t, StayCost(t.N.X, t.N.Z, t.N.Dwell, more));
    t.N.Dwell = uint16_t(std::min(60000, t.N.Dwell + more));
  }
  // Where the player may stand still: not on a crumbling floor (it drops past the step-up
  // after about 17 frames, so it is only walked or jumped off at once), a belt or a teleport
  // that would send him on.
  bool MayStay(const Trial& t) const {
    const int64_t e = C(t.N.X, t.N.Z).E;
    return e != ElCrumble && e != ElConveyor && (e != ElTeleport || t.N.Locked);
  }

  // The partner a teleport sends to: the last other teleport of its channel, z outer, x inner.
  bool Partner(int x, int z, int& px, int& pz) const {
    bool found = false;
    for (int b = 0; b < N; ++b)
      for (int a = 0; a < N; ++a)
        if ((a != x || b != z) && C(a, b).E == ElTeleport && C(a, b).C == C(x, z).C) {
          px = a;
          pz = b;
          found = true;
        }
    return found;
  }

  // Key of what must match exactly: position, lock, channels, pads, foes met.
  std::string CoarseKey(const Trial& t) const {
    const int bytes = (PadCount + 7) / 8 + (FoeCount + 7) / 8;
    std::string k(8 + size_t(bytes), '\0');
    k[0] = char(t.N.X);
    k[1] = char(t.N.Z);
    k[3] = char(t.N.Locked);
    std::memcpy(&k[4], &t.N.Fired, 4);
    for (int i = 0; i < PadCount; ++i)
      if (t.B.Get(i)) k[8 + size_t(i / 8)] = char(k[8 + size_t(i / 8)] | (1 << (i % 8)));
    const size_t foes = 8 + size_t((PadCount + 7) / 8);
    for (int i = 0; i < FoeCount; ++i)
      if (t.B.Get(PadCount + CrumbleCount + i))
        k[foes + size_t(i / 8)] = char(k[foes + size_t(i / 8)] | (1 << (i % 8)));
    return k;
  }
  // True when a is at least as well off as b: no later, no more damage, no floor broken that b
  // still has, no less time since the last plate, ghosts no nearer, no longer where it stands.
  bool NoWorse(const Node& a, const uint64_t* aBits, const Node& b, const uint64_t* bBits) const {
    if (a.Time > b.Time || a.Damage > b.Damage || a.Since < b.Since || a.Volley < b.Volley ||
        a.Unseen < b.Unseen || a.Dwell > b.Dwell)
      return false;
    for (size_t k = 0; k < Ghosts.size(); ++k)
      if (a.GhostAge[k] > b.GhostAge[k]) return false;
    auto spent = [&](int i) {  // floors broken and potions drunk are gone
      return i < PadCount + CrumbleCount || i >= PadCount + CrumbleCount + FoeCount;
    };
    for (int i = PadCount; i < PadCount + CrumbleCount + FoeCount + CloakCount; ++i)
      if (spent(i) && ((aBits[i / 64] >> (i % 64)) & 1) && !((bBits[i / 64] >> (i % 64)) & 1))
        return false;
    return true;
  }
  const uint64_t* BitsOf(int32_t i) const { return &Bits[size_t(i) * size_t(Words)]; }

  Trial Load(int32_t i) const {
    Trial t{Nodes[size_t(i)], {}};
    for (int w = 0; w < Words; ++w) t.B.W[size_t(w)] = Bits[size_t(i) * size_t(Words) + size_t(w)];
    return t;
  }

  static uint8_t MoveCode(RouteStep::Kind k, int dir = 0, int over = 0) {
    return uint8_t(k | dir << 3 | over << 5);
  }

  void Search() {
    if (Ghosts.size() > MaxGhosts) {
      Fault("more than " + std::to_string(MaxGhosts) + " ghosts");
      return;
    }
    if (PadCount + CrumbleCount + FoeCount + CloakCount > MaxBitWords * 64) {
      Fault("more than " + std::to_string(MaxBitWords * 64) + " pads, crumbling floors and foes");
      return;
    }
    Trial start{};
    start.N.X = uint8_t(L.SX);
    start.N.Z = uint8_t(49 - L.SY);
    start.N.Since = uint16_t(DoorFrames);
    start.N.Volley = uint16_t(VolleyCap);
    start.N.Dwell = EntryDwell;
    start.N.Parent = -1;
    // A node is skipped when one already seen at the same place, with the same channels, pads
    // and foes, is no worse off (NoWorse): it can do all this one can. Nodes are taken in the
    // order of their time at most, so the first goal is the quickest of the safest routes.
    // Only the nodes no other outdoes are kept per key; one outdone after it was queued is
    // marked and not taken further.
    std::unordered_map<std::string, std::vector<int32_t>> seenAt;
    std::vector<bool> outdone;
    using Entry = std::pair<uint64_t, int32_t>;  // time, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    auto push = [&](Trial t, uint8_t move, int32_t parent) {
      t.N.Move = move;
      t.N.Parent = parent;
      std::vector<int32_t>& here = seenAt[CoarseKey(t)];
      for (int32_t o : here)
        if (NoWorse(Nodes[size_t(o)], BitsOf(o), t.N, t.B.W.data())) return;
      auto worse = [&](int32_t o) {
        return NoWorse(t.N, t.B.W.data(), Nodes[size_t(o)], BitsOf(o));
      };
      // Past a few dozen nodes at one place the search keeps only what it has: it may then miss
      // a way, never invent one.
      if (here.size() - size_t(std::count_if(here.begin(), here.end(), worse)) >=
          MaxNodesAtOnePlace)
        return;
      std::erase_if(here, [&](int32_t o) {
        if (!worse(o)) return false;
        outdone[size_t(o)] = true;
        return true;
      });
      const int32_t i = int32_t(Nodes.size());
      outdone.push_back(false);
      Nodes.push_back(t.N);
      for (int w = 0; w < Words; ++w) Bits.push_back(t.B.W[size_t(w)]);
      here.push_back(i);
      queue.push({uint64_t(t.N.Time) << 8 | t.N.Damage, i});
    };
    push(start, MoveCode(RouteStep::Wait), -1);
    int32_t best = -1;
    while (!queue.empty()) {
      if (Nodes.size() > size_t(MaxStates)) {
        R.StatesVisited = int(Nodes.size());
        Fault("search gave up after " + std::to_string(MaxStates) + " states");
        return;
      }
      const int32_t at = queue.top().second;
      queue.pop();
      if (outdone[size_t(at)]) continue;
      const Trial s = Load(at);
      const int x0 = s.N.X, z0 = s.N.Z;
      Reached[x0][z0] = true;
      if (C(x0, z0).E == ElGoal) {
        // The level ends here; the safest goal wins, then the quickest.
        if (best < 0 || s.N.Damage < Nodes[size_t(best)].Damage) best = at;
        continue;
      }
      const bool crumble = C(x0, z0).E == ElCrumble;
      const bool onBelt = C(x0, z0).E == ElConveyor;
      for (int d = 0; d < 4; ++d) {
        if (!BeltAllows(s, x0, z0, d)) continue;
        const int x1 = x0 + DX[d], z1 = z0 + DZ[d];
        const bool belt = onBelt || (In(x1, z1) && C(x1, z1).E == ElConveyor);
        // Along a belt it carries or holds back; across it, it pushes aside.
        auto beltHi = [&](int bx, int bz) {
          if (!In(bx, bz) || C(bx, bz).E != ElConveyor) return WalkHi;
          return BeltDX[C(bx, bz).O] == DX[d] && BeltDZ[C(bx, bz).O] == DZ[d] ? WalkHi : WalkHiBelt;
        };
        // Walk one cell.
        if (Ground(s, x1, z1) && BeltAllows(s, x1, z1, d) && !DoorSinking(s, x1, z1)) {
          Trial n = s;
          n.N.Locked = s.N.Locked && C(x1, z1).E == ElTeleport;
          Pass(n, belt ? WalkLoBelt : WalkLo, std::max(beltHi(x0, z0), beltHi(x1, z1)),
               {{x0, z0}, {x1, z1}});
          if (Arrive(n, x1, z1)) push(n, MoveCode(RouteStep::Walk, d), at);
        }
        // Cross a rock lane at right angles between two stones, waiting beside it for one to
        // pass; stones of several traps through one cell need periods as many times longer.
        const int x2 = x1 + DX[d], z2 = z1 + DZ[d];
        if (Moves.Crossings && !crumble && MayStay(s) && In(x1, z1) && RockAxis[x1][z1] &&
            C(x1, z1).E == ElFloor && !Solid(s, x1, z1) && !(RockAxis[x1][z1] & (d < 2 ? 1 : 2)) &&
            RockMinPeriod[x1][z1] >= MinCrossRockPeriod * RockFeeds[x1][z1] && Ground(s, x2, z2) &&
            BeltAllows(s, x2, z2, d) && !DoorSinking(s, x2, z2)) {
          Trial n = s;
          const int wait = int(RockMinPeriod[x1][z1]) + 1;
          Pass(n, 0, wait, {{x0, z0}});
          Stay(n, wait);
          n.N.Locked = false;
          Pass(n, 2 * WalkLo, 2 * WalkHi, {{x0, z0}, {x1, z1}, {x2, z2}});
          if (n.N.Damage <= MaxDamage && Arrive(n, x1, z1) && Arrive(n, x2, z2))
            push(n, MoveCode(RouteStep::Cross, d, 1), at);
        }
        // Jump over one or two cells, from the edge with the meter refilled (on a crumbling
        // floor at once), never from a teleport that would send the player on.
        const bool mayJump = Moves.Jumps && (C(x0, z0).E != ElTeleport || s.N.Locked);
        for (int k = 1; k <= (mayJump ? 2 : 0); ++k) {
          bool clear = true;
          for (int i = 1; i <= k && clear; ++i) {
            const int a = x0 + i * DX[d], b = z0 + i * DZ[d];
            clear = In(a, b) && !Solid(s, a, b) && !DoorSinking(s, a, b) && !RockAxis[a][b] &&
                    !StonesComing(s, a, b);
          }
          const int lx = x0 + (k + 1) * DX[d], lz = z0 + (k + 1) * DZ[d];
          if (!clear || !Ground(s, lx, lz) || DoorSinking(s, lx, lz)) continue;
          Trial n = s;
          if (!crumble && !onBelt) Stay(n, MeterRefill);
          n.N.Locked = false;
          const int ax = x0 + DX[d], az = z0 + DZ[d];
          Pass(n, JumpLo, JumpHi, {{x0, z0}, {ax, az}, {ax + DX[d], az + DZ[d]}, {lx, lz}});
          for (int i = 1; i <= k; ++i) {
            const int a = x0 + i * DX[d], b = z0 + i * DZ[d];
            if (C(a, b).E == ElPad) n.B.Set(PadIndex[a][b]);
          }
          if (n.N.Damage <= MaxDamage && Arrive(n, lx, lz))
            push(n, MoveCode(RouteStep::Jump, d, k), at);
        }
      }
      // Stand on a teleport until it sends the player on.
      int px, pz;
      if (Moves.Teleports && C(x0, z0).E == ElTeleport && !s.N.Locked && Partner(x0, z0, px, pz)) {
        Trial n = s;
        Stay(n, TeleportHi);
        Pass(n, TeleportLo, TeleportHi, {{x0, z0}, {px, pz}});
        n.N.Locked = true;
        if (n.N.Damage <= MaxDamage && Arrive(n, px, pz))
          push(n, MoveCode(RouteStep::Teleport), at);
      }
      // Wait where standing is safe, for a door to sink or a plate's stones to pass.
      if (MayStay(s))
        for (int wait : {DoorFrames - s.N.Since, VolleyCap - s.N.Volley}) {
          if (wait <= 0) continue;
          Trial n = s;
          Stay(n, wait);
          Pass(n, wait, wait, {{x0, z0}});
          if (n.N.Damage <= MaxDamage) push(n, MoveCode(RouteStep::Wait), at);
        }
    }
    R.StatesVisited = int(Nodes.size());
    if (best < 0)
      Fault("the goal cannot be reached from the start");
    else
      TraceRoute(best);
    for (int z = N - 1; z >= 0; --z) {
      std::string row;
      for (int x = 0; x < N; ++x)
        row += Reached[x][z] ? '+' : C(x, z).E == ElWall ? '#' : C(x, z).E == ElHole ? '_' : '.';
      if (row.find_first_not_of('#') != std::string::npos) R.Sketch.push_back(row);
    }
    for (int x = 0; x < N; ++x)
      for (int z = 0; z < N; ++z) {
        const int64_t i = C(x, z).I;
        if (i >= ItTreasure1 && i <= ItTreasure3) {
          ++R.Treasures;
          if (Reached[x][z])
            ++R.TreasuresReachable;
          else
            Fault("treasure out of reach at " + At(x, z));
        }
      }
    if (!Armed) UnarmedFoes();
  }

  // The route from the start to the goal's node, read back along the parents.
  void TraceRoute(int32_t goal) {
    const Node& g = Nodes[size_t(goal)];
    R.RouteDamage = g.Damage;
    R.RouteFrames = int(g.Time);
    for (int32_t i = goal; Nodes[size_t(i)].Parent >= 0; i = Nodes[size_t(i)].Parent) {
      const Node& n = Nodes[size_t(i)];
      const Node& p = Nodes[size_t(n.Parent)];
      RouteStep st;
      st.What = RouteStep::Kind(n.Move & 7);
      st.Dir = (n.Move >> 3) & 3;
      st.Over = n.Move >> 5;
      st.X = n.X;
      st.Z = n.Z;
      st.Frames = int(n.Time - p.Time);
      R.Route.push_back(st);
    }
    std::reverse(R.Route.begin(), R.Route.end());
  }

  // Without a gun every zombie and warrior must be kept from the player by the ground it can
  // walk (plain floor, plates, hidden walls; doors, pads and breakable walls as if opened).
  void UnarmedFoes() {
    std::vector<bool> region(N * N);
    std::vector<std::pair<int, int>> stack;
    for (int x = 0; x < N; ++x)
      for (int z = 0; z < N; ++z)
        if (Foe(C(x, z))) {
          region[size_t(x * N + z)] = true;
          stack.push_back({x, z});
        }
    auto walkable = [&](int x, int z) {
      const int64_t e = C(x, z).E;
      return e == ElFloor || e == ElPlate || e == ElHidden || e == ElDoor || e == ElPad ||
             e == ElBreakable;
    };
    while (!stack.empty()) {
      auto [x, z] = stack.back();
      stack.pop_back();
      if (Reached[x][z]) {
        Fault("a creature can reach the player, who has no gun yet, at " + At(x, z));
        return;
      }
      for (int a = x - 1; a <= x + 1; ++a)
        for (int b = z - 1; b <= z + 1; ++b)
          if (In(a, b) && !region[size_t(a * N + b)] && walkable(a, b)) {
            region[size_t(a * N + b)] = true;
            stack.push_back({a, b});
          }
    }
  }
};

}  // namespace

CheckReport CheckLevel(const LevelData& level, bool armed, const CheckMoves& moves) {
  CheckReport r = Checker(level, armed, moves).Run();
  for (std::string& f : LookFaults(level)) r.Faults.push_back(std::move(f));
  return r;
}

// ---------------------------------------------------------------------------------------
// The mechanics' looks.

namespace {

std::string Cell(int x, int z) { return "(" + std::to_string(x) + "," + std::to_string(z) + ")"; }

// Each plate and crumbling floor on its own variant, every other floor cell off them.
void MechanicVariants(const LevelData& level, std::vector<std::string>& faults) {
  for (int x = 0; x < N; ++x)
    for (int z = 0; z < N; ++z) {
      const LevelCell& c = level.Cells[x][z];
      const std::string at = Cell(x, z);
      if (c.E == ElPlate && c.O != PlateVariant)
        faults.push_back("a plate not on the plates' floor variant at " + at);
      if (c.E == ElCrumble && c.O != CrumbleVariant)
        faults.push_back("a crumbling floor not on the crumbling floors' variant at " + at);
      const bool otherFloor = c.E == ElFloor || c.E == ElSpikes || c.E == ElHidden || c.E == ElPad;
      if (otherFloor && c.O == PlateVariant)
        faults.push_back("a floor that looks like a plate at " + at);
      if (otherFloor && c.O == CrumbleVariant)
        faults.push_back("a floor that looks like a crumbling floor at " + at);
    }
}

// The cells that take the variant of the nearest floor-model cell. The floor under a trap or
// a pillar takes it when the level is loaded. A door that sinks or a wall that is shot takes
// it later: by then crumbling floors may have fallen and hidden walls risen (both drop out),
// and opened doors, broken walls and made pads have joined (all plain), so such a cell is
// safe only when a plain floor or spikes come before every plate and crumbling floor.
void NearestFloorLooks(const LevelData& level, std::vector<std::string>& faults) {
  for (int x = 0; x < N; ++x)
    for (int z = 0; z < N; ++z) {
      const int64_t e = level.Cells[x][z].E;
      const bool later = e == ElDoor || e == ElBreakable;
      const bool atLoad = e == ElPillar || (e >= ElPlateArrow && e <= ElTimedArrow);
      if (!later && !atLoad) continue;
      ForCellsNear(x, z, [&](int a, int b) {
        const int64_t n = level.Cells[a][b].E;
        if (n == ElPlate || n == ElCrumble) {
          const std::string what =
              e == ElDoor        ? "the door at " + Cell(x, z) + " would sink into"
              : e == ElBreakable ? "the breakable wall at " + Cell(x, z) + " would break into"
                                 : "the floor under the trap or pillar at " + Cell(x, z) + " takes";
          faults.push_back(what + " the look of the " +
                           (n == ElPlate ? "plate at " : "crumbling floor at ") + Cell(a, b));
          return true;
        }
        if (n == ElFloor || n == ElSpikes) return true;
        return n == ElHidden && atLoad;  // hidden walls are floor at load time, maybe not later
      });
    }
}

}  // namespace

std::vector<std::string> LookFaults(const LevelData& level) {
  std::vector<std::string> faults;
  MechanicVariants(level, faults);
  NearestFloorLooks(level, faults);
  return faults;
}

}  // namespace content

// ---------------------------------------------------------------------------------------
// What the camera sees.

namespace content {

namespace {

// The first manifest index of the family whose index goes to global.
int FamilyStart(const int32_t* global) {
  for (int i = 0; i < ManifestModelCount; ++i)
    if (ManifestModels[i].Global == global) return i;
  throw std::logic_error("no such model family");
}

// One model as the scene draws it on a cell: raised by Lift, turned about Y, scaled.
struct Placed {
  int Index;
  double Lift = 0, Turn = 0, Scale = 1;
};

// Every model the scene may draw on the cell, in whichever state it stands tallest.
std::vector<Placed> DrawnOn(const LevelCell& c) {
  std::vector<Placed> out;
  auto family = [&](const int32_t* global, int first, int count) {
    for (int v = first; v < first + count; ++v) out.push_back({FamilyStart(global) + v});
  };
  auto one = [&](const int32_t* global, int variant) { family(global, variant, 1); };
  const int v = int(c.O);
  bool solid = false;
  switch (c.E) {
    case ElFloor:
    case ElPlate:
    case ElCrumble:
      one(&FloorModel, v);
      break;
    case ElSpikes:
      one(&FloorModel, v);
      one(&ModelSpikeHoles, 0);
      out.push_back({FamilyStart(&ModelSpikes), 0.5});  // the highest phase
      break;
    case ElHidden:  // floor until its plate raises it as a wall of a variant near it
      one(&FloorModel, v);
      family(&ModelWall, 0, WallVariants);
      break;
    case ElWall:
    case ElDoor:
    case ElBreakable:
      one(&ModelWall, v);
      solid = true;
      break;
    case ElPad:
      one(&ModelCreateTile, 0);
      family(&FloorModel, 0, FloorVariants);  // once made, a floor of a variant near it
      break;
    case ElPlateArrow:
    case ElTimedArrow:
    case ElPlateRock:
    case ElTimedRock:
    case ElPillar:
      if (c.E == ElPillar)
        one(&ModelPillar, v);
      else
        one(c.E == ElPlateArrow || c.E == ElTimedArrow ? &ModelArrowTrap : &ModelRockTrap, 0);
      family(&FloorModel, 0, FloorVariants);  // the floor under it, of a variant near it
      solid = true;
      break;
    case ElConveyor:
      family(&ModelConveyor, 0, 8);
      break;
    case ElTeleport:
      one(&ModelTeleport, 0);
      break;
    case ElGoal:
      one(&ModelGoal, 0);
      break;
    default:  // holes
      break;
  }
  // Items, turned and scaled as the scene draws them.
  struct item {
    const int32_t* Model;
    double Turn, Scale;
  };
  const item items[ItDecoFirst] = {{&ModelPotionInvincible, -0.5, 1.5},
                                   {&ModelPotionBless, -0.5, 1.5},
                                   {&ModelPotionHealth, -0.5, 1.5},
                                   {&ModelPotionInvisible, -0.5, 1.5},
                                   {&ModelPotionKill, -0.5, 1.5},
                                   {&ModelPotionLife, -0.5, 1.5},
                                   {&ModelPotionSpeed, -0.5, 1.5},
                                   {&ModelTreasure1, -0.7, 1.3},
                                   {&ModelTreasure2, 0, 1},
                                   {&ModelTreasure3, -0.5, 1}};
  if (c.I >= 0 && c.I < ItDecoFirst) {
    const item& it = items[c.I];
    out.push_back({FamilyStart(it.Model), 0, it.Turn, it.Scale});
  } else if (c.I >= ItDecoFirst && c.I <= ItDecoLast) {
    one(solid ? &ModelDecoS : &ModelDeco, int(c.I - ItDecoFirst));
  }
  return out;
}

// The cells a player can stand on at some time in the level.
bool Walkable(const LevelCell& c) {
  switch (c.E) {
    case ElFloor:
    case ElSpikes:
    case ElPlate:
    case ElHidden:
    case ElCrumble:
    case ElPad:
    case ElConveyor:
    case ElTeleport:
    case ElGoal:
      return true;
    default:
      return false;
  }
}

// Whether the segment from a to b passes through the inside of the box.
bool Cuts(const double a[3], const double b[3], const double lo[3], const double hi[3]) {
  const double e = 1e-9;  // a segment that only grazes a face or an edge does not cut
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    const double d = b[k] - a[k];
    if (std::fabs(d) < 1e-12) {
      if (a[k] <= lo[k] + e || a[k] >= hi[k] - e) return false;
      continue;
    }
    double ta = (lo[k] - a[k]) / d, tb = (hi[k] - a[k]) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  return t1 - t0 > e;
}

}  // namespace

ViewReport CheckView(const LevelData& level, const ModelBoxes& boxes) {
  // World boxes of every cell's models, drawn at the cell's centre and height 0.
  using box = std::pair<std::array<double, 3>, std::array<double, 3>>;
  std::vector<std::vector<box>> cellBoxes(N * N);
  for (int x = 0; x < N; ++x)
    for (int z = 0; z < N; ++z)
      for (const Placed& p : DrawnOn(level.Cells[x][z])) {
        const std::string file = ManifestModels[p.Index].File;
        auto it = boxes.find(file);
        if (it == boxes.end()) throw std::runtime_error("no bounds for the model " + file);
        const ModelBox& m = it->second;
        std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        const double c = std::cos(p.Turn), s = std::sin(p.Turn);
        for (int k = 0; k < 8; ++k) {
          const double mx = (k & 1 ? m.Hi : m.Lo)[0] * p.Scale,
                       my = (k & 2 ? m.Hi : m.Lo)[1] * p.Scale,
                       mz = (k & 4 ? m.Hi : m.Lo)[2] * p.Scale;
          // The turn of the drawer's rotation about Y, for row vectors.
          const double w[3] = {x + mx * c + mz * s, my + p.Lift, z - mx * s + mz * c};
          for (int i = 0; i < 3; ++i) {
            lo[size_t(i)] = std::min(lo[size_t(i)], w[i]);
            hi[size_t(i)] = std::max(hi[size_t(i)], w[i]);
          }
        }
        cellBoxes[size_t(x * N + z)].push_back({lo, hi});
      }
  ViewReport r;
  for (int x = 0; x < N; ++x)
    for (int z = 0; z < N; ++z) {
      const LevelCell& cell = level.Cells[x][z];
      if (!Walkable(cell)) continue;
      ++r.Walkable;
      const double eye[3] = {double(x), 9.0, z - 3.0}, feet[3] = {double(x), 0.0, double(z)};
      bool hidden = false;
      for (int a = x - 1; a <= x + 1 && !hidden; ++a)
        for (int b = z - 3; b < z && !hidden; ++b)
          if (In(a, b))
            for (const auto& [lo, hi] : cellBoxes[size_t(a * N + b)])
              if (Cuts(eye, feet, lo.data(), hi.data())) {
                hidden = true;
                break;
              }
      if (!hidden) continue;
      ++r.Hidden;
      const char* what = cell.E == ElGoal                      ? "the goal"
                         : cell.E == ElPlate                   ? "a plate"
                         : cell.E == ElTeleport                ? "a teleport"
                         : cell.I >= 0 && cell.I < ItDecoFirst ? "an item"
                         : cell.M != MonNone                   ? "a creature's start"
                                                               : nullptr;
      if (what)
        r.Faults.push_back(std::string(what) + " hidden from the camera at (" + std::to_string(x) +
                           "," + std::to_string(z) + ")");
    }
  return r;
}

}  // namespace content
