// The rigid models: floors, walls, conveyor frames, pads, traps, pillars, decorations, items,
// particles and the helpers the scene drawing needs (shadow, ledge mask, guide).
#include <cmath>
#include <numbers>

#include "models/build.h"
#include "models/materials.h"
#include "models/paint.h"

namespace content {

namespace {

constexpr double Pi = std::numbers::pi;

// Sets the file name alone and leaves the other fields at their defaults. A model that needs bones
// switches Skinned on itself, as the first treasure does.
builtmodel Rigid(const std::string& file) {
  builtmodel b;
  b.File = file;
  return b;
}

// A flat horizontal polygon at height y mapped to a region by its x, z over the cell.
void FlatTop(meshbuilder& m, const std::vector<vec3>& pts, int mat, bool up = true) {
  // Maps the cell's -0.5..0.5 to 0..1, with v running against z: the corner (-0.5, 0.5) gets (0,
  // 0) and (0.5, -0.5) gets (1, 1).
  auto UV = [](vec3 p) { return uv{p.x + 0.5, 0.5 - p.z}; };
  // A fan from the first point, so the outline must be convex; n points give n - 2 triangles and
  // fewer than three give none. The point one unit above or below pts[0] tells TriUV which side is
  // the front, so the outline may run either way round.
  for (size_t i = 1; i + 1 < pts.size(); ++i)
    m.TriUV(pts[0], pts[i], pts[i + 1], UV(pts[0]), UV(pts[i]), UV(pts[i + 1]), mat,
            pts[0] + vec3{0, up ? 1.0 : -1.0, 0});
}

// The texture follows position, not the square's own size: half = 0.5 shows the whole region,
// while half = 0.46 shows only 0.04 to 0.96 of it.
void Square(meshbuilder& m, double half, double y, int mat) {
  FlatTop(m, {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}}, mat);
}

// A wall: its four sides WallFaceHeight high, each mapped to the whole side region, and a top
// bevelled up to WallHeight, the top region laid over it from above.
void WallBlock(meshbuilder& m, int side, int top) {
  // inner is the half width of the flat top: the bevel starts at the cell's edge at height h and
  // ends WallBevel further in at height H.
  const double h = WallFaceHeight, H = WallHeight, inner = 0.5 - WallBevel;
  auto UV = [](vec3 p) { return uv{p.x + 0.5, 0.5 - p.z}; };
  for (int k = 0; k < 4; ++k) {
    const frame f = Turned(Place(0, 0, 0), k * Pi / 2);
    const vec3 a = f.At(-0.5, h, -0.5), b = f.At(0.5, h, -0.5), c = f.At(0.5, 0, -0.5),
               d = f.At(-0.5, 0, -0.5);
    // Corners run top left, top right, bottom right, bottom left, so v = 0 lies at the top edge.
    // The outside point is a cell away from the axis, in front of this side. No bottom face is
    // made.
    m.QuadUV(a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1}, side, f.At(0, h / 2, -1));
    const vec3 e = f.At(-inner, H, -inner), g = f.At(inner, H, -inner);
    // UV is given the turned points, so the four bevels and the flat top below share one
    // continuous picture of the region. On the first side, corner a gets (0, 1) and e gets
    // (WallBevel, 1 - WallBevel). The outside point is both above and in front, which puts it on
    // the outer side of the sloping face.
    m.QuadUV(e, g, b, a, UV(e), UV(g), UV(b), UV(a), top, f.At(0, H + 1, -1));
  }
  FlatTop(m, {{-inner, H, -inner}, {inner, H, -inner}, {inner, H, inner}, {-inner, H, inner}}, top);
}

// A floor slab: top at 0, 0.5 deep, the top face mapped to the whole region.
void Slab(meshbuilder& m, int top, int side) {
  // Entries run +X, -X, +Y, -Y, +Z, -Z, so the third is the top and the -1 leaves out the
  // underside. Centre -0.25 with half height 0.25 puts the top exactly at y = 0.
  const int fm[6] = {side, side, top, -1, side, side};
  m.BoxFaces(Place(0, -0.25, 0), 0.5, 0.25, 0.5, fm, true);
}

// Crossed upright cards of a cut-out material around (x, z).
void Tuft(meshbuilder& m, double x, double z, double w, double h, int cards, double turn, int mat,
          double lean = 0) {
  for (int k = 0; k < cards; ++k) {
    // The cards share out half a turn, not a whole one, because Card draws both faces: three cards
    // stand at 0, 60 and 120 degrees from turn.
    double a = turn + Pi * k / cards;
    vec3 d{std::cos(a) * w / 2, 0, std::sin(a) * w / 2};
    vec3 base{x, 0.0, z};
    // lean moves the top edge sideways while the foot stays put, in a direction that changes with
    // the card's angle, so the cards splay apart. The foot is fixed at y = 0; callers that want
    // the tuft higher raise its triangles afterwards.
    vec3 top = base + vec3{std::sin(a + 1) * lean, h, std::cos(a + 1) * lean};
    m.Card(base - d, base + d, top + d, top - d, {0, 1}, {1, 1}, {1, 0}, {0, 0}, mat);
  }
}

// Stacks three lathes: the liquid body, a glass neck and a cork. Shape 0 is the round flask, 1 the
// tall bottle, and any other value the squat one.
void Potion(std::vector<builtmodel>& out, const char* file, const char* liquid, int shape) {
  builtmodel b = Rigid(file);
  meshbuilder& m = b.Mesh;
  const int liq = M(liquid), glass = M("glass"), cork = M("cork");
  std::vector<std::pair<double, double>> body, neck;
  std::vector<int> mats;
  if (shape == 0) {  // round flask
    body = {{0, 0.05}, {0.02, 0.09}, {0.07, 0.115}, {0.13, 0.1}, {0.17, 0.05}, {0.19, 0.035}};
  } else if (shape == 1) {  // tall bottle
    body = {{0, 0.065}, {0.02, 0.075}, {0.17, 0.075}, {0.2, 0.05}, {0.22, 0.032}};
  } else {  // squat, six-sided
    body = {{0, 0.08}, {0.02, 0.1}, {0.1, 0.1}, {0.13, 0.06}, {0.15, 0.034}};
  }
  m.Lathe(Place(0, 0, 0), body, shape == 2 ? 6 : 8, liq, Pi / 8);
  // The last body ring gives the height where the neck starts, so a body profile can change
  // without touching the parts above it. Its last radius should stay near the neck's 0.034 to hide
  // the joint. For the round flask the neck runs from 0.19 to 0.27 and the cork ends at 0.32.
  double top = body.back().first;
  m.Lathe(Place(0, top, 0), {{0, 0.034}, {0.06, 0.03}, {0.07, 0.042}, {0.08, 0.036}}, 8, glass);
  m.Lathe(Place(0, top + 0.08, 0), {{0, 0.028}, {0.05, 0.032}}, 6, cork);
  out.push_back(std::move(b));
}

// Scales each corner toward or away from the origin by a noise factor, so directions are kept and
// the mesh must be centred on the origin. Triangles hold their own copies of shared corners;
// different factors for the copies would open cracks.
void DisplaceRock(meshbuilder& m, uint32_t seed) {
  for (auto& t : m.Tris)
    for (auto& p : t.P) {
      // A function of the rounded position, so triangles sharing a corner move it alike.
      double kx = std::round(p.x * 1e4), ky = std::round(p.y * 1e4), kz = std::round(p.z * 1e4);
      // The noise takes two coordinates, so z is blended into the second one; without it, points
      // differing only in z would move alike. The same seed gives the same rock at each build.
      double n =
          FractalNoise(kx * 1e-4 * 2.1 + 5, (ky * 1e-4 + kz * 1e-4 * 0.7) * 2.1 + 3, seed, 3);
      // Noise of 0 shrinks a corner to 0.85 of its distance, 0.5 leaves it near its place at 0.99,
      // and 1 pushes it out to 1.13.
      double f = 0.85 + 0.28 * n;
      p = vec3{p.x * f, p.y * f, p.z * f};
    }
}

}  // namespace

// Models come out in the order of the blocks below. Inside a block, m refers to the mesh of the
// local model, so it must not be used once that model has been moved into out.
std::vector<builtmodel> BuildProps() {
  std::vector<builtmodel> out;
  // Jump guide: a bright frame round the cell with arrows at its sides.
  {
    builtmodel b = Rigid("guide.exp");
    int g = M("guide");
    for (int k = 0; k < 4; ++k) {
      frame f = Turned(Place(0, 0.02, 0), k * Pi / 2);
      // Only the bar's centre is turned; the box itself stays aligned to the axes. Odd k lies on
      // an x side, so the long and short half extents swap there. The bars reach 0.48 both ways
      // and so close the corners.
      b.Mesh.Box(Place(f.At(0, 0, 0.46)), k % 2 ? 0.02 : 0.48, 0.02, k % 2 ? 0.48 : 0.02, g);
    }
    out.push_back(std::move(b));
  }
  // Position decides the file number: the first name becomes laatta1.exp. Each name needs a second
  // material with " side" added. The size 13 must match the list and the loop, since a shorter
  // list would leave null pointers to be turned into strings.
  static const char* floorNames[13] = {
      "floor mossy stone",    "floor valley earth", "floor pressure plate", "floor ochre limestone",
      "floor pale limestone", "floor jade inlay",   "floor gold inlay",     "floor granite",
      "floor snowy granite",  "floor terracotta",   "floor crumbling",      "floor basalt seams",
      "floor obsidian mosaic"};
  for (int i = 0; i < 13; ++i) {
    builtmodel b = Rigid("laatta" + std::to_string(i + 1) + ".exp");
    Slab(b.Mesh, M(floorNames[i]), M(std::string(floorNames[i]) + " side"));
    out.push_back(std::move(b));
  }
  {  // The goal: a sun disc on pale stone, four gold obelisks at the corners.
    builtmodel b = Rigid("maali.exp");
    Slab(b.Mesh, M("goal"), M("floor gold inlay side"));
    for (int k = 0; k < 4; ++k) {
      // Bit 0 of k picks the x side and bit 1 the z side, so k = 0 to 3 visits the four corners
      // once each.
      double x = (k & 1) ? 0.42 : -0.42, z = (k & 2) ? 0.42 : -0.42;
      b.Mesh.Lathe(Place(x, 0, z), {{0, 0.05}, {0.3, 0.035}, {0.38, 0.0}}, 4, M("gold"), Pi / 4);
    }
    out.push_back(std::move(b));
  }
  {  // Ledge mask: the lower neighbour's square, seen only by the stencil.
    builtmodel b = Rigid("mask.exp");
    Square(b.Mesh, 0.5, 0.0, M("black"));
    out.push_back(std::move(b));
  }
  for (int f = 0; f < 8; ++f) {  // The belt's eight frames, chevrons running toward +X between
                                 // carved stone rollers.
    builtmodel b = Rigid("conveyor" + std::to_string(f + 1) + ".exp");
    meshbuilder& m = b.Mesh;
    const int side = M("conveyor side"), belt = M("belt"), roller = M("trap stone");
    // Both top and bottom are left out: the belt quad and the two rails cover the top instead.
    const int fm[6] = {side, side, -1, -1, side, side};
    m.BoxFaces(Place(0, -0.25, 0), 0.5, 0.25, 0.5, fm, true);
    // The belt shows half the region's width, and the window slides back by 1/16 per frame, from
    // 0.5 at frame 0 to 0.0625 at frame 7. Half the region spans one cell, so the pattern moves
    // 1/8 cell toward +X each frame. A ninth frame would start at 0, so the loop closes smoothly
    // only if the belt picture repeats after half its width.
    double u0 = (8 - f) / 16.0;
    m.QuadUV({-0.5, 0, 0.42}, {0.5, 0, 0.42}, {0.5, 0, -0.42}, {-0.5, 0, -0.42}, {u0, 0},
             {u0 + 0.5, 0}, {u0 + 0.5, 1}, {u0, 1}, belt, {0, 1, 0});
    // The rails cover z from 0.42 to 0.5 on both sides, meeting the belt's edges, and rise 0.04
    // above it.
    for (double z : {-0.46, 0.46}) m.Box(Place(0, 0.02, z), 0.5, 0.02, 0.04, side);
    for (double x : {-0.44, 0.44}) {
      frame r;
      r.O = {x, -0.04, -0.42};
      r.X = {1, 0, 0};
      r.Y = {0, 0, 0.84};
      r.Z = {0, 1, 0};
      // r.Y is 0.84 long, so scaling it by 1/0.84 makes it unit and lets the ring heights be cell
      // units. The axis lies 0.04 below the belt and the radius is 0.045, so a roller shows just
      // above it. The phase grows by 11.25 degrees a frame; eight frames make 90 degrees, two
      // sides of the octagon, so the roller loops with the belt.
      m.Lathe(Scaled(r, 1, 1.0 / 0.84, 1), {{0, 0.045}, {0.84, 0.045}}, 8, roller, f * Pi / 16);
    }
    out.push_back(std::move(b));
  }
  {  // Teleport: a glowing spiral in a gold ring, four small stones round it.
    builtmodel b = Rigid("teleport.exp");
    Slab(b.Mesh, M("teleport"), M("floor granite side"));
    for (int k = 0; k < 4; ++k) {
      double a = Pi / 4 + k * Pi / 2;
      b.Mesh.Lathe(Place(std::cos(a) * 0.4, 0, std::sin(a) * 0.4),
                   {{0, 0.06}, {0.12, 0.05}, {0.16, 0.0}}, 5, M("crystal"), a);
    }
    out.push_back(std::move(b));
  }
  // As with the floors, the position gives the file number and the sizes must agree, but here the
  // second material ends in " top".
  static const char* wallNames[12] = {
      "wall grey blocks", "wall mossy blocks",    "wall ochre blocks", "wall pale limestone",
      "wall jade frieze", "wall dark stone gold", "wall granite",      "wall snowy granite",
      "wall terracotta",  "wall whitewash",       "wall basalt seams", "wall obsidian turquoise"};
  for (int i = 0; i < 12; ++i) {
    builtmodel b = Rigid("seina" + std::to_string(i + 1) + ".exp");
    WallBlock(b.Mesh, M(wallNames[i]), M(std::string(wallNames[i]) + " top"));
    out.push_back(std::move(b));
  }
  {  // Muzzle flame: a bright cone along -X with four flares.
    builtmodel b = Rigid("liekki.exp");
    meshbuilder& m = b.Mesh;
    const int fl = M("flame");
    frame f;
    f.O = {0.02, 0, 0};
    f.X = {0, 1, 0};
    // The lathe's height axis points along -X, so the ring at 0.36 puts the tip at x = -0.34,
    // while the base sits slightly behind the origin at 0.02.
    f.Y = {-1, 0, 0};
    f.Z = {0, 0, 1};
    m.Lathe(f, {{0, 0.03}, {0.08, 0.075}, {0.36, 0.0}}, 6, fl, 0);
    for (int k = 0; k < 4; ++k) {
      double a = Pi / 4 + k * Pi / 2;
      vec3 d{0, std::cos(a), std::sin(a)};
      // Each flare is a flat triangle in the plane of d and the X axis. Tri makes one face only,
      // so it is added twice with the outside point on opposite sides of that plane; with one call
      // the flare would vanish from behind.
      m.Tri({-0.02, 0, 0}, vec3{-0.1, 0, 0} + d * 0.05, vec3{-0.14, 0, 0} + d * 0.2, fl,
            vec3{-0.1, 0, 0} + Cross(d, {1, 0, 0}) * 0.5);
      m.Tri({-0.02, 0, 0}, vec3{-0.1, 0, 0} + d * 0.05, vec3{-0.14, 0, 0} + d * 0.2, fl,
            vec3{-0.1, 0, 0} - Cross(d, {1, 0, 0}) * 0.5);
    }
    out.push_back(std::move(b));
  }
  {  // Cartridge case: brass, lying along X.
    builtmodel b = Rigid("hylsy.exp");
    frame f;
    // Starting at -0.04 centres the 0.08 long case on the origin.
    f.O = {-0.04, 0, 0};
    f.X = {0, 1, 0};
    f.Y = {1, 0, 0};
    f.Z = {0, 0, 1};
    b.Mesh.Lathe(f, {{0, 0.02}, {0.065, 0.02}, {0.08, 0.014}}, 6, M("brass"));
    out.push_back(std::move(b));
  }
  {  // The shot: a tracer along X.
    builtmodel b = Rigid("ammo.exp");
    frame f;
    // The rings run from x = 0.16 back to -0.16, so the tracer is centred on the origin and its
    // thicker end is toward +X.
    f.O = {0.16, 0, 0};
    f.X = {0, 1, 0};
    f.Y = {-1, 0, 0};
    f.Z = {0, 0, 1};
    b.Mesh.Lathe(f, {{0, 0.0}, {0.06, 0.02}, {0.26, 0.016}, {0.32, 0.0}}, 6, M("tracer"));
    out.push_back(std::move(b));
  }
  {  // Treasure 1: a seated gold idol with a crest (skinned, one bone).
    builtmodel b = Rigid("treasure1.exp");
    // No bone is chosen below, so the triangles keep the builder's default bone 0.
    b.Skinned = true;
    meshbuilder& m = b.Mesh;
    const int gold = M("gold"), jade = M("jade"), ruby = M("ruby");
    m.Box(Place(0, 0.03, 0), 0.13, 0.03, 0.11, gold);
    m.Lathe(Scaled(Place(0, 0.06, 0), 1, 1, 0.8), {{0, 0.12}, {0.08, 0.11}, {0.18, 0.08}}, 8, gold,
            Pi / 8);
    m.Box(Place(0, 0.3, 0), 0.085, 0.075, 0.075, gold);    // head
    // The face is layered toward -Z so that no two fronts coincide: the head ends at z = -0.075,
    // the band at -0.088 and the ruby eyes at -0.091.
    m.Box(Place(0, 0.3, -0.08), 0.06, 0.02, 0.008, jade);  // eyes band
    m.Box(Place(-0.03, 0.3, -0.085), 0.012, 0.012, 0.006, ruby);
    m.Box(Place(0.03, 0.3, -0.085), 0.012, 0.012, 0.006, ruby);
    m.Lathe(Place(0, 0.375, 0), {{0, 0.11}, {0.02, 0.11}, {0.025, 0.05}, {0.08, 0.0}}, 6, gold,
            Pi / 6);
    for (double x : {-0.1, 0.1}) m.Box(Place(x, 0.14, -0.06), 0.025, 0.05, 0.04, gold);  // hands
    m.Box(Place(0, 0.15, -0.09), 0.03, 0.03, 0.01, jade);                                // pendant
    out.push_back(std::move(b));
  }
  {  // Treasure 2: a jade mask on a small stand, facing the camera.
    builtmodel b = Rigid("treasure2.exp");
    meshbuilder& m = b.Mesh;
    const int jade = M("jade"), gold = M("gold"), dark = M("dark"), wood = M("wood dark");
    m.Box(Place(0, 0.03, 0), 0.12, 0.03, 0.08, wood);
    m.Box(Place(0, 0.12, 0.02), 0.02, 0.07, 0.015, wood);
    // The frame flattens the ellipsoid to 0.45 of its depth, about 0.068 to the front. The
    // features are therefore placed near z = -0.065, where they stick out of the curved face.
    frame face = Scaled(Place(0, 0.3, 0), 1, 1, 0.45);
    m.Sphere(face, 0.15, 0.19, 0.15, 8, 6, jade);
    m.Box(Place(-0.055, 0.34, -0.065), 0.035, 0.016, 0.01, dark);
    m.Box(Place(0.055, 0.34, -0.065), 0.035, 0.016, 0.01, dark);
    m.Box(Place(0, 0.22, -0.065), 0.045, 0.012, 0.01, dark);
    m.Box(Place(0, 0.29, -0.07), 0.018, 0.04, 0.012, jade);
    for (double x : {-0.16, 0.16})
      m.Box(Place(x, 0.28, 0), 0.018, 0.045, 0.02, gold);  // ear spools
    out.push_back(std::move(b));
  }
  {  // Treasure 3: a jewel chest, gold-banded, jewels heaped on the lid.
    builtmodel b = Rigid("treasure3.exp");
    meshbuilder& m = b.Mesh;
    const int wood = M("wood"), gold = M("gold"), ruby = M("ruby"), em = M("emerald"),
              sa = M("sapphire");
    m.Box(Place(0, 0.12, 0), 0.2, 0.12, 0.14, wood);
    frame lid;
    lid.O = {-0.2, 0.24, 0};
    lid.X = {0, 1, 0};
    lid.Y = {1, 0, 0};
    lid.Z = {0, 0, 1};
    // A whole eight-sided cylinder lies along the chest with its axis at the top edge, y = 0.24;
    // its lower half is hidden in the wood. The 0.6 on the upward axis makes the lid rise less
    // than it is deep.
    m.Lathe(Scaled(lid, 0.6, 0.4 / 0.4, 1), {{0, 0.145}, {0.4, 0.145}}, 8, wood, 0);
    for (double x : {-0.14, 0.0, 0.14}) m.Box(Place(x, 0.155, 0), 0.018, 0.15, 0.148, gold);
    m.Box(Place(0, 0.2, -0.145), 0.03, 0.035, 0.008, gold);
    int jewels[3] = {ruby, em, sa};
    for (int k = 0; k < 7; ++k) {
      // Steps of 2.4 radians, about 137.5 degrees, with a growing radius lay the jewels in a
      // spiral without lining up in rows. The radius runs from 0.04 to 0.13 and is squeezed more
      // in z, as the chest is narrower that way. Colours repeat in threes: the seven jewels are
      // three rubies, two emeralds and two sapphires.
      double a = k * 2.4, r = 0.04 + 0.015 * k;
      m.Sphere(Place(std::cos(a) * r * 0.9, 0.32 + 0.01 * (k % 2), std::sin(a) * r * 0.5), 0.03,
               0.025, 0.03, 5, 3, jewels[k % 3]);
    }
    m.Lathe(Place(0.1, 0.3, -0.05), {{0, 0.04}, {0.02, 0.04}}, 8, gold);  // a coin
    out.push_back(std::move(b));
  }
  {  // Spikes: long blades whose tips stand 0.75 above their origin.
    builtmodel b = Rigid("spikes.exp");
    const int steel = M("steel");
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        double x = (i - 1) / 3.0, z = (j - 1) / 3.0;
        // The blade is straight up to y = 0.5 and tapers from there to its tip at 0.75; the nine
        // stand a third of a cell apart.
        b.Mesh.Lathe(Place(x, -0.8, z), {{0, 0.045}, {1.3, 0.045}, {1.55, 0.0}}, 4, steel, Pi / 4);
      }
    out.push_back(std::move(b));
  }
  {
    builtmodel b = Rigid("spikeholes.exp");
    // Raised by 0.004 because a floor slab's top lies at 0, and two faces in the same plane would
    // flicker.
    Square(b.Mesh, 0.46, 0.004, M("spike plate"));
    out.push_back(std::move(b));
  }
  {
    builtmodel b = Rigid("blood.exp");
    b.Mesh.Sphere(Place(0, 0, 0), 0.09, 0.07, 0.08, 6, 4, M("blood"));
    b.Mesh.Sphere(Place(0.07, 0.02, 0.03), 0.04, 0.035, 0.04, 5, 3, M("blood"));
    out.push_back(std::move(b));
  }
  Potion(out, "potion_of_speed.exp", "liquid speed", 1);
  Potion(out, "potion_of_health.exp", "liquid health", 0);
  Potion(out, "potion_of_invisibility.exp", "liquid invisibility", 0);
  Potion(out, "potion_of_invincility.exp", "liquid invincibility", 2);
  Potion(out, "potion_of_blessing.exp", "liquid blessing", 1);
  Potion(out, "potion_of_life.exp", "liquid life", 0);
  Potion(out, "potion_of_kill_all.exp", "liquid kill", 2);
  {  // Blob shadow: a soft disc.
    builtmodel b = Rigid("shadow.exp");
    std::vector<vec3> pts;
    for (int k = 0; k < 16; ++k)
      pts.push_back({0.5 * std::cos(-k * Pi / 8), 0, 0.5 * std::sin(-k * Pi / 8)});
    FlatTop(b.Mesh, pts, M("shadow"));
    out.push_back(std::move(b));
  }
  {  // Tile-creator pad: a translucent glowing tile.
    builtmodel b = Rigid("createlaatta.exp");
    const int c = M("create tile");
    const int fm[6] = {c, c, c, -1, c, c};
    b.Mesh.BoxFaces(Place(0, -0.03, 0), 0.48, 0.03, 0.48, fm, true);
    out.push_back(std::move(b));
  }
  {  // Unseen cells: a dark square.
    builtmodel b = Rigid("empty.exp");
    Square(b.Mesh, 0.5, 0.0, M("empty"));
    out.push_back(std::move(b));
  }
  {  // The rolling stone, radius about half a cell round its origin.
    builtmodel b = Rigid("rock.exp");
    b.Mesh.Sphere(Place(0, 0, 0), 0.5, 0.5, 0.5, 10, 7, M("rock"));
    DisplaceRock(b.Mesh, NameSeed("rock"));
    for (auto& t : b.Mesh.Tris)
      for (auto& p : t.P) {
        // Runs after the displacement, which can push corners outward. Anything beyond 0.5 is
        // drawn back onto the sphere along its own direction, so a corner at 0.525 is scaled by
        // 0.5 / 0.525. Dents stay, and copies of a shared corner still agree.
        double l = Length(p);
        if (l > 0.5) p = p * (0.5 / l);
      }
    out.push_back(std::move(b));
  }
  {  // Arrow: flying toward -Z at chest height, a pale shaft thick enough to see from the
     // camera, a bright broad head and red and white fletching.
    builtmodel b = Rigid("arrow.exp");
    meshbuilder& m = b.Mesh;
    frame f;
    f.O = {0, 0.95, 0.4};
    f.X = {1, 0, 0};
    f.Y = {0, 0, -1};
    f.Z = {0, 1, 0};
    m.Lathe(f, {{0, 0.028}, {0.66, 0.028}}, 6, M("arrow shaft"));
    frame h = f;
    // The head starts at 0.64 on a shaft 0.66 long, so the two overlap by 0.02 and leave no gap.
    // The arrow then reaches from z = 0.4 to its tip at -0.44.
    h.O = f.At(0, 0.64, 0);
    m.Lathe(h, {{0, 0.03}, {0.02, 0.075}, {0.2, 0.0}}, 4, M("arrow head"), Pi / 4);
    for (int k = 0; k < 3; ++k) {
      const double a = Pi / 2 + k * 2 * Pi / 3;
      // d is in world axes, across the flight direction; the first vane points straight up and the
      // others follow at 120 degrees. The vanes start 0.03 from the tail, and their outer edge is
      // shorter than the root, 0.16 against 0.22, which slants the front end.
      const vec3 d{std::cos(a) * 0.09, std::sin(a) * 0.09, 0};
      const vec3 base = f.At(0, 0.03, 0);
      m.Card(base, base + d, base + d + vec3{0, 0, -0.16}, base + vec3{0, 0, -0.22}, {0, 0}, {1, 0},
             {1, 1}, {0, 1}, M("fletching"));
    }
    out.push_back(std::move(b));
  }
  {
    builtmodel b = Rigid("arrowshadow.exp");
    // Matches the arrow's length to within 0.01 and lies 0.01 above the floor plane.
    FlatTop(b.Mesh,
            {{-0.05, 0.01, -0.45}, {0.05, 0.01, -0.45}, {0.05, 0.01, 0.4}, {-0.05, 0.01, 0.4}},
            M("black"));
    out.push_back(std::move(b));
  }
  {  // Arrow trap: a carved block with a serpent's mouth on every side at arrow height.
    builtmodel b = Rigid("arrowtrap.exp");
    meshbuilder& m = b.Mesh;
    const int st = M("trap stone"), dark = M("dark"), gold = M("gold"), jade = M("jade");
    m.Box(Place(0, 0.1, 0), 0.42, 0.1, 0.42, st);
    m.Box(Place(0, 0.65, 0), 0.36, 0.45, 0.36, st);
    m.Box(Place(0, 1.15, 0), 0.4, 0.05, 0.4, st);
    m.Lathe(Place(0, 1.2, 0), {{0, 0.3}, {0.12, 0.22}, {0.2, 0.0}}, 4, jade, Pi / 4);
    for (int k = 0; k < 4; ++k) {
      frame f = Turned(Place(0, 0, 0), k * Pi / 2);
      // Height 0.95 is the arrow model's own y, so the two must change together. The slab is sunk
      // 0.002 into the block's face at 0.36 and stands 0.022 out of it. As in the jump guide, the
      // extents swap on the x sides because the box is not turned.
      m.Box(Place(f.At(0, 0.95, -0.37)), k % 2 ? 0.012 : 0.09, 0.06, k % 2 ? 0.09 : 0.012, dark);
      m.Box(Place(f.At(0, 1.05, -0.37)), k % 2 ? 0.012 : 0.14, 0.025, k % 2 ? 0.14 : 0.012, gold);
    }
    out.push_back(std::move(b));
  }
  {  // Rock trap: a stepped altar with a dark mouth and a boulder waiting on top.
    builtmodel b = Rigid("rocktrap.exp");
    meshbuilder& m = b.Mesh;
    const int st = M("trap stone"), dark = M("dark"), rock = M("rock");
    m.Box(Place(0, 0.15, 0), 0.45, 0.15, 0.45, st);
    m.Box(Place(0, 0.45, 0), 0.38, 0.15, 0.38, st);
    m.Box(Place(0, 0.7, 0), 0.3, 0.1, 0.3, st);
    for (int k = 0; k < 4; ++k) {
      frame f = Turned(Place(0, 0, 0), k * Pi / 2);
      m.Box(Place(f.At(0, 0.35, -0.455)), k % 2 ? 0.006 : 0.16, 0.16, k % 2 ? 0.16 : 0.006, dark);
    }
    // Centre 1.02 less the radius 0.22 gives 0.8, the top of the highest step, so the boulder
    // rests on it.
    m.Sphere(Place(0, 1.02, 0), 0.24, 0.22, 0.24, 8, 5, rock);
    out.push_back(std::move(b));
  }
  {  // Pillars, as high as the walls: a round column, a statue, a fretted square column, a
     // serpent column, a ruin.
    const double H = WallHeight;
    const int st = M("statue stone"), gold = M("gold"), jade = M("jade"), dark = M("dark stone");
    builtmodel p1 = Rigid("pylvas1.exp");
    p1.Mesh.Box(Place(0, 0.07, 0), 0.36, 0.07, 0.36, st);
    // What is left between the 0.14 base and the 0.16 capital. The rings must rise in order, so
    // shaft - 0.07 has to stay above 0.07, which needs a WallHeight over 0.44.
    const double shaft = H - 0.14 - 0.16;
    p1.Mesh.Lathe(Place(0, 0.14, 0), {{0, 0.27}, {0.07, 0.24}, {shaft - 0.07, 0.21}, {shaft, 0.25}},
                  10, st, 0.1);
    p1.Mesh.Box(Place(0, H - 0.08, 0), 0.38, 0.08, 0.38, st);
    out.push_back(std::move(p1));
    builtmodel p2 = Rigid("patsas2.exp");
    meshbuilder& m = p2.Mesh;
    m.Box(Place(0, 0.15, 0), 0.38, 0.15, 0.38, st);
    m.Box(Place(0, 0.32, 0), 0.3, 0.02, 0.3, gold);
    m.Lathe(Scaled(Place(0, 0.34, 0), 1, 1, 0.7),
            {{0, 0.13}, {0.36, 0.11}, {0.43, 0.17}, {0.61, 0.18}, {0.68, 0.09}}, 7, st, 0.2);
    m.Box(Place(0, 1.11, 0), 0.11, 0.1, 0.1, st);
    m.Box(Place(0, 1.11, -0.105), 0.075, 0.016, 0.01, dark);
    // The crest hangs down from H, while the statue's body and head use fixed heights, the head
    // ending at 1.21. A change of WallHeight moves only the crest, so the heights below it then
    // need adjusting by hand.
    m.Lathe(Place(0, H - 0.19, 0), {{0, 0.19}, {0.03, 0.19}, {0.05, 0.1}, {0.19, 0.0}}, 6, gold,
            0.5);
    for (double x : {-0.21, 0.21}) m.Box(Place(x, 0.82, -0.04), 0.045, 0.16, 0.05, st);
    out.push_back(std::move(p2));
    builtmodel p3 = Rigid("pylvas2.exp");
    p3.Mesh.Box(Place(0, H / 2, 0), 0.3, H / 2, 0.3, st);
    for (double y : {0.22, H / 2, H - 0.22}) p3.Mesh.Box(Place(0, y, 0), 0.32, 0.05, 0.32, gold);
    p3.Mesh.Box(Place(0, H / 2 + 0.24, -0.305), 0.1, 0.1, 0.01, jade);
    out.push_back(std::move(p3));
    builtmodel p4 = Rigid("pylvas3.exp");
    for (int k = 0; k < 7; ++k) {
      // Seven blocks, each 0.18 high but set 0.17 apart, so neighbours overlap by 0.01. Each turns
      // 0.35 radians further, about 20 degrees, which makes the coil; the stack ends at y = 1.2.
      frame f = Turned(Place(0, 0.09 + k * 0.17, 0), k * 0.35);
      p4.Mesh.Box(f, 0.24, 0.09, 0.24, k % 2 ? jade : st);
    }
    p4.Mesh.Box(Place(0, H - 0.1, -0.1), 0.16, 0.1, 0.3, jade);
    p4.Mesh.Box(Place(0, H - 0.16, -0.41), 0.1, 0.03, 0.02, M("ruby"));
    out.push_back(std::move(p4));
    builtmodel p5 = Rigid("pylvas4.exp");
    p5.Mesh.Box(Place(0, 0.08, 0), 0.36, 0.08, 0.36, st);
    p5.Mesh.Lathe(Place(0, 0.16, 0), {{0, 0.26}, {0.7, 0.23}}, 10, st, 0.1);
    p5.Mesh.Lathe(Place(0.05, 0.86, 0), {{0, 0.2}, {0.14, 0.0}}, 5, dark, 0.7);  // broken top
    frame drum;
    drum.O = {-0.25, 0.13, 0.22};
    drum.X = {0, 1, 0};
    drum.Y = {1, 0, 0.2};
    drum.Z = {0, 0, 1};
    // drum.Y is slanted and slightly longer than 1, so it is divided by its length to keep the
    // fallen drum 0.42 long.
    p5.Mesh.Lathe(Scaled(drum, 1, 1 / Length(drum.Y), 1), {{0, 0.12}, {0.42, 0.12}}, 8, st);
    out.push_back(std::move(p5));
  }
  {  // Floor decorations, drawn translucent by their cut-outs.
    builtmodel d1 = Rigid("koriste1.exp");
    Tuft(d1.Mesh, -0.15, 0.1, 0.5, 0.7, 3, 0.3, M("fern"), 0.15);
    Tuft(d1.Mesh, 0.2, -0.15, 0.4, 0.5, 3, 1.1, M("fern"), 0.1);
    out.push_back(std::move(d1));
    builtmodel d2 = Rigid("koriste2.exp");
    Tuft(d2.Mesh, 0, 0, 0.7, 0.35, 3, 0.2, M("grass"));
    Tuft(d2.Mesh, 0.25, 0.25, 0.4, 0.25, 2, 0.9, M("grass"));
    out.push_back(std::move(d2));
    builtmodel d3 = Rigid("koriste3.exp");
    Tuft(d3.Mesh, -0.1, 0, 0.6, 0.3, 3, 0.5, M("grass"));
    Tuft(d3.Mesh, 0.1, 0.1, 0.45, 0.4, 2, 0.1, M("flowers"));
    out.push_back(std::move(d3));
    builtmodel d4 = Rigid("koriste4.exp");
    {
      meshbuilder& m = d4.Mesh;
      const int bone = M("bone"), dark = M("dark");
      m.Sphere(Place(0.05, 0.09, 0), 0.09, 0.085, 0.1, 7, 5, bone);
      m.Box(Place(0.02, 0.1, -0.09), 0.02, 0.018, 0.01, dark);
      m.Box(Place(0.09, 0.1, -0.09), 0.02, 0.018, 0.01, dark);
      for (int k = 0; k < 4; ++k) {
        // The bones step across the floor and each is turned 0.9 radians more than the last, so
        // they lie crossed.
        frame f = Turned(Place(-0.15 + k * 0.08, 0.025, 0.15 - k * 0.06), k * 0.9);
        m.Box(f, 0.16, 0.018, 0.018, bone);
      }
    }
    out.push_back(std::move(d4));
    builtmodel d5 = Rigid("koriste5.exp");
    for (int k = 0; k < 5; ++k) {
      double a = k * 1.3;
      vec3 base{std::cos(a) * 0.15, 0.025, std::sin(a) * 0.12};
      // k % 3 gives rises of 0.25, 0.37 and 0.49. The rise is never 0, so the length divided by
      // below is never 0 either.
      vec3 tip = base + vec3{std::cos(a) * 0.12, 0.25 + 0.12 * (k % 3), std::sin(a) * 0.1};
      frame f = Along(base, tip);
      // Along returns a Y axis as long as the crystal; scaling it back to unit lets the rings use
      // real lengths. The sides run straight for 70 percent of the way and close at tip.
      d5.Mesh.Lathe(Scaled(f, 1, 1 / Length(tip - base), 1),
                    {{0, 0.05}, {Length(tip - base) * 0.7, 0.05}, {Length(tip - base), 0}}, 5,
                    M("crystal"), a);
    }
    out.push_back(std::move(d5));
    builtmodel d6 = Rigid("koriste6.exp");
    d6.Mesh.Lathe(Place(-0.05, 0, 0),
                  {{0, 0.08}, {0.05, 0.16}, {0.2, 0.18}, {0.34, 0.1}, {0.38, 0.08}, {0.42, 0.1}}, 9,
                  M("clay"));
    // Radius 0.185 is just over the pot's widest ring of 0.18, so the dark band shows outside the
    // clay.
    d6.Mesh.Lathe(Place(-0.05, 0.19, 0), {{0, 0.185}, {0.04, 0.185}}, 9, M("clay dark"));
    d6.Mesh.Box(Turned(Place(0.25, 0.02, 0.2), 0.6), 0.08, 0.02, 0.05, M("clay"));
    out.push_back(std::move(d6));
    builtmodel d7 = Rigid("koriste7.exp");
    d7.Mesh.Lathe(Place(0, 0, 0), {{0, 0.05}, {0.95, 0.035}}, 6, M("wood dark"));
    d7.Mesh.Lathe(Place(0, 0.95, 0), {{0, 0.07}, {0.12, 0.1}, {0.14, 0.0}}, 6, M("iron"));
    Tuft(d7.Mesh, 0, 0, 0.2, 0.3, 2, 0.4, M("torch flame"));
    // Tuft stands its cards at y = 0, so the flame is lifted into the bowl afterwards. Picking by
    // material moves the flame alone and leaves the post and bowl in place.
    for (auto& t : d7.Mesh.Tris)
      if (t.Material == M("torch flame"))
        for (auto& p : t.P) p.y += 1.05;
    out.push_back(std::move(d7));
  }
  {  // Decorations on walls and other solid cells.
    // Hangs a two-sided card flat on one side of the cell, from y0 to y1 and hw to each side of
    // the middle. Side 0 is the -Z face. The default distance keeps it 0.003 off the wall face at
    // 0.5, so the two do not flicker.
    auto face = [](meshbuilder& m, int side, double y0, double y1, double hw, int mat,
                   double out = 0.503) {
      frame f = Turned(Place(0, 0, 0), side * Pi / 2);
      vec3 a = f.At(-hw, y1, -out), b = f.At(hw, y1, -out), c = f.At(hw, y0, -out),
           d = f.At(-hw, y0, -out);
      m.Card(a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1}, mat);
    };
    // Everything hangs on the faces below WallFaceHeight or stands on the flat top, low
    // enough for the sight line over the wall (see build.h).
    const double h = WallFaceHeight, H = WallHeight, top = 0.5 - WallBevel;
    builtmodel s1 = Rigid("koriste1s.exp");
    for (int k = 0; k < 4; ++k) face(s1.Mesh, k, 0.3, h, 0.45, M("vines"));
    out.push_back(std::move(s1));
    builtmodel s2 = Rigid("koriste2s.exp");
    Square(s2.Mesh, top, H + 0.004, M("moss"));
    Tuft(s2.Mesh, 0.05, 0.05, 0.45, 0.28, 3, 0.2, M("grass"));
    // Only the grass is raised: the moss was already placed at H + 0.004, and lifting it too would
    // leave it floating at twice the wall's height.
    for (auto& t : s2.Mesh.Tris)
      if (t.Material == M("grass"))
        for (auto& p : t.P) p.y += H;
    out.push_back(std::move(s2));
    builtmodel s3 = Rigid("koriste3s.exp");
    s3.Mesh.Box(Place(0, 0.67, -0.53), 0.04, 0.12, 0.03, M("iron"));
    s3.Mesh.Lathe(Place(0, 0.77, -0.56), {{0, 0.04}, {0.14, 0.07}, {0.16, 0.0}}, 6, M("iron"));
    // The flame card stands at the bowl's own distance of 0.56 and starts at 0.89, below the
    // bowl's top at 0.93, so its foot is hidden.
    face(s3.Mesh, 0, 0.89, 1.2, 0.08, M("torch flame"), 0.56);
    out.push_back(std::move(s3));
    builtmodel s4 = Rigid("koriste4s.exp");
    face(s4.Mesh, 0, 0.12, 1.0, 0.22, M("banner"));
    s4.Mesh.Box(Place(0, 1.02, -0.51), 0.27, 0.02, 0.012, M("gold"));
    out.push_back(std::move(s4));
    builtmodel s5 = Rigid("koriste5s.exp");
    for (int k = 0; k < 4; ++k) {
      frame f = Turned(Place(0, 0, 0), k * Pi / 2);
      // The band reaches z = -0.511 on the front side; the jade plate added after the loop reaches
      // -0.527, so it stays visible in front.
      s5.Mesh.Box(Place(f.At(0, 0.8, -0.505)), k % 2 ? 0.006 : 0.5, 0.06, k % 2 ? 0.5 : 0.006,
                  M("gold"));
    }
    s5.Mesh.Box(Place(0, 0.8, -0.515), 0.09, 0.09, 0.012, M("jade"));
    out.push_back(std::move(s5));
    builtmodel s6 = Rigid("koriste6s.exp");
    Tuft(s6.Mesh, 0, 0, 0.44, 0.4, 3, 0.1, M("fern"), 0.05);
    // No material test is needed here, as the model holds nothing but the fern.
    for (auto& t : s6.Mesh.Tris)
      for (auto& p : t.P) p.y += H;
    out.push_back(std::move(s6));
    builtmodel s7 = Rigid("koriste7s.exp");
    s7.Mesh.Box(Place(0, 0.6, -0.52), 0.42, 0.02, 0.02, M("wood dark"));
    for (int k = 0; k < 4; ++k) {
      // The four skulls stand at x = -0.3, -0.1, 0.1 and 0.3, and their eyes are set at z = -0.59,
      // the foremost point of each skull.
      double x = -0.3 + k * 0.2;
      s7.Mesh.Sphere(Place(x, 0.7, -0.545), 0.06, 0.07, 0.045, 6, 4, M("bone"));
      s7.Mesh.Box(Place(x - 0.022, 0.71, -0.59), 0.014, 0.012, 0.004, M("dark"));
      s7.Mesh.Box(Place(x + 0.022, 0.71, -0.59), 0.014, 0.012, 0.004, M("dark"));
    }
    out.push_back(std::move(s7));
  }
  return out;
}

}  // namespace content
