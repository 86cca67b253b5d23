#include "levelcheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <unordered_map>

#include "engine/xmlparser.h"
#include "platform/win32/files.h"
#include "world/unit1.h"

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
constexpr int MaxHits = 3;  // 3 hits of at most 30 leave the player alive from 100 energy
constexpr int MaxStates = 4'000'000;
constexpr int MaxBitWords = 4;     // room for 256 pads and crumbling floors together
constexpr int MinTrapPeriod = 20;  // an arrow every 21 frames or more: lanes a walk can cross
constexpr int MinCrossRockPeriod = 60;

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
  int PadCount = 0, CrumbleCount = 0;
  std::vector<int64_t> Channels;  // channel value by bit
  bool ArrowLane[N][N]{};
  uint8_t RockAxis[N][N]{};  // 1: rolls along X, 2: along Z
  int64_t RockMinPeriod[N][N];
  int RockFeeds[N][N]{};  // timed rock traps whose stones pass the cell
  bool GhostRing[N][N]{};
  std::vector<std::vector<bool>> PlateRock, PlateArrow;  // per channel bit, per cell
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

  // --- lanes of the traps, ghost rings, indices ------------------------------------------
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
  template <class Mark>
  void Lane(int tx, int tz, bool rock, Mark mark) {
    for (int d = 0; d < 4; ++d) {
      int x = tx + DX[d], z = tz + DZ[d];
      while (In(x, z) && EverOpen(x, z)) {
        mark(x, z, d < 2 ? 1 : 2);
        if (rock && !RollsOver(x, z)) break;  // the stone drops into the hole
        x += DX[d];
        z += DZ[d];
      }
    }
  }

  void Prepare() {
    for (int x = 0; x < N; ++x)
      for (int z = 0; z < N; ++z) {
        PadIndex[x][z] = C(x, z).E == ElPad ? PadCount++ : -1;
        CrumbleIndex[x][z] = C(x, z).E == ElCrumble ? CrumbleCount++ : -1;
        RockMinPeriod[x][z] = INT64_MAX;
      }
    PlateRock.assign(Channels.size(), std::vector<bool>(N * N));
    PlateArrow.assign(Channels.size(), std::vector<bool>(N * N));
    for (int x = 0; x < N; ++x)
      for (int z = 0; z < N; ++z) {
        const LevelCell& c = C(x, z);
        if (c.E == ElTimedArrow)
          Lane(x, z, false, [&](int a, int b, int) { ArrowLane[a][b] = true; });
        if (c.E == ElTimedRock)
          Lane(x, z, true, [&](int a, int b, int axis) {
            RockAxis[a][b] |= uint8_t(axis);
            RockMinPeriod[a][b] = std::min(RockMinPeriod[a][b], c.F);
            ++RockFeeds[a][b];
          });
        if (c.E == ElPlateArrow)
          Lane(x, z, false,
               [&](int a, int b, int) { PlateArrow[ChannelBit(c.C)][a * N + b] = true; });
        if (c.E == ElPlateRock)
          Lane(x, z, true,
               [&](int a, int b, int) { PlateRock[ChannelBit(c.C)][a * N + b] = true; });
        if (c.M == MonGhost)
          for (int a = x - 1; a <= x + 1; ++a)
            for (int b = z - 1; b <= z + 1; ++b)
              if (In(a, b)) GhostRing[a][b] = true;
      }
    const int sx = int(L.SX), sz = int(49 - L.SY);
    if (RockAxis[sx][sz] || ArrowLane[sx][sz] || GhostRing[sx][sz])
      Fault("the start lies in a trap's lane or beside a ghost");
  }

  // --- the search -----------------------------------------------------------------------
  // A state: position, hits taken, teleport lock, channels fired, pads made, floors crumbled.
  struct State {
    int x, z, hits;
    bool locked;
    uint32_t fired;
    std::array<uint64_t, MaxBitWords> bits{};  // pads first, then crumbling floors
  };
  static bool Bit(const State& s, int i) { return (s.bits[size_t(i / 64)] >> (i % 64)) & 1; }
  static void SetBit(State& s, int i) { s.bits[size_t(i / 64)] |= uint64_t(1) << (i % 64); }
  bool Fired(const State& s, int64_t channel) const {
    int b = ChannelBit(channel);
    return b >= 0 && ((s.fired >> b) & 1);
  }
  bool PadMade(const State& s, int x, int z) const { return Bit(s, PadIndex[x][z]); }
  bool Crumbled(const State& s, int x, int z) const {
    return Bit(s, PadCount + CrumbleIndex[x][z]);
  }

  bool Foe(const LevelCell& c) const { return c.M == MonZombie || c.M == MonWarrior; }

  // Solid for the player now (a blob and an unshot creature count as solid).
  bool Solid(const State& s, int x, int z) const {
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
        return !Fired(s, c.C);
      case ElHidden:
        return Fired(s, c.C);
      case ElBreakable:
        return !Armed;  // one shot opens it
      default:
        return false;
    }
  }
  // A floor the player can stand on now, outside every timed rock lane.
  bool Ground(const State& s, int x, int z) const {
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
        return Moves.Crumbles && !Crumbled(s, x, z);
      case ElPad:
        return PadMade(s, x, z);
      default:
        return false;  // holes and cells with no model
    }
  }
  // A belt whose downstream cell is neither ground nor wall may only be walked along.
  bool BeltAllows(const State& s, int x, int z, int d) const {
    const LevelCell& c = C(x, z);
    if (c.E != ElConveyor) return true;
    const int bx = x + BeltDX[c.O], bz = z + BeltDZ[c.O];
    if (Ground(s, bx, bz) || Solid(s, bx, bz)) return true;
    return (DX[d] != 0) == (BeltDX[c.O] != 0);
  }

  // The player arrives on (x, z) standing: hits, crumbling, plates. False: a deadly move.
  bool Enter(State& s, int x, int z) const {
    const LevelCell& c = C(x, z);
    s.x = x;
    s.z = z;
    s.hits += (c.E == ElSpikes) + ArrowLane[x][z] + GhostRing[x][z];
    if (c.E == ElCrumble) SetBit(s, PadCount + CrumbleIndex[x][z]);
    if (c.E == ElPlate && Moves.Plates && !Fired(s, c.C)) {
      const int b = ChannelBit(c.C);
      if (PlateRock[size_t(b)][size_t(x * N + z)]) return false;  // crushed by its own stones
      s.hits += PlateArrow[size_t(b)][size_t(x * N + z)];
      s.fired |= uint32_t(1) << b;
    }
    return s.hits <= MaxHits;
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

  // Key of everything but hits and crumbled floors: position, lock, channels, pads.
  std::string CoarseKey(const State& s) const {
    std::string k(8 + size_t((PadCount + 63) / 64) * 8, '\0');
    k[0] = char(s.x);
    k[1] = char(s.z);
    k[3] = char(s.locked);
    std::memcpy(&k[4], &s.fired, 4);
    for (int i = 0; i < PadCount; ++i)
      if (Bit(s, i)) k[8 + size_t(i / 8)] = char(k[8 + size_t(i / 8)] | (1 << (i % 8)));
    return k;
  }
  // True when a by its hits and crumbled floors is at least as well off as b.
  bool NoWorse(const State& a, const State& b) const {
    if (a.hits > b.hits) return false;
    for (int i = PadCount; i < PadCount + CrumbleCount; ++i)
      if (Bit(a, i) && !Bit(b, i)) return false;
    return true;
  }

  void Search() {
    if (PadCount + CrumbleCount > MaxBitWords * 64) {
      Fault("more than " + std::to_string(MaxBitWords * 64) + " pads and crumbling floors");
      return;
    }
    State start{int(L.SX), int(49 - L.SY), 0, false, 0, {}};
    // A state is skipped when one already seen at the same place, with the same channels and
    // pads, took no more hits and broke no floor that this one still has: it can do all this
    // one can.
    std::unordered_map<std::string, std::vector<State>> seenAt;
    std::deque<State> queue;
    int states = 0;
    auto push = [&](const State& s) {
      std::vector<State>& here = seenAt[CoarseKey(s)];
      for (const State& o : here)
        if (NoWorse(o, s)) return;
      here.push_back(s);
      queue.push_back(s);
      ++states;
    };
    push(start);
    bool solved = false;
    while (!queue.empty()) {
      if (states > MaxStates) {
        Fault("search gave up after " + std::to_string(MaxStates) + " states");
        return;
      }
      const State s = std::move(queue.front());
      queue.pop_front();
      Reached[s.x][s.z] = true;
      if (C(s.x, s.z).E == ElGoal) {
        solved = true;
        continue;  // the level ends here
      }
      for (int d = 0; d < 4; ++d) {
        if (!BeltAllows(s, s.x, s.z, d)) continue;
        const int x1 = s.x + DX[d], z1 = s.z + DZ[d];
        // Walk one cell.
        if (Ground(s, x1, z1) && BeltAllows(s, x1, z1, d)) {
          State n = s;
          n.locked = s.locked && C(x1, z1).E == ElTeleport;
          if (Enter(n, x1, z1)) push(n);
        }
        // Cross a rock lane at right angles between two stones; stones of several traps
        // through one cell need periods as many times longer.
        const int x2 = x1 + DX[d], z2 = z1 + DZ[d];
        if (Moves.Crossings && In(x1, z1) && RockAxis[x1][z1] && C(x1, z1).E == ElFloor &&
            !Solid(s, x1, z1) && !(RockAxis[x1][z1] & (d < 2 ? 1 : 2)) &&
            RockMinPeriod[x1][z1] >= MinCrossRockPeriod * RockFeeds[x1][z1] && Ground(s, x2, z2) &&
            BeltAllows(s, x2, z2, d)) {
          State n = s;
          n.locked = false;
          if (Enter(n, x1, z1) && Enter(n, x2, z2)) push(n);
        }
        // Jump over one or two cells from a full jump meter.
        for (int k = 1; k <= (Moves.Jumps ? 2 : 0); ++k) {
          bool clear = true;
          for (int i = 1; i <= k && clear; ++i) {
            const int a = s.x + i * DX[d], b = s.z + i * DZ[d];
            clear = In(a, b) && !Solid(s, a, b) && !RockAxis[a][b];
          }
          const int lx = s.x + (k + 1) * DX[d], lz = s.z + (k + 1) * DZ[d];
          if (!clear || !Ground(s, lx, lz)) continue;
          State n = s;
          n.locked = false;
          for (int i = 1; i <= k; ++i) {
            const int a = s.x + i * DX[d], b = s.z + i * DZ[d];
            if (C(a, b).E == ElPad) SetBit(n, PadIndex[a][b]);
          }
          if (Enter(n, lx, lz)) push(n);
        }
      }
      // Stand on a teleport until it sends the player on.
      int px, pz;
      if (Moves.Teleports && C(s.x, s.z).E == ElTeleport && !s.locked &&
          Partner(s.x, s.z, px, pz)) {
        State n = s;
        n.x = px;
        n.z = pz;
        n.locked = true;
        push(n);
      }
    }
    R.StatesVisited = states;
    if (!solved) Fault("the goal cannot be reached from the start");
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

void ForCellsNear(int x, int z, const std::function<bool(int x, int z)>& visit) {
  for (int c = 1; c < N; ++c) {
    for (int i = x - c + 1; i <= x + c - 1; ++i) {
      if (i < 0 || i >= N) continue;
      if (z - c >= 0 && visit(i, z - c)) return;
      if (z + c < N && visit(i, z + c)) return;
    }
    for (int j = z - c; j <= z + c; ++j) {
      if (j < 0 || j >= N) continue;
      if (x - c >= 0 && visit(x - c, j)) return;
      if (x + c < N && visit(x + c, j)) return;
    }
  }
}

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
