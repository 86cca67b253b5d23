// Builds every model, checks it against what the game assumes, and writes the .exp files with
// texture coordinates into the atlas regions of their materials.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "engine/object3d.h"
#include "generator.h"
#include "models/build.h"
#include "models/materials.h"
#include "models/paint.h"
#include "pictures/atlas.h"

namespace content {

namespace {

// Used by posed::Stand to turn a facing number into an angle in steps of an eighth of a circle.
constexpr double Pi = std::numbers::pi;

// The checks on a single model end here, so their errors carry that model's file name. The
// noreturn mark tells callers that nothing after a failed check runs.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw std::runtime_error("model " + file + ": " + what);
}

// The muzzle points the game puts the flame at, per gun and facing, relative to the player.
const double MuzzleTable[3][8][3] = {{{0.218, 1.678, 0.988},
                                      {0.853, 1.678, 0.545},
                                      {0.988, 1.678, -0.218},
                                      {0.545, 1.678, -0.853},
                                      {-0.218, 1.678, -0.988},
                                      {-0.853, 1.678, -0.545},
                                      {-0.988, 1.678, 0.218},
                                      {-0.545, 1.678, 0.853}},
                                     {{0.218, 1.427, 1.224},
                                      {1.019, 1.427, 0.712},
                                      {1.224, 1.427, -0.218},
                                      {0.712, 1.427, -1.019},
                                      {-0.218, 1.427, -1.224},
                                      {-1.019, 1.427, -0.712},
                                      {-1.224, 1.427, 0.218},
                                      {-0.712, 1.427, 1.019}},
                                     {{0.259, 1.393, 1.23},
                                      {1.053, 1.393, 0.686},
                                      {1.23, 1.393, -0.259},
                                      {0.686, 1.393, -1.053},
                                      {-0.259, 1.393, -1.23},
                                      {-1.053, 1.393, -0.686},
                                      {-1.23, 1.393, 0.259},
                                      {-0.686, 1.393, 1.053}}};

// Turns a built model into the engine's file form. CheckModel and posed pass null regions with
// sizes of 1, because they look at geometry and bones; the texture coordinates mean something only
// when WriteModels passes the reserved regions.
texpfile ToExp(const builtmodel& b, const std::map<int, atlasrect>* regions, int atlasSize,
               int scale) {
  texpfile f;
  f.TextureName = "textures.png";
  // A model without bones still gets one root bone at the origin, with parent -1, and its vertices
  // are bound to index 0.
  const size_t nb = b.Bones.empty() ? 1 : b.Bones.size();
  for (size_t i = 0; i < nb; ++i) {
    tbone t{-1, 0, 0, 0, 0, 0, 0};
    if (!b.Bones.empty()) {
      const rigbone& r = b.Bones[i];
      // Joints are held in model space, but the file wants each bone relative to its parent, so
      // the parent's joint is taken off. A root keeps its own position.
      vec3 off = r.Parent >= 0 ? r.Joint - b.Bones[size_t(r.Parent)].Joint : r.Joint;
      t.Parent = r.Parent;
      t.tx = float(off.x);
      t.ty = float(off.y);
      t.tz = float(off.z / 2);  // the drawer doubles z offsets
    }
    // Rest may be shorter than the bone list; the bones past its end keep the zero rotation set
    // above.
    if (i < b.Rest.size()) {
      t.rx = float(b.Rest[i].x);
      t.ry = float(b.Rest[i].y);
      t.rz = float(b.Rest[i].z);
    }
    f.Bones.push_back(t);
  }
  for (const keypose& p : b.Poses) {
    tskeleton s;
    s.Name = p.Name;
    for (size_t i = 0; i < nb; ++i) {
      // A pose that lists fewer rotations than there are bones is padded with default ones, so
      // each written pose has exactly nb entries.
      rot r = i < p.R.size() ? p.R[i] : rot{};
      s.Rotations.push_back(D3DVECTOR{float(r.x), float(r.y), float(r.z)});
    }
    f.Poses.push_back(s);
  }
  const auto& mats = Materials();
  // Seeding from the file name makes the texture placement below repeat from one run to the next.
  uint32_t triSeed = NameSeed(b.File);
  int k = 0;
  for (const meshtri& t : b.Mesh.Tris) {
    // The normal follows from the winding of the three points, so swapping two of them turns the
    // face round. All three vertices get this one normal, which gives flat shading; vertices are
    // not shared between triangles.
    vec3 n = Normalized(Cross(t.P[1] - t.P[0], t.P[2] - t.P[0]));
    uv tex[3];
    atlasrect r{0, 0, 1, 1};
    // The at call throws for a material that has no region, so regions must be filled for all
    // materials in use before the export.
    if (regions) r = regions->at(t.Material);
    if (t.Auto) {
      // Projection on the dominant plane, at the material's texel density, placed inside the
      // swatch (scaled down when the face is larger than the swatch).
      double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
      double a[3], c[3];
      for (int i = 0; i < 3; ++i) {
        const vec3& p = t.P[i];
        // Ties go to the horizontal plane first, then to the one across X. A normal of (0.6, 0,
        // 0.8) falls through to the last case and uses x and -y. The minus makes texture rows run
        // downwards while y runs up.
        if (ay >= ax && ay >= az) {
          a[i] = p.x;
          c[i] = p.z;
        } else if (ax >= az) {
          a[i] = p.z;
          c[i] = -p.y;
        } else {
          a[i] = p.x;
          c[i] = -p.y;
        }
      }
      // Texels per unit of length in this atlas: the density is given for scale 1 and grows with
      // the atlas scale.
      const double d = mats[size_t(t.Material)].Density * scale;
      double amin = std::min({a[0], a[1], a[2]}), cmin = std::min({c[0], c[1], c[2]});
      double aext = (std::max({a[0], a[1], a[2]}) - amin) * d,
             cext = (std::max({c[0], c[1], c[2]}) - cmin) * d;
      const double inner = 1.0;  // texels kept clear of the region's edge
      double availW = r.W - 2 * inner, availH = r.H - 2 * inner;
      // One factor serves both axes, so the pattern shrinks without being stretched. With a region
      // 64 wide, 62 are available, and a face needing 124 gets s = 0.5. The 1e-9 avoids a division
      // by zero when an extent is zero.
      double s = std::min({1.0, availW / std::max(aext, 1e-9), availH / std::max(cext, 1e-9)});
      // Two fractions from 0 to 0.999, made from the file's seed and the triangle's index, choose
      // where in the leftover space the face lands. The unsigned factors make the products wrap
      // instead of overflowing. With 62 texels available, 20 used and h1 = 0.5, the offset oa is 1
      // + 42 * 0.5 = 22.
      double h1 = double((triSeed + k * 2654435761u) % 1000) / 1000,
             h2 = double((triSeed ^ (k * 40503u)) % 1000) / 1000;
      double oa = inner + (availW - aext * s) * h1, oc = inner + (availH - cext * s) * h2;
      for (int i = 0; i < 3; ++i)
        tex[i] = {(r.X + oa + (a[i] - amin) * d * s) / atlasSize,
                  (r.Y + oc + (c[i] - cmin) * d * s) / atlasSize};
    } else {
      // Given coordinates run from the centre of the first texel to the centre of the last: with X
      // = 10 and W = 64, u = 0 gives 10.5 and u = 1 gives 73.5. region::Sample in look.cpp uses
      // the same mapping, so the two must change together.
      for (int i = 0; i < 3; ++i)
        tex[i] = {(r.X + 0.5 + t.T[i].u * (r.W - 1)) / atlasSize,
                  (r.Y + 0.5 + t.T[i].v * (r.H - 1)) / atlasSize};
    }
    for (int i = 0; i < 3; ++i) {
      vec3 p = t.P[i];
      // Vertices are stored relative to the joint of their bone, the counterpart of the
      // parent-relative offsets written above.
      if (!b.Bones.empty()) p = p - b.Bones[size_t(t.Bone)].Joint;
      tskinvertex v{};
      v.x = float(p.x);
      v.y = float(p.y);
      v.z = float(p.z);
      v.Weight = 1.0f;
      // Both bone slots name the same bone at full weight, so each vertex follows one bone
      // rigidly. The index is stored in a byte, which limits a model to 256 bones.
      v.Bones[0] = v.Bones[1] = uint8_t(b.Bones.empty() ? 0 : t.Bone);
      v.nx = float(n.x);
      v.ny = float(n.y);
      v.nz = float(n.z);
      v.u = float(tex[i].u);
      v.v = float(tex[i].v);
      f.Vertices.push_back(v);
    }
    ++k;
  }
  return f;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test that
// does not scan the rest of the name.
bool Starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Starts inside out, so the first added point sets both corners. A box that received no points
// keeps Lo above Hi.
struct box3 {
  vec3 Lo{1e9, 1e9, 1e9}, Hi{-1e9, -1e9, -1e9};
  void Add(vec3 p) {
    Lo = {std::min(Lo.x, p.x), std::min(Lo.y, p.y), std::min(Lo.z, p.z)};
    Hi = {std::max(Hi.x, p.x), std::max(Hi.y, p.y), std::max(Hi.z, p.z)};
  }
};

// What every model must be, from the model-space triangles and the written file.
void CheckModel(const builtmodel& b) {
  const std::string& n = b.File;
  if (b.Mesh.Tris.empty()) Fail(n, "no triangles");
  box3 box;
  for (const meshtri& t : b.Mesh.Tris) {
    double area = Length(Cross(t.P[1] - t.P[0], t.P[2] - t.P[0])) / 2;
    // Written as a negated comparison so that an area that is not a number fails too. Passing this
    // also means the normal computed from the same cross product has a direction.
    if (!(area > 1e-7)) Fail(n, "degenerate triangle");
    for (const vec3& p : t.P) box.Add(p);
  }
  texpfile f = ToExp(b, nullptr, 1, 1);
  for (const tskinvertex& v : f.Vertices) {
    double l = std::sqrt(double(v.nx) * v.nx + double(v.ny) * v.ny + double(v.nz) * v.nz);
    if (std::fabs(l - 1) > 1e-4) Fail(n, "normal not of unit length");
  }
  // The reader's own checks.
  std::string bytes = EncodeExp(f);
  // The decoded model is dropped; the call is made for the checks it runs on the encoded bytes.
  DecodeExp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b.Skinned);
  // Tests the box against a square of the given half width around the cell's centre and a height
  // range, with a small tolerance for rounding in the builders' sums.
  auto within = [&](double half, double ylo, double yhi) {
    const double e = 1e-6;
    if (box.Lo.x < -half - e || box.Hi.x > half + e || box.Lo.z < -half - e || box.Hi.z > half + e)
      Fail(n, "wider than its cell");
    if (box.Lo.y < ylo - e || box.Hi.y > yhi + e)
      Fail(n, "outside its height range: " + std::to_string(box.Lo.y) + " to " +
                  std::to_string(box.Hi.y));
  };
  // The file name picks the bounds, and the first matching branch wins. A name that matches none,
  // such as a character's, passes through here without a size test, so a new kind of model needs
  // its own branch to be measured.
  if (Starts(n, "laatta")) {
    within(0.5, -0.5, 0);
    // Stricter than the tolerance in within: a top at 1e-9 would pass there but fails here, since
    // that value is still not zero as a float.
    if (float(box.Hi.y) != 0.0f) Fail(n, "floor top not at 0");
  } else if (Starts(n, "seina")) {
    within(0.5, 0, WallHeight);
    // Compared as floats, the precision the file stores, so differences too small to survive the
    // conversion do not count.
    if (float(box.Hi.y) != float(WallHeight) || float(box.Lo.y) != 0.0f)
      Fail(n, "wall not exactly " + std::to_string(WallHeight) + " high");
    // Together with within, this pins both X sides to half a unit from the centre, so walls side
    // by side meet without a gap. The depth along Z may be smaller.
    if (box.Lo.x > -0.5 + 1e-6 || box.Hi.x < 0.5 - 1e-6) Fail(n, "wall does not fill its cell");
  } else if (Starts(n, "conveyor") || n == "maali.exp" || n == "teleport.exp" || n == "mask.exp" ||
             n == "empty.exp" || n == "createlaatta.exp" || n == "spikeholes.exp" ||
             n == "guide.exp" || n == "shadow.exp" || n == "arrowshadow.exp") {
    within(0.5, -0.5, 0.4);
  } else if (Starts(n, "pylvas") || Starts(n, "patsas") || Starts(n, "arrowtrap") ||
             Starts(n, "rocktrap")) {
    within(0.5, 0, WallHeight);
  } else if (Starts(n, "koriste")) {
    // Wall decorations hang on the faces of the cell they belong to; some stand on its top.
    if (n.find("s.exp") != std::string::npos)
      within(0.65, 0, WallHeight + 0.5);
    else
      within(0.5, 0, 2.7);
  } else if (n == "spikes.exp") {
    within(0.5, -0.8, 0.75);
    // With the upper bound above, the tips must end between 0.7 and 0.75.
    if (box.Hi.y < 0.7) Fail(n, "spike tips too low");
  } else if (n == "rock.exp") {
    within(0.5, -0.5, 0.5);
  } else if (n == "arrow.exp") {
    within(0.5, 0, 1.2);
    if (box.Hi.z - box.Lo.z < 0.5) Fail(n, "arrow not along Z");
  } else if (n == "liekki.exp") {
    // The flame must reach at least 0.3 towards -X and may stick out at most 0.05 behind its
    // origin; its height and depth are left unchecked.
    if (box.Lo.x > -0.3 || box.Hi.x > 0.05) Fail(n, "flame not along -X");
  } else if (n == "ammo.exp" || n == "hylsy.exp") {
    // The length along X must be at least one and a half times that along Z: 0.3 by 0.2 just meets
    // it.
    if (box.Hi.x - box.Lo.x < 1.5 * (box.Hi.z - box.Lo.z)) Fail(n, "not along X");
  } else if (Starts(n, "potion") || Starts(n, "treasure")) {
    within(0.3, 0, 0.5);
  }
  // What stands on a solid cell stays under the camera's sight line to the feet of a player
  // just north of the cell (slope 3 from the ground NearestToFace beyond its north face).
  if (Starts(n, "seina") || Starts(n, "pylvas") || Starts(n, "patsas") || Starts(n, "arrowtrap") ||
      Starts(n, "rocktrap") || (Starts(n, "koriste") && n.find("s.exp") != std::string::npos))
    for (const meshtri& t : b.Mesh.Tris)
      for (const vec3& p : t.P)
        if (p.y >= 3 * (0.5 + NearestToFace - p.z))
          Fail(n, "rises into the sight line at y " + std::to_string(p.y) + ", z " +
                      std::to_string(p.z));
  // Characters: facing -Z (the face ahead of the head's centre), 21 bones, the poses the
  // game blends.
  auto faceForward = [&](int head) {
    // The lowest z over the head bone's triangles must be -0.09 or less: a face reaching -0.12
    // passes, one reaching -0.05 fails. If the bone has no triangles, the start value stays and
    // the check fails as well.
    double zmin = 1e9;
    for (const meshtri& t : b.Mesh.Tris)
      if (t.Bone == head)
        for (const vec3& p : t.P) zmin = std::min(zmin, p.z);
    if (zmin > -0.09) Fail(n, "not facing -Z");
  };
  if (n == "3dhahmobin.exp" || n == "zombie.exp" || n == "warrior.exp" || n == "warriordead.exp") {
    if (b.Bones.size() != 21) Fail(n, "needs 21 bones");
    size_t need = n == "3dhahmobin.exp" ? 17 : 6;
    if (b.Poses.size() < need) Fail(n, "too few key poses");
    faceForward(12);
    within(0.7, 0, 2.3);  // the warrior's club reaches ahead of his cell's middle
  }
  if (n == "ghost.exp") {
    if (b.Bones.size() < 11 || b.Poses.size() < 2) Fail(n, "needs bone 10 and poses 0 and 1");
    if (std::fabs(b.Bones[10].Joint.y) > 1e-9) Fail(n, "bone 10 is not at the ground");
    faceForward(2);
  }
  // A skinned model without bones counts as having one, matching the root that ToExp adds, so
  // index 0 is then the only valid one.
  if (b.Skinned)
    for (const meshtri& t : b.Mesh.Tris)
      if (t.Bone < 0 || t.Bone >= int(std::max<size_t>(1, b.Bones.size()))) Fail(n, "bad bone");
}

// Draw-free posing through the engine's own model code.
struct posed {
  explicit posed(const builtmodel& b) : Obj(ObjectDevice) {
    Obj.AssignExp(ToExp(b, nullptr, 1, 1), b.Skinned);
  }
  // The game's placement: the lower sole on the ground at y, facing direction d.
  void Stand(int pose, int d) {
    // Poses twice: first at height 0 to measure the two sole bones, then again raised by the lower
    // one. With soles at 0.05 and -0.02 the model moves up by 0.02. Bone matrices must be read
    // after this returns. Direction 5 is angle zero, and each step adds 45 degrees, so 7 is a
    // quarter turn.
    Obj.SetPose(pose);
    Obj.PoseSkeleton(false, 0, 0, 0, 0, float((d - 5) * Pi / 4), 0, 1.0f);
    float x, y16, y20, z;
    Obj.BonePosition(16, x, y16, z);
    Obj.BonePosition(20, x, y20, z);
    float feet = y20 < y16 ? y20 : y16;
    Obj.PoseSkeleton(false, 0, -feet, 0, 0, float((d - 5) * Pi / 4), 0, 1.0f);
  }
  t3dobject Obj;
};

// Copies element by element without transposing, so row 3 still holds the translation and rows 0
// to 2 the bone's axes, as BuildAllModels expects.
void Mat4(const D3DXMATRIX& m, double out[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[i][j] = m.m[i][j];
}

// The gun's muzzle, carried by the hero's bone 7, against the game's muzzle table: exact
// (to the table's rounding) when standing, close while walking.
void CheckMuzzles(const builtmodel& hero, const builtmodel& gun, int g) {
  posed h(hero);
  posed w(gun);
  // Gun 3 has its own standing pose 9 and walking poses 10 to 13; the other two share pose 4 and
  // poses 0 to 3. BuildAllModels shapes each gun in the same standing pose, so the numbers must
  // agree.
  const int stand = g == 3 ? 9 : 4;
  const int walk0 = g == 3 ? 10 : 0;
  double worstWalk = 0;
  for (int d = 1; d <= 8; ++d) {
    for (int pose : {stand, walk0, walk0 + 1, walk0 + 2, walk0 + 3}) {
      h.Stand(pose, d);
      D3DXMATRIX hand;
      h.Obj.BoneMatrix(7, hand);
      // The hand matrix has to be taken after the hero stands and set before the gun is posed,
      // because the gun's bone matrix read below depends on it.
      w.Obj.SetAttachMatrix(hand);
      w.Obj.PoseSkeleton(true, 0, 0, 0, 0, 0, 0, 1.5f);
      D3DXVECTOR3 local(float(gun.Muzzle.x), float(gun.Muzzle.y), float(gun.Muzzle.z)), p;
      D3DXVec3TransformCoord(&p, &local, &w.Obj.BoneWorld[0]);
      // Guns and directions count from 1, the table from 0. The hero stands at x = z = 0 with his
      // soles at 0, so the transformed muzzle can be compared with the table directly.
      const double* want = MuzzleTable[g - 1][d - 1];
      double err = std::hypot(p.x - want[0], p.y - want[1], p.z - want[2]);
      // The distance is taken over all three axes: errors of 0.003 and 0.004 on two of them make
      // 0.005 and pass.
      if (pose == stand && err > 0.006)
        Fail(gun.File,
             "muzzle " + std::to_string(err) + " off the flame point facing " + std::to_string(d));
      // Walking errors are gathered over all directions and judged once after the loops, against
      // the wider limit.
      if (pose != stand) worstWalk = std::max(worstWalk, err);
    }
  }
  if (worstWalk > 0.15) Fail(gun.File, "muzzle wanders while walking");
}

// Guards cache, where empty means not built yet. The mutex is not recursive and is held while
// BuildAllModels runs, so a builder must not call BuiltModel or BuiltModelBoxes.
std::mutex cacheLock;
std::vector<builtmodel> cache;

}  // namespace

std::vector<builtmodel> BuildAllModels() {
  // Must come first: CheckModel goes through ToExp, which reads the materials' densities.
  EnsureMaterials();
  std::vector<builtmodel> all;
  builtmodel hero = BuildHero();
  CheckModel(hero);
  // The guns are shaped in the hand of the standing poses.
  posed h(hero);
  double hand[4][4];
  for (int g = 1; g <= 3; ++g) {
    // Direction 5 leaves the hero unturned, so the hand matrix is in his own model frame.
    h.Stand(g == 3 ? 9 : 4, 5);
    D3DXMATRIX m;
    h.Obj.BoneMatrix(7, m);
    Mat4(m, hand);
    // Row 3 of the matrix is the hand's position, and forward is its Y axis reversed. Normalizing
    // removes any scale the matrix carries.
    vec3 wrist{hand[3][0], hand[3][1], hand[3][2]};
    vec3 forward = Normalized(vec3{-hand[1][0], -hand[1][1], -hand[1][2]});
    builtmodel w = BuildWeapon(g, hand, wrist, forward);
    CheckModel(w);
    CheckMuzzles(hero, w, g);
    all.push_back(std::move(w));
  }
  // Puts the hero at index 0 and the three guns at 1 to 3, which is what lets the check loop below
  // start at 4.
  all.insert(all.begin(), std::move(hero));
  all.push_back(BuildZombie());
  all.push_back(BuildWarrior(false));
  all.push_back(BuildWarrior(true));
  all.push_back(BuildGhost());
  for (auto& p : BuildProps()) all.push_back(std::move(p));
  for (size_t i = 4; i < all.size(); ++i) CheckModel(all[i]);  // the hero and guns are done
  // The count is 0 the first time a name appears, so the second appearance fails. Two models of
  // one name would overwrite each other's file and share one entry in the box map.
  std::map<std::string, int> seen;
  for (auto& b : all)
    if (seen[b.File]++) Fail(b.File, "built twice");
  // The hero, three guns, zombie, two warriors and ghost make 8, so BuildProps has to supply 80.
  // Adding or removing a model means changing this number.
  if (all.size() != 88)
    throw std::runtime_error("models: " + std::to_string(all.size()) + " files, not 88");
  return all;
}

ModelBoxes BuiltModelBoxes() {
  // The first caller pays for the build. If it throws, the cache stays empty and the next call
  // tries again.
  std::lock_guard<std::mutex> l(cacheLock);
  if (cache.empty()) cache = BuildAllModels();
  ModelBoxes boxes;
  for (const builtmodel& b : cache) {
    box3 box;
    for (const meshtri& t : b.Mesh.Tris)
      for (const vec3& p : t.P) box.Add(p);
    boxes[b.File] = {{box.Lo.x, box.Lo.y, box.Lo.z}, {box.Hi.x, box.Hi.y, box.Hi.z}};
  }
  return boxes;
}

builtmodel BuiltModel(const std::string& file) {
  std::lock_guard<std::mutex> l(cacheLock);
  if (cache.empty()) cache = BuildAllModels();
  // Returns a copy, so the caller holds nothing that a later rebuild of the cache could
  // invalidate.
  for (const builtmodel& b : cache)
    if (b.File == file) return b;
  throw std::runtime_error("models: no model " + file);
}

void WriteModels(textureatlas& atlas, const std::string& setDir) {
  std::vector<builtmodel> all;
  {
    // Works on a copy, so the lock is not held during the painting and file writing.
    std::lock_guard<std::mutex> l(cacheLock);
    if (cache.empty()) cache = BuildAllModels();
    all = cache;
  }
  const int scale = atlas.Scale();
  std::map<int, atlasrect> regions;
  const auto& mats = Materials();
  cairo_surface_t* s = atlas.Surface();
  // The pixels are written directly from here on; cairo requires a flush before that and a
  // mark_dirty after it.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (size_t i = 0; i < mats.size(); ++i) {
    const material& m = mats[i];
    const int w = m.W * scale, hgt = m.H * scale, g = 2 * scale;
    // The loop below writes g texels beyond the region on each side, so more than the plain w by
    // hgt is asked for: at scale 2, g is 4 and 5 is passed.
    atlasrect r = atlas.Reserve(w, hgt, g + 1);
    regions[int(i)] = r;
    const uint32_t seed = NameSeed(m.Name);
    // The region and a gutter of repeated edge texels, so filtering never reads a neighbour.
    for (int y = -g; y < hgt + g; ++y)
      for (int x = -g; x < w + g; ++x) {
        // Clamping makes gutter texels repeat the nearest edge texel: x = -3 is painted like x =
        // 0.
        int cx = std::clamp(x, 0, w - 1), cy = std::clamp(y, 0, hgt - 1);
        rgba c = m.Paint((cx + 0.5) / w, (cy + 0.5) / hgt, seed);
        double a = std::clamp(c.A, 0.0, 1.0);
        // Cairo's ARGB32 format holds colours already multiplied by alpha: a full channel at alpha
        // 0.5 becomes 127.5, rounded to 128, never more than the alpha byte itself.
        auto q = [&](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
        uint32_t px =
            (uint32_t(std::lround(a * 255)) << 24) | (q(c.R) << 16) | (q(c.G) << 8) | q(c.B);
        *reinterpret_cast<uint32_t*>(data + size_t(r.Y + y) * stride + size_t(r.X + x) * 4) = px;
      }
  }
  cairo_surface_mark_dirty(s);
  // Runs after the loop above because ToExp looks up the region of each material it meets.
  for (const builtmodel& b : all)
    SaveExp(setDir + "/" + b.File, ToExp(b, &regions, atlas.Size(), scale));
}

static void PaintModels(textureatlas& atlas, const std::string& setDir) {
  WriteModels(atlas, setDir);
}
TARNWICK_ATLAS_PAINTER("models", PaintModels);

// Builds and checks every model before the texture sets are written (the atlas painter then
// writes them); a fault stops the generation with the model's name.
static void GenerateModels(const std::string&) {
  std::lock_guard<std::mutex> l(cacheLock);
  // Rebuilds even when an earlier call has filled the cache. The assignment happens after all
  // checks pass, so a failure leaves the old contents in place.
  cache = BuildAllModels();
  std::printf("  %zu model files checked\n", cache.size());
}
TARNWICK_GENERATOR("models", GenerateModels);

}  // namespace content
