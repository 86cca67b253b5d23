// The characters: the hero, zombie, warrior and ghost, with their skeletons and key poses, and
// the guns, which are shaped in the hero's hand and carried by bone 7.
#include <cmath>
#include <numbers>

#include "models/build.h"
#include "models/materials.h"

namespace content {

namespace {

constexpr double Pi = std::numbers::pi;

// The 21-bone skeleton shared by the hero, the zombie and the warrior. Facing -Z, +Y up, the
// hero's right side toward -X; the soles (16, 20) on the ground.
struct bodyspec {
  double Hip = 0.95, Knee = 0.52, Ankle = 0.09;
  double Waist = 1.12, Chest = 1.34, ShoulderY = 1.52, ShoulderX = 0.2, Neck = 1.6;
  double UpperArm = 0.3, ForeArm = 0.27, HipX = 0.1;
};

std::vector<rigbone> HumanBones(const bodyspec& s) {
  const double e = s.ShoulderY - s.UpperArm, w = e - s.ForeArm;
  return {
      {-1, {0, s.Hip, 0}},                  // 0 pelvis
      {0, {0, s.Waist, 0}},                 // 1 spine
      {1, {0, s.Chest, 0}},                 // 2 chest
      {2, {0, s.Neck, 0}},                  // 3 neck
      {2, {-0.08, s.ShoulderY, 0}},         // 4 right collar
      {4, {-s.ShoulderX, s.ShoulderY, 0}},  // 5 right upper arm
      {5, {-s.ShoulderX, e, 0}},            // 6 right forearm
      {6, {-s.ShoulderX, w, 0}},            // 7 right hand: the gun hand
      {2, {0.08, s.ShoulderY, 0}},          // 8 left collar
      {8, {s.ShoulderX, s.ShoulderY, 0}},   // 9 left upper arm
      {9, {s.ShoulderX, e, 0}},             // 10 left forearm
      {10, {s.ShoulderX, w, 0}},            // 11 left hand
      {3, {0, s.Neck + 0.05, 0}},           // 12 head
      {0, {-s.HipX, s.Hip - 0.04, 0}},      // 13 right thigh
      {13, {-s.HipX, s.Knee, 0}},           // 14 right shin
      {14, {-s.HipX, s.Ankle, 0}},          // 15 right foot
      {15, {-s.HipX, 0, -0.05}},            // 16 right sole
      {0, {s.HipX, s.Hip - 0.04, 0}},       // 17 left thigh
      {17, {s.HipX, s.Knee, 0}},            // 18 left shin
      {18, {s.HipX, s.Ankle, 0}},           // 19 left foot
      {19, {s.HipX, 0, -0.05}},             // 20 left sole
  };
}

// A limb segment from a to b (bone b0), n-sided, slightly past both joints so bends stay closed.
void Limb(meshbuilder& m, int bone, vec3 a, vec3 b, double r0, double r1, int mat, int n = 6,
          double squash = 1.0) {
  m.Bone = bone;
  vec3 d = Normalized(b - a);
  vec3 a2 = a - d * (r0 * 0.5), b2 = b + d * (r1 * 0.3);
  frame f = Along(a2, b2);
  f.Z = f.Z * squash;
  m.Lathe(Scaled(f, 1, 1.0 / Length(b2 - a2), 1), {{0, r0}, {Length(b2 - a2), r1}}, n, mat, Pi / n);
}

// A set of walking legs: stride angle for the thighs, knee bend of the trailing/lifted leg.
void Walk(std::vector<keypose>& poses, const std::vector<rot>& upper, double stride, double lift,
          double bob, double twist, const char* prefix) {
  // 0: right leg forward; 1: passing, left lifted; 2: left forward; 3: passing, right lifted.
  for (int k = 0; k < 4; ++k) {
    keypose p{std::string(prefix) + " walk " + std::to_string(k), upper};
    p.R.resize(21);
    const double sgn = (k == 0) ? 1 : (k == 2) ? -1 : 0;
    if (k == 0 || k == 2) {
      p.R[13].x = stride * sgn;                   // right thigh
      p.R[17].x = -stride * sgn;                  // left thigh
      p.R[14].x = sgn < 0 ? -lift * 0.6 : -0.08;  // trailing knee bends
      p.R[18].x = sgn > 0 ? -lift * 0.6 : -0.08;
      p.R[15].x = sgn > 0 ? -0.15 : 0.25;
      p.R[19].x = sgn < 0 ? -0.15 : 0.25;
    } else {
      const bool rightLifted = (k == 3);
      int thigh = rightLifted ? 13 : 17, shin = rightLifted ? 14 : 18, foot = rightLifted ? 15 : 19;
      p.R[thigh].x = lift * 0.5;
      p.R[shin].x = -lift;
      p.R[foot].x = 0.3;
    }
    p.R[0].y = (k == 0 ? 1 : k == 2 ? -1 : 0) * twist;
    p.R[0].z = (k == 1 ? 1 : k == 3 ? -1 : 0) * bob;
    poses.push_back(p);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The hero

static bodyspec HeroSpec() { return bodyspec{}; }

// Upper-body rotations (bones 0..12) of the one-handed aim: the right arm straight toward the
// point between the pistol's and the submachine gun's muzzles, the left arm at ease.
static std::vector<rot> HeroAim() {
  bodyspec s = HeroSpec();
  std::vector<rot> r(21);
  vec3 shoulder{-s.ShoulderX, s.ShoulderY, 0};
  vec3 aim{-0.218, 1.555, -1.1};
  r[5] = DownTo(aim - shoulder);
  r[9] = rot{0.25, 0, 0.12};
  r[10] = rot{0.35, 0, 0};
  return r;
}

// Two-bone reach from the shoulder (upper arm `ua`, forearm `fa`) to a wrist target, elbow
// toward `pole`; parents unrotated. Fills the two bones' rotations.
static void Reach(std::vector<rot>& r, int upper, vec3 shoulder, vec3 target, double ua, double fa,
                  vec3 pole) {
  vec3 d = target - shoulder;
  double len = std::min(Length(d), ua + fa - 1e-4);
  vec3 u = Normalized(d);
  double a = (ua * ua - fa * fa + len * len) / (2 * len);
  double h = std::sqrt(std::max(0.0, ua * ua - a * a));
  vec3 w = Normalized(pole - u * Dot(pole, u));
  vec3 elbow = shoulder + u * a + w * h;
  vec3 wrist = shoulder + u * len;
  r[upper] = DownTo(elbow - shoulder);
  mat3 ru = RotXYZ(r[upper]);
  vec3 local = Apply(Normalized(wrist - elbow), Transpose(ru));
  r[upper + 1] = DownTo(local);
}

// The rifle in both hands: stock at the right shoulder, the right hand on the grip, the left
// under the fore-end.
const vec3 RifleStock{-0.2, 1.43, -0.05};
const vec3 RifleMuzzle{-0.259, 1.393, -1.23};
static std::vector<rot> HeroRifle() {
  bodyspec s = HeroSpec();
  std::vector<rot> r(21);
  vec3 f = Normalized(RifleMuzzle - RifleStock);
  vec3 grip = RifleStock + f * 0.34 + vec3{0, -0.1, 0};
  vec3 fore = RifleStock + f * 0.74 + vec3{0, -0.07, 0};
  Reach(r, 5, {-s.ShoulderX, s.ShoulderY, 0}, grip, s.UpperArm, s.ForeArm, {-1, -1, 0.5});
  Reach(r, 9, {s.ShoulderX, s.ShoulderY, 0}, fore, s.UpperArm, s.ForeArm, {1, -1, 0.3});
  return r;
}

builtmodel BuildHero() {
  builtmodel b;
  b.File = "3dhahmobin.exp";
  b.Skinned = true;
  bodyspec s = HeroSpec();
  b.Bones = HumanBones(s);
  meshbuilder& m = b.Mesh;
  const int khaki = M("khaki"), trousers = M("khaki dark"), red = M("red cloth"), skin = M("skin"),
            leather = M("leather"), hat = M("hat"), hair = M("hair"), brass = M("brass"),
            dark = M("dark");
  for (int side = 0; side < 2; ++side) {
    double x = side ? s.HipX : -s.HipX;
    int thigh = side ? 17 : 13;
    Limb(m, thigh, {x, s.Hip - 0.04, 0}, {x, s.Knee, 0}, 0.095, 0.075, trousers, 7);
    Limb(m, thigh + 1, {x, s.Knee, 0}, {x, s.Ankle + 0.02, 0}, 0.072, 0.058, trousers, 7);
    Limb(m, thigh + 1, {x, s.Ankle + 0.2, 0}, {x, s.Ankle + 0.03, 0}, 0.068, 0.066, leather, 7);
    m.Bone = thigh + 2;
    m.Box(Place(x, 0.055, -0.045), 0.062, 0.055, 0.125, leather);
    m.Box(Place(x, 0.012, -0.045), 0.066, 0.012, 0.13, dark);
  }
  // Hips, belt, shirt, collar.
  m.Bone = 0;
  m.Box(Place(0, s.Hip, 0), 0.175, 0.09, 0.105, trousers);
  m.Box(Place(0, s.Hip + 0.085, 0), 0.182, 0.03, 0.112, leather);
  m.Box(Place(0, s.Hip + 0.085, -0.115), 0.03, 0.025, 0.008, brass);
  m.Box(Place(-0.19, s.Hip + 0.02, -0.02), 0.03, 0.07, 0.06, leather);  // holster
  m.Bone = 1;
  m.Lathe(Scaled(Place(0, s.Hip + 0.05, 0), 1, 1, 0.68), {{0, 0.16}, {0.26, 0.18}}, 8, khaki,
          Pi / 8);
  m.Bone = 2;
  m.Lathe(Scaled(Place(0, s.Chest - 0.05, 0), 1, 1, 0.62),
          {{0, 0.18}, {0.14, 0.22}, {0.24, 0.21}, {0.28, 0.12}}, 8, khaki, Pi / 8);
  m.Box(Place(-0.09, s.Chest + 0.06, -0.13), 0.05, 0.05, 0.012, trousers);  // pockets
  m.Box(Place(0.09, s.Chest + 0.06, -0.13), 0.05, 0.05, 0.012, trousers);
  m.Box(Place(0.02, s.Chest + 0.02, 0.0), 0.2, 0.02, 0.145, leather);  // satchel strap
  m.Box(Place(0.0, s.Chest, 0.16), 0.12, 0.13, 0.05, leather);         // pack
  m.Bone = 3;
  m.Lathe(Place(0, s.Neck - 0.05, 0), {{0, 0.1}, {0.08, 0.085}}, 8, red, Pi / 8);
  m.Tri({-0.05, s.Neck - 0.02, -0.085}, {0.05, s.Neck - 0.02, -0.085}, {0.0, s.Neck - 0.17, -0.11},
        red, {0, s.Neck - 0.08, -0.5});
  Limb(m, 3, {0, s.Neck - 0.02, 0}, {0, s.Neck + 0.08, 0}, 0.05, 0.05, skin, 6);
  // Head, face and the hat.
  m.Bone = 12;
  const double hy = s.Neck + 0.17;
  m.Sphere(Place(0, hy, 0), 0.105, 0.125, 0.115, 8, 6, skin);
  m.Box(Place(0, hy - 0.01, -0.115), 0.018, 0.03, 0.02, skin);  // nose
  m.Box(Place(-0.04, hy + 0.025, -0.1), 0.016, 0.01, 0.012, dark);
  m.Box(Place(0.04, hy + 0.025, -0.1), 0.016, 0.01, 0.012, dark);
  m.Box(Place(0, hy - 0.065, -0.095), 0.03, 0.006, 0.01, dark);
  m.Sphere(Place(0, hy + 0.035, 0.02), 0.11, 0.09, 0.115, 8, 4, hair);
  m.Lathe(Place(0, hy + 0.07, 0),
          {{0, 0.2},
           {0.018, 0.2},
           {0.022, 0.115},
           {0.05, 0.115},
           {0.06, 0.112},
           {0.13, 0.095},
           {0.14, 0.05}},
          10, hat, 0, nullptr);
  m.Lathe(Place(0, hy + 0.095, 0), {{0, 0.118}, {0.03, 0.116}}, 10, red, 0);  // hat band
  // Arms: short khaki sleeves, bare forearms, hands.
  for (int side = 0; side < 2; ++side) {
    double x = side ? s.ShoulderX : -s.ShoulderX;
    int base = side ? 8 : 4;
    m.Bone = base;
    m.Sphere(Place(x * 0.9, s.ShoulderY - 0.01, 0), 0.075, 0.07, 0.075, 6, 4, khaki);
    Limb(m, base + 1, {x, s.ShoulderY, 0}, {x, s.ShoulderY - s.UpperArm, 0}, 0.062, 0.052, khaki,
         6);
    Limb(m, base + 2, {x, s.ShoulderY - s.UpperArm, 0},
         {x, s.ShoulderY - s.UpperArm - s.ForeArm, 0}, 0.05, 0.04, skin, 6);
    m.Bone = base + 3;
    m.Box(Place(x, s.ShoulderY - s.UpperArm - s.ForeArm - 0.055, -0.005), 0.034, 0.055, 0.03, skin);
  }
  // Key poses: 0..3 walk, 4 stand, 5 air, 6 and 7 the one-handed recoil, then the rifle set:
  // 8 air, 9 stand, 10..13 walk, 14 and 15 recoil; 16 the teeter lean.
  std::vector<rot> aim = HeroAim(), rifle = HeroRifle();
  std::vector<keypose> walk, rwalk;
  Walk(walk, aim, 0.42, 0.75, 0, 0, "hero");  // the hips keep still: the gun stays on its mark
  Walk(rwalk, rifle, 0.36, 0.7, 0, 0, "rifle");
  for (auto& p : walk) b.Poses.push_back(p);
  keypose stand{"stand", aim};
  stand.R[13].x = 0.03;
  stand.R[17].x = -0.03;
  b.Poses.push_back(stand);
  keypose air{"air", aim};
  air.R[13].x = 0.7;
  air.R[14].x = -1.1;
  air.R[17].x = 0.2;
  air.R[18].x = -0.5;
  air.R[9].z = 0.5;
  b.Poses.push_back(air);
  keypose aimP{"aim", aim};
  b.Poses.push_back(aimP);
  keypose kick{"kick", aim};
  kick.R[1].x = 0.05;
  kick.R[2].x = 0.06;
  kick.R[5].x += 0.2;  // the gun jumps up
  kick.R[6].x = 0.12;
  kick.R[12].x = 0.05;
  b.Poses.push_back(kick);
  keypose rair{"rifle air", rifle};
  rair.R[13] = air.R[13];
  rair.R[14] = air.R[14];
  rair.R[17] = air.R[17];
  rair.R[18] = air.R[18];
  b.Poses.push_back(rair);
  keypose rstand{"rifle stand", rifle};
  rstand.R[13].x = 0.03;
  rstand.R[17].x = -0.03;
  b.Poses.push_back(rstand);
  for (auto& p : rwalk) b.Poses.push_back(p);
  keypose raim{"rifle aim", rifle};
  b.Poses.push_back(raim);
  keypose rkick{"rifle kick", rifle};
  rkick.R[1].x = 0.08;
  rkick.R[2].x = 0.06;
  rkick.R[4].z = 0.06;
  rkick.R[12].x = 0.08;
  b.Poses.push_back(rkick);
  keypose teeter{"teeter", aim};
  teeter.R[1].x = -0.45;
  teeter.R[2].x = 0.25;
  teeter.R[2].z = 0.2;
  b.Poses.push_back(teeter);
  return b;
}

// ---------------------------------------------------------------------------------------------
// The guns, shaped in the hero's hand. `hand` is the world matrix of bone 7 in the standing pose
// drawn at the origin facing -Z; the gun is built from its grip toward its muzzle and brought
// into the hand's space (divided by the scale of 1.5 at which the hand carries it).

static void Gun(builtmodel& b, int kind, vec3 grip, vec3 muzzle) {
  meshbuilder& m = b.Mesh;
  const int metal = M("gun metal"), wood = M("gun wood"), steel = M("steel");
  vec3 f = Normalized(muzzle - grip);
  frame g = Along(grip, grip + f, {1, 0, 0});  // Y along the barrel, X to the right
  // Local axes: a across, l along the barrel, h up.
  vec3 up = Normalized(Cross(g.X, f));
  if (up.y < 0) up = up * -1;
  vec3 across = Normalized(Cross(f, up));
  auto P = [&](double a, double l, double h) { return grip + across * a + f * l + up * h; };
  auto box = [&](double a, double l, double h, double ha, double hl, double hh, int mat) {
    frame fr;
    fr.O = P(a, l, h);
    fr.X = across;
    fr.Y = up;
    fr.Z = f;
    m.Box(fr, ha, hh, hl, mat);
  };
  const double L = Length(muzzle - grip);
  m.Bone = 0;
  if (kind == 1) {                                           // pistol
    box(0, L * 0.45, 0.03, 0.022, L * 0.55, 0.028, metal);   // slide
    box(0, L * 0.93, 0.028, 0.012, L * 0.07, 0.012, steel);  // muzzle
    box(0, 0.0, -0.04, 0.02, 0.03, 0.06, wood);              // grip
    box(0, 0.07, -0.01, 0.012, 0.03, 0.012, metal);          // trigger guard
  } else if (kind == 2) {                                    // submachine gun
    box(0, L * 0.4, 0.02, 0.028, L * 0.42, 0.036, metal);    // receiver
    frame br = Along(P(0, L * 0.75, 0.025), muzzle + up * 0.0, across);
    m.Lathe(Scaled(br, 1, 1.0 / Length(muzzle - P(0, L * 0.75, 0.025)), 1),
            {{0, 0.02}, {Length(muzzle - P(0, L * 0.75, 0.025)), 0.018}}, 6, steel);
    box(0, 0.0, -0.045, 0.02, 0.028, 0.06, metal);   // grip
    box(0, 0.17, -0.07, 0.016, 0.022, 0.07, metal);  // magazine
    box(0, -0.09, 0.0, 0.018, 0.08, 0.03, wood);     // stock
  } else {  // assault rifle, held at the shoulder: grip is the stock's end
    box(0, 0.12, -0.01, 0.026, 0.12, 0.045, wood);   // stock
    box(0, 0.42, 0.015, 0.03, 0.2, 0.04, metal);     // receiver
    box(0, 0.66, 0.0, 0.032, 0.12, 0.035, wood);     // fore-end
    box(0, 0.42, -0.09, 0.018, 0.03, 0.08, metal);   // curved magazine
    box(0, 0.35, -0.055, 0.016, 0.02, 0.05, metal);  // grip
    box(0, 0.42, 0.07, 0.01, 0.05, 0.015, metal);    // sight
    frame br = Along(P(0, 0.9, 0.01), muzzle, across);
    m.Lathe(Scaled(br, 1, 1.0 / Length(muzzle - P(0, 0.9, 0.01)), 1),
            {{0, 0.02},
             {Length(muzzle - P(0, 0.9, 0.01)) - 0.04, 0.018},
             {Length(muzzle - P(0, 0.9, 0.01)) - 0.04, 0.026},
             {Length(muzzle - P(0, 0.9, 0.01)), 0.026}},
            6, steel);
  }
}

builtmodel BuildWeapon(int gun, const double hand[4][4], vec3 wrist, vec3 forward) {
  builtmodel b;
  b.File = gun == 1 ? "weapon2.exp" : gun == 2 ? "weapon1.exp" : "weapon3.exp";
  b.Skinned = true;
  vec3 muzzle = gun == 1   ? vec3{-0.218, 1.678, -0.988}
                : gun == 2 ? vec3{-0.218, 1.427, -1.224}
                           : RifleMuzzle;
  vec3 grip = gun == 3 ? RifleStock : wrist + forward * 0.07;
  Gun(b, gun, grip, muzzle);
  b.Mesh.Tris.push_back(meshtri{});  // carries the muzzle through the change of space
  b.Mesh.Tris.back().P[0] = muzzle;
  // Into the hand's space: p = (local x 1.5) x hand, so local = (p - t) x R^T / 1.5.
  for (auto& t : b.Mesh.Tris)
    for (auto& p : t.P) {
      vec3 d = p - vec3{hand[3][0], hand[3][1], hand[3][2]};
      vec3 l{d.x * hand[0][0] + d.y * hand[0][1] + d.z * hand[0][2],
             d.x * hand[1][0] + d.y * hand[1][1] + d.z * hand[1][2],
             d.x * hand[2][0] + d.y * hand[2][1] + d.z * hand[2][2]};
      p = l * (1.0 / 1.5);
    }
  b.Muzzle = b.Mesh.Tris.back().P[0];
  b.Mesh.Tris.pop_back();
  return b;
}

// ---------------------------------------------------------------------------------------------
// Zombie and warrior

static void Figure(meshbuilder& m, const bodyspec& s, int torso, int legs, int skin, int feet,
                   int arms) {
  for (int side = 0; side < 2; ++side) {
    double x = side ? s.HipX : -s.HipX;
    int thigh = side ? 17 : 13;
    Limb(m, thigh, {x, s.Hip - 0.04, 0}, {x, s.Knee, 0}, 0.09, 0.07, legs, 6);
    Limb(m, thigh + 1, {x, s.Knee, 0}, {x, s.Ankle + 0.02, 0}, 0.066, 0.052, skin, 6);
    m.Bone = thigh + 2;
    m.Box(Place(x, 0.045, -0.04), 0.055, 0.045, 0.11, feet);
  }
  m.Bone = 0;
  m.Box(Place(0, s.Hip, 0), 0.165, 0.09, 0.1, legs);
  m.Bone = 1;
  m.Lathe(Scaled(Place(0, s.Hip + 0.05, 0), 1, 1, 0.68), {{0, 0.15}, {0.26, 0.17}}, 7, torso, 0.3);
  m.Bone = 2;
  m.Lathe(Scaled(Place(0, s.Chest - 0.05, 0), 1, 1, 0.62),
          {{0, 0.17}, {0.14, 0.21}, {0.24, 0.2}, {0.28, 0.1}}, 7, torso, 0.3);
  Limb(m, 3, {0, s.Neck - 0.04, 0}, {0, s.Neck + 0.08, 0}, 0.05, 0.05, skin, 6);
  for (int side = 0; side < 2; ++side) {
    double x = side ? s.ShoulderX : -s.ShoulderX;
    int base = side ? 8 : 4;
    m.Bone = base;
    m.Sphere(Place(x * 0.9, s.ShoulderY - 0.01, 0), 0.07, 0.065, 0.07, 6, 4, arms);
    Limb(m, base + 1, {x, s.ShoulderY, 0}, {x, s.ShoulderY - s.UpperArm, 0}, 0.058, 0.048, arms, 6);
    Limb(m, base + 2, {x, s.ShoulderY - s.UpperArm, 0},
         {x, s.ShoulderY - s.UpperArm - s.ForeArm, 0}, 0.046, 0.038, skin, 6);
    m.Bone = base + 3;
    m.Box(Place(x, s.ShoulderY - s.UpperArm - s.ForeArm - 0.055, -0.005), 0.032, 0.055, 0.028,
          skin);
  }
}

builtmodel BuildZombie() {
  builtmodel b;
  b.File = "zombie.exp";
  b.Skinned = true;
  bodyspec s;
  b.Bones = HumanBones(s);
  meshbuilder& m = b.Mesh;
  const int skin = M("zombie skin"), rags = M("zombie rags"), dark = M("zombie dark"),
            eye = M("eye glow"), bone = M("bone");
  Figure(m, s, rags, dark, skin, dark, rags);
  // Torn shirt flaps and a bared rib.
  m.Bone = 1;
  m.Tri({-0.15, s.Hip + 0.05, -0.1}, {-0.02, s.Hip + 0.05, -0.11}, {-0.1, s.Hip - 0.1, -0.1}, rags,
        {0, s.Hip, -1});
  m.Tri({0.05, s.Hip + 0.05, -0.11}, {0.16, s.Hip + 0.05, -0.1}, {0.12, s.Hip - 0.07, -0.1}, rags,
        {0, s.Hip, -1});
  m.Bone = 2;
  m.Box(Place(0.07, s.Chest + 0.02, -0.125), 0.06, 0.012, 0.01, bone);
  m.Box(Place(0.07, s.Chest + 0.06, -0.128), 0.06, 0.012, 0.01, bone);
  m.Bone = 12;
  const double hy = s.Neck + 0.16;
  m.Sphere(Place(0, hy, 0), 0.1, 0.12, 0.11, 7, 5, skin);
  m.Box(Place(-0.04, hy + 0.02, -0.1), 0.022, 0.016, 0.012, eye);
  m.Box(Place(0.04, hy + 0.02, -0.1), 0.022, 0.016, 0.012, eye);
  m.Box(Place(0, hy - 0.06, -0.09), 0.045, 0.018, 0.014, dark);         // gaping mouth
  m.Sphere(Place(0.01, hy + 0.06, 0.02), 0.09, 0.06, 0.1, 6, 3, dark);  // matted hair
  // Key poses: stooped, arms reaching. 0..3 a shuffling walk; 4 and 5 the blow (arms up,
  // then down).
  std::vector<rot> up(21);
  up[1].x = -0.32;
  up[2].x = -0.12;
  up[12] = rot{0.25, 0, 0.3};
  up[5] = rot{1.35, 0, -0.12};
  up[9] = rot{1.2, 0, 0.15};
  up[6].x = 0.15;
  up[10].x = 0.3;
  Walk(b.Poses, up, 0.3, 0.55, 0.05, 0.08, "zombie");
  // The right leg drags a little in each step.
  for (auto& p : b.Poses) p.R[15].x += 0.2;
  keypose raise{"blow up", up}, slam{"blow down", up};
  raise.R[1].x = 0.05;
  raise.R[5] = rot{2.7, 0, -0.1};
  raise.R[9] = rot{2.7, 0, 0.1};
  raise.R[6].x = 0.6;
  raise.R[10].x = 0.6;
  slam.R[1].x = -0.55;
  slam.R[5] = rot{1.0, 0, -0.05};
  slam.R[9] = rot{1.0, 0, 0.05};
  slam.R[6].x = 0.1;
  slam.R[10].x = 0.1;
  b.Poses.push_back(raise);
  b.Poses.push_back(slam);
  // The file's own rotations: the body thrown back, limbs flung out, as it flies off.
  b.Rest.assign(21, rot{});
  b.Rest[1].x = 0.4;
  b.Rest[12].x = 0.5;
  b.Rest[5] = rot{2.4, 0, -0.5};
  b.Rest[9] = rot{2.2, 0, 0.6};
  b.Rest[13].x = 0.7;
  b.Rest[14].x = -0.9;
  b.Rest[17].x = -0.3;
  b.Rest[18].x = -0.4;
  return b;
}

builtmodel BuildWarrior(bool dead) {
  builtmodel b;
  b.File = dead ? "warriordead.exp" : "warrior.exp";
  b.Skinned = true;
  bodyspec s;
  s.ShoulderX = 0.21;
  b.Bones = HumanBones(s);
  meshbuilder& m = b.Mesh;
  const int skin = M("warrior skin"), pelt = M("jaguar"), feathers = M("feathers"),
            cloth = M("loincloth"), wood = M("wood dark"), obsidian = M("dark"),
            shield = M("shield"), gold = M("gold"), leather = M("leather");
  Figure(m, s, pelt, pelt, skin, leather, skin);
  m.Bone = 0;
  m.Box(Place(0, s.Hip - 0.12, -0.1), 0.07, 0.12, 0.012, cloth);  // loincloth
  m.Box(Place(0, s.Hip + 0.09, 0), 0.175, 0.025, 0.11, gold);     // belt
  // The jaguar helmet: the head inside the open jaws, the crest of feathers behind.
  m.Bone = 12;
  const double hy = s.Neck + 0.16;
  m.Sphere(Place(0, hy - 0.01, 0), 0.1, 0.115, 0.105, 7, 5, skin);
  m.Box(Place(-0.035, hy + 0.01, -0.098), 0.018, 0.01, 0.01, obsidian);
  m.Box(Place(0.035, hy + 0.01, -0.098), 0.018, 0.01, 0.01, obsidian);
  m.Sphere(Place(0, hy + 0.07, 0.02), 0.135, 0.1, 0.14, 8, 4, pelt);
  m.Box(Place(0, hy + 0.09, -0.14), 0.1, 0.04, 0.05, pelt);        // the jaguar's snout
  m.Box(Place(-0.06, hy + 0.17, -0.02), 0.025, 0.03, 0.02, pelt);  // ears
  m.Box(Place(0.06, hy + 0.17, -0.02), 0.025, 0.03, 0.02, pelt);
  for (int k = -3; k <= 3; ++k) {
    double a = k * 0.32;
    vec3 base{0, hy + 0.12, 0.1};
    vec3 tip = base + vec3{std::sin(a) * 0.3, std::cos(a) * 0.36, 0.1};
    vec3 side = Normalized(Cross(tip - base, {0, 0, 1})) * 0.04;
    m.Card(base - side, base + side, tip + side * 0.6, tip - side * 0.6, {0, 1}, {1, 1}, {1, 0},
           {0, 0}, feathers);
  }
  // The club (macuahuitl) in the right hand and the round shield on the left forearm.
  const double wy = s.ShoulderY - s.UpperArm - s.ForeArm;
  m.Bone = 7;
  vec3 h{-s.ShoulderX, wy - 0.06, -0.01};
  m.Box(Place(h.x, h.y - 0.02, h.z - 0.05), 0.02, 0.02, 0.12, wood);  // handle across the fist
  frame club = Place(h.x, h.y - 0.02, h.z - 0.1);
  m.Box(Place(club.O.x, club.O.y, club.O.z - 0.3), 0.022, 0.045, 0.25, wood);
  for (int k = 0; k < 5; ++k) {
    double z = club.O.z - 0.12 - k * 0.09;
    m.Box(Place(club.O.x, club.O.y + 0.06, z), 0.008, 0.02, 0.03, obsidian);
    m.Box(Place(club.O.x, club.O.y - 0.06, z), 0.008, 0.02, 0.03, obsidian);
  }
  m.Bone = 10;
  double ex = s.ShoulderX + 0.065, ey = s.ShoulderY - s.UpperArm - s.ForeArm * 0.5;
  frame sh;
  sh.O = {ex, ey, 0};
  sh.X = {0, 0, 1};
  sh.Y = {1, 0, 0};
  sh.Z = {0, 1, 0};
  m.Lathe(sh, {{0, 0.2}, {0.025, 0.2}, {0.04, 0.08}}, 10, shield, 0);
  // Poses: upright, club held up at the side; 4 and 5 the overhead blow.
  std::vector<rot> up(21);
  up[5] = rot{0.3, 0, -0.1};
  up[6].x = 1.2;
  up[9] = rot{0.6, 0, 0.25};
  up[10].x = 1.0;
  up[12].x = -0.05;
  Walk(b.Poses, up, 0.38, 0.7, 0.02, 0.06, "warrior");
  keypose raise{"club raised", up}, strike{"club down", up};
  raise.R[1].x = 0.12;
  raise.R[5] = rot{2.9, 0, -0.2};
  raise.R[6].x = 0.8;
  strike.R[1].x = -0.35;
  strike.R[2].x = -0.1;
  strike.R[5] = rot{1.3, 0, 0.05};
  strike.R[6].x = 0.15;
  b.Poses.push_back(raise);
  b.Poses.push_back(strike);
  b.Rest.assign(21, rot{});
  if (dead) {
    b.Rest[1].x = 0.5;
    b.Rest[2].x = 0.2;
    b.Rest[12].x = 0.4;
    b.Rest[5] = rot{2.6, 0, -0.7};
    b.Rest[9] = rot{2.0, 0, 0.8};
    b.Rest[13].x = -0.5;
    b.Rest[14].x = -0.6;
    b.Rest[17].x = 0.6;
    b.Rest[18].x = -1.0;
  } else {
    b.Rest = up;
  }
  return b;
}

// ---------------------------------------------------------------------------------------------
// The ghost: a hooded wraith. Bone 10 is the ground under it; its poses sway slowly.

builtmodel BuildGhost() {
  builtmodel b;
  b.File = "ghost.exp";
  b.Skinned = true;
  const int g = M("ghost"), eye = M("ghost eye");
  const double cy = 1.15;
  b.Bones = {
      {-1, {0, cy, 0}},            // 0 body
      {0, {0, cy + 0.3, 0}},       // 1 shoulders
      {1, {0, cy + 0.5, 0}},       // 2 head
      {1, {-0.22, cy + 0.42, 0}},  // 3 right arm
      {3, {-0.26, cy + 0.1, -0.12}},
      {1, {0.22, cy + 0.42, 0}},  // 5 left arm
      {5, {0.26, cy + 0.1, -0.12}},
      {0, {0, cy - 0.25, 0}},  // 7 tail
      {7, {0, cy - 0.5, 0.05}},
      {8, {0, cy - 0.75, 0.1}},
      {0, {0, 0, 0.24}},  // 10 the ground
  };
  meshbuilder& m = b.Mesh;
  m.Bone = 0;
  m.Lathe(Place(0, cy - 0.27, 0), {{0, 0.2}, {0.3, 0.24}, {0.58, 0.22}}, 9, g, 0.2);
  m.Bone = 7;
  m.Lathe(Place(0, cy - 0.52, 0.02), {{0, 0.14}, {0.27, 0.2}}, 9, g, 0.4);
  m.Bone = 8;
  m.Lathe(Place(0, cy - 0.77, 0.07), {{0, 0.08}, {0.27, 0.14}}, 9, g, 0.6);
  m.Bone = 9;
  m.Lathe(Place(0, cy - 0.95, 0.12), {{0, 0.0}, {0.2, 0.08}}, 9, g, 0.8);
  m.Bone = 2;
  m.Lathe(Place(0, cy + 0.3, 0.02), {{0, 0.1}, {0.1, 0.17}, {0.28, 0.16}, {0.4, 0.0}}, 9, g, 0.1);
  m.Box(Place(-0.06, cy + 0.52, -0.15), 0.035, 0.04, 0.02, eye);
  m.Box(Place(0.06, cy + 0.52, -0.15), 0.035, 0.04, 0.02, eye);
  m.Box(Place(0, cy + 0.42, -0.145), 0.04, 0.05, 0.02, eye);
  for (int side = 0; side < 2; ++side) {
    double sx = side ? 1 : -1;
    int base = side ? 5 : 3;
    Limb(m, base, {sx * 0.22, cy + 0.42, 0}, {sx * 0.26, cy + 0.1, -0.12}, 0.1, 0.08, g, 6);
    Limb(m, base + 1, {sx * 0.26, cy + 0.1, -0.12}, {sx * 0.3, cy - 0.15, -0.3}, 0.08, 0.035, g, 6);
  }
  keypose a{"drift a", std::vector<rot>(11)}, c{"drift b", std::vector<rot>(11)};
  a.R[0].x = 0.12;
  a.R[3] = rot{1.1, 0, -0.3};
  a.R[5] = rot{0.9, 0, 0.3};
  a.R[7].z = 0.15;
  a.R[8].z = -0.2;
  a.R[9].z = 0.25;
  c.R[0].x = -0.12;
  c.R[3] = rot{0.8, 0, -0.45};
  c.R[5] = rot{1.2, 0, 0.2};
  c.R[7].z = -0.15;
  c.R[8].z = 0.2;
  c.R[9].z = -0.25;
  b.Poses = {a, c};
  b.Rest.assign(11, rot{});
  b.Rest[0].x = 0.6;
  b.Rest[3] = rot{2.6, 0, -0.6};
  b.Rest[5] = rot{2.6, 0, 0.6};
  b.Rest[2].x = 0.4;
  return b;
}

}  // namespace content
