#include "world/level.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/settings.h"
#include "engine/wrapint.h"
#include "platform/d3d8/d3dx8math.h"
#include "world/creatures.h"
#include "world/missiles.h"
#include "world/monsters.h"
#include "world/unit1.h"
#include "world/world.h"

tnode* LevelTree = nullptr;

namespace {

constexpr int32_t CellCount = GridSize * GridSize;

// One cell element's numbers, in the order the loader reads them.
struct tcellvalues {
  int64_t E, M, I, C, F, X, O;
};

// Everything the loader takes from the tree, read and checked before anything changes.
struct tlevelvalues {
  std::string Creator, Song;
  int64_t LightR, LightG, LightB, LightI;
  float DirX, DirY, DirZ;
  int64_t AmbientR, AmbientG, AmbientB, AmbientI;
  int64_t SX, SY;
  tcellvalues Cells[CellCount];
};

const tnode* Child(const tnode* n, const char* name) { return n ? n->FindChild(name, 0) : nullptr; }

bool Integer(const tnode* parent, const char* name, int64_t& out) {
  const tnode* n = Child(parent, name);
  if (!n) return false;
  try {
    out = n->AsInt64();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// A decimal number with "." whatever the locale; it must fill the whole text and be finite
// as a Single.
bool Decimal(const tnode* parent, const char* name, float& out) {
  const tnode* n = Child(parent, name);
  if (!n) return false;
  const char* first = n->Text.data();
  const char* last = first + n->Text.size();
  if (first != last && *first == '+') first++;
  double v = 0;
  auto [end, err] = std::from_chars(first, last, v, std::chars_format::general);
  if (err != std::errc() || end != last || first == last) return false;
  out = float(v);
  return std::isfinite(out);
}

// How many model variants a cell's element type may use; -1 for any (no model is drawn).
int64_t VariantLimit(int64_t e) {
  switch (e) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
      return 13;  // floor tiles (a tile-creator pad becomes one)
    case 2:
    case 5:
    case 7:
      return 12;  // walls (a breakable wall is drawn as one)
    case 16:
      return 5;  // pillars
    case 14:
      return 4;  // conveyor directions
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
    case 17:
      return 1;  // single models
    default:
      return -1;
  }
}

bool SafeSongName(const std::string& s) {
  return s.find('\\') == std::string::npos && s.find('/') == std::string::npos &&
         s.find("..") == std::string::npos && s.find('\0') == std::string::npos;
}

bool ReadLevel(const tnode* tree, tlevelvalues& v) {
  const tnode* lv = Child(tree, "Lv");
  const tnode* hd = Child(lv, "Hd");
  const tnode* da = Child(lv, "Da");
  if (!hd || !da || !Child(hd, "Id") || !Child(hd, "Ag")) return false;
  const tnode* cr = Child(hd, "Cr");
  const tnode* mu = Child(hd, "Mu");
  const tnode* li = Child(hd, "Li");
  const tnode* pr = Child(li, "Pr");
  const tnode* se = Child(li, "Se");
  if (!cr || !mu || !pr || !se) return false;
  v.Creator = cr->Text;
  v.Song = mu->Text;
  if (!SafeSongName(v.Song)) return false;
  if (!Integer(pr, "R", v.LightR) || !Integer(pr, "G", v.LightG) || !Integer(pr, "B", v.LightB) ||
      !Decimal(pr, "X", v.DirX) || !Decimal(pr, "Y", v.DirY) || !Decimal(pr, "Z", v.DirZ) ||
      !Integer(pr, "I", v.LightI))
    return false;
  if (!Integer(se, "R", v.AmbientR) || !Integer(se, "G", v.AmbientG) ||
      !Integer(se, "B", v.AmbientB) || !Integer(se, "I", v.AmbientI))
    return false;
  if (!Integer(hd, "SX", v.SX) || !Integer(hd, "SY", v.SY)) return false;
  if (v.SX < 0 || v.SX > 49 || v.SY < 0 || v.SY > 49) return false;
  if (da->Children.size() < size_t(CellCount)) return false;
  for (int32_t k = 0; k < CellCount; k++) {
    const tnode* c = da->Children[size_t(k)];
    tcellvalues& cv = v.Cells[k];
    if (!Integer(c, "E", cv.E) || !Integer(c, "M", cv.M) || !Integer(c, "I", cv.I) ||
        !Integer(c, "C", cv.C) || !Integer(c, "F", cv.F) || !Integer(c, "X", cv.X) ||
        !Integer(c, "O", cv.O))
      return false;
    // The type is compared unsigned, so only its low 32 bits as an unsigned value count.
    int64_t limit = VariantLimit(int64_t(uint32_t(Low32(cv.E))));
    if (limit >= 0 && (cv.O < 0 || cv.O >= limit)) return false;
  }
  return true;
}

// The file's item code to the cell's item.
int32_t ItemOf(int64_t i) {
  static const int32_t items[10] = {6, 5, 2, 7, 8, 3, 4, 1, 16, 17};
  uint32_t u = uint32_t(Low32(i));
  if (u <= 9) return items[u];
  if (u <= 16) return int32_t(u) - 1;
  return 0;
}

// Per element type: the cell's model, kind, solidity and height. The model globals are set
// while the assets load, so the table is made at each load.
struct tshape {
  int32_t Model, Kind;
  bool Solid;
  float Height;
};

void BuildCell(tcell& cell, const tcellvalues& cv, int32_t x, int32_t z, const tshape* shapes) {
  cell.Occupant = 0;
  cell.Model = -1;
  cell.Visible = 0;
  cell.Solid = false;
  cell.Counter = 0;
  cell.Height = 0;
  cell.Kind = 0;
  cell.Phase = 0;
  cell.Speed = 0;
  cell.Item = 0;
  cell.Link = Low32(cv.C);
  cell.Period = Low32(cv.F);
  cell.Counter = Low32(cv.X);
  cell.Variant = Low32(cv.O);
  uint32_t e = uint32_t(Low32(cv.E));
  if (e < 18) {
    cell.Model = shapes[e].Model;
    cell.Kind = shapes[e].Kind;
    cell.Solid = shapes[e].Solid;
    cell.Height = shapes[e].Height;
    if (e == 14) {
      cell.Counter = cell.Variant;
      cell.Variant = 0;
    }
  }
  float fx = float(x), fz = float(z);
  switch (Low32(cv.M)) {
    case 0:
      AddZombie(fx, fz);
      break;
    case 1:
      AddWarrior(fx, fz);
      break;
    case 2:
      AddGhost(fx, fz);
      break;
    case 5:
      AddBlob(fx, fz);
      break;
    default:
      break;
  }
  cell.Item = ItemOf(cv.I);
}

// Kept between calls: a level's values are about 45 kB, too much for the stack of every
// caller, and the loader runs on the game thread only.
tlevelvalues Values;

}  // namespace

bool LevelReadable(const tnode* tree) { return ReadLevel(tree, Values); }

bool LoadLevel() {
  const tnode* hd = Child(Child(LevelTree, "Lv"), "Hd");
  const tnode* id = Child(hd, "Id");
  const tnode* ag = Child(hd, "Ag");
  if (!id || !ag || id->Text != ag->Text) return false;
  tlevelvalues& v = Values;
  if (!ReadLevel(LevelTree, v)) return false;

  LevelCreator = v.Creator;
  LightR = Low32(v.LightR);
  LightG = Low32(v.LightG);
  LightB = Low32(v.LightB);
  LightPower = float(Low32(v.LightI) / 100.0);
  D3DXVECTOR3 dir(v.DirX, v.DirY, v.DirZ);
  D3DXVec3Normalize(&dir, &dir);
  if (dir.x == 0 && dir.y == 0 && dir.z == 0) {
    // A direction too short to square in single precision is scaled up first; no direction
    // at all lights the level from straight above.
    float m = std::max({std::fabs(v.DirX), std::fabs(v.DirY), std::fabs(v.DirZ)});
    if (m > 0) {
      D3DXVECTOR3 big(v.DirX / m, v.DirY / m, v.DirZ / m);
      D3DXVec3Normalize(&dir, &big);
    } else {
      dir = D3DXVECTOR3(0, -1, 0);
    }
  }
  LightDirX = dir.x;
  LightDirY = dir.y;
  LightDirZ = dir.z;
  AmbientR = Low32(v.AmbientR);
  AmbientG = Low32(v.AmbientG);
  AmbientB = Low32(v.AmbientB);
  AmbientPower = float(Low32(v.AmbientI) / 100.0);
  PlayerX = float(v.SX);
  PlayerZ = float(49 - v.SY);

  const tshape shapes[18] = {
      {-1, 0, false, -50},          {FloorModel, 0, false, 0},     {ModelWall, 0, true, 0},
      {FloorModel, 3, false, 0},    {FloorModel, 11, false, 0},    {ModelWall, 13, true, 0},
      {FloorModel, 12, false, 0},   {BreakableMarker, 0, true, 0}, {FloorModel, 5, false, 0},
      {-1, 10, false, -50},         {ModelArrowTrap, 9, true, 0},  {ModelRockTrap, 8, true, 0},
      {ModelRockTrap, 6, true, 0},  {ModelArrowTrap, 7, true, 0},  {ModelConveyor, 0, false, 0},
      {ModelTeleport, 0, false, 0}, {ModelPillar, 0, true, 0},     {ModelGoal, 0, false, 0}};
  // Empty already after the world reset; a creature left over would stand in a rebuilt cell.
  for (int32_t i = int32_t(Creatures.size()) - 1; i >= 0; i--) RemoveCreature(i);

  for (int32_t z = 49; z >= 0; z--)
    for (int32_t x = 0; x <= 49; x++)
      BuildCell(World[x][z], v.Cells[(49 - z) * 50 + x], x, z, shapes);

  for (int32_t z = 49; z >= 0; z--)
    for (int32_t x = 0; x <= 49; x++) {
      tcell& cell = World[x][z];
      if (cell.Model == ModelArrowTrap || cell.Model == ModelPillar || cell.Model == ModelRockTrap)
        cell.FloorVariant = FloorVariantNear(x, z, FloorModel);
    }

  if (!v.Song.empty() && Form1 && Form1->Audio)
    Form1->Audio->PlayMusic("snd\\" + v.Song, false, float(MusicVolume / 100.0), 0);
  return true;
}
