/*
 * Builds lists of triangles from simple shapes. A caller makes a frame with the free functions,
 * which return new frames, and hands it to a builder method that computes corners through
 * frame::At. Every shape ends in TriUV, which settles the winding from a reference point and
 * appends to Tris, so a shape's main work is choosing corners and a point in front of each face.
 * Bone is read at that moment, so set it before adding the shape.
 */
#include "models/mesh.h"

#include <numbers>

namespace content {

frame Place(vec3 origin) {
  frame f;
  f.O = origin;
  return f;
}
frame Place(double x, double y, double z) { return Place(vec3{x, y, z}); }

// Removing the part of side that lies along the direction makes X perpendicular to Y. If almost
// nothing remains, a world axis not parallel to the direction takes its place. Y keeps its full
// length, so y = 1 in the frame lands on b; when a equals b, Y is zero and shapes placed there are
// flat.
frame Along(vec3 a, vec3 b, vec3 side) {
  frame f;
  f.O = a;
  vec3 y = b - a;
  vec3 yu = Normalized(y);
  vec3 x = side - yu * Dot(side, yu);
  if (Length(x) < 1e-6) {
    vec3 alt = std::fabs(yu.z) < 0.9 ? vec3{0, 0, 1} : vec3{1, 0, 0};
    x = alt - yu * Dot(alt, yu);
  }
  x = Normalized(x);
  f.Y = y;
  f.X = x;
  f.Z = Cross(x, yu);
  return f;
}

// A quarter turn sends X to -Z and Z to X, lengths included. The axes stay perpendicular at every
// angle only while X and Z are equally long, so turn before scaling them unequally.
frame Turned(frame f, double a) {
  const double c = std::cos(a), s = std::sin(a);
  frame g = f;
  g.X = f.X * c + f.Z * (-s);
  g.Z = f.X * s + f.Z * c;
  return g;
}

frame Scaled(frame f, double sx, double sy, double sz) {
  f.X = f.X * sx;
  f.Y = f.Y * sy;
  f.Z = f.Z * sz;
  return f;
}

void meshbuilder::TriUV(vec3 a, vec3 b, vec3 c, uv ta, uv tb, uv tc, int mat, vec3 outside) {
  meshtri t;
  vec3 n = Cross(b - a, c - a);
  vec3 centre = (a + b + c) * (1.0 / 3);
  // Front faces run clockwise on screen, which is the side the cross product points to.
  if (Dot(n, outside - centre) < 0) {
    // For (0,0,0), (1,0,0), (0,1,0) the cross product is +z, so an outside point at z = -1 swaps b
    // and c; their coordinates must follow.
    std::swap(b, c);
    std::swap(tb, tc);
  }
  t.P[0] = a;
  t.P[1] = b;
  t.P[2] = c;
  t.T[0] = ta;
  t.T[1] = tb;
  t.T[2] = tc;
  t.Auto = false;
  t.Material = mat;
  t.Bone = Bone;
  Tris.push_back(t);
}

void meshbuilder::Tri(vec3 a, vec3 b, vec3 c, int mat, vec3 outside) {
  TriUV(a, b, c, {}, {}, {}, mat, outside);
  Tris.back().Auto = true;
}

// Splits along the a-c diagonal. Each half is oriented separately, so outside must lie in front of
// both.
void meshbuilder::Quad(vec3 a, vec3 b, vec3 c, vec3 d, int mat, vec3 outside) {
  Tri(a, b, c, mat, outside);
  Tri(a, c, d, mat, outside);
}

void meshbuilder::QuadUV(vec3 a, vec3 b, vec3 c, vec3 d, uv ta, uv tb, uv tc, uv td, int mat,
                         vec3 outside) {
  TriUV(a, b, c, ta, tb, tc, mat, outside);
  TriUV(a, c, d, ta, tc, td, mat, outside);
}

void meshbuilder::Card(vec3 a, vec3 b, vec3 c, vec3 d, uv ta, uv tb, uv tc, uv td, int mat) {
  vec3 n = Normalized(Cross(b - a, c - a));
  vec3 m = (a + b + c + d) * 0.25;
  QuadUV(a, b, c, d, ta, tb, tc, td, mat, m + n);
  QuadUV(a, b, c, d, ta, tb, tc, td, mat, m - n);
}

void meshbuilder::BoxFaces(const frame& f, double hx, double hy, double hz, const int fm[6],
                           bool region) {
  auto P = [&](double x, double y, double z) { return f.At(x * hx, y * hy, z * hz); };
  struct face {
    vec3 a, b, cc, d;
    vec3 out;
  };
  // Corners listed so that u runs along the first edge and v downward (top row first).
  const face faces[6] = {
      {P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), P(1, -1, -1), P(2, 0, 0)},
      {P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), P(-1, -1, 1), P(-2, 0, 0)},
      {P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1), P(0, 2, 0)},
      {P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), P(0, -2, 0)},
      {P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), P(1, -1, 1), P(0, 0, 2)},
      {P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), P(-1, -1, -1), P(0, 0, -2)},
  };
  for (int i = 0; i < 6; ++i) {
    // Entries follow the order of the faces table: +X, -X, +Y, -Y, +Z, -Z.
    if (fm[i] < 0) continue;
    const face& q = faces[i];
    if (region)
      QuadUV(q.a, q.b, q.cc, q.d, {0, 0}, {1, 0}, {1, 1}, {0, 1}, fm[i], q.out);
    else
      Quad(q.a, q.b, q.cc, q.d, fm[i], q.out);
  }
}

void meshbuilder::Box(const frame& f, double hx, double hy, double hz, int mat) {
  const int fm[6] = {mat, mat, mat, mat, mat, mat};
  BoxFaces(f, hx, hy, hz, fm, false);
}

void meshbuilder::Lathe(const frame& f, const std::vector<std::pair<double, double>>& rings, int n,
                        int mat, double phase, const std::vector<int>* ringMats) {
  auto P = [&](double y, double r, int k) {
    double a = phase + 2 * std::numbers::pi * k / n;
    return f.At(r * std::cos(a), y, r * std::sin(a));
  };
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    auto [y0, r0] = rings[i];
    auto [y1, r1] = rings[i + 1];
    int m = ringMats ? (*ringMats)[i] : mat;
    vec3 axisMid = f.At(0, (y0 + y1) / 2, 0);
    for (int k = 0; k < n; ++k) {
      vec3 a = P(y0, r0, k), b = P(y0, r0, k + 1), c = P(y1, r1, k + 1), d = P(y1, r1, k);
      vec3 mid = (a + b + c + d) * 0.25;
      // The profile's outward normal: (dy, -dr) in the (radial, axial) plane.
      vec3 radial = Normalized(mid - axisMid);
      vec3 axis = Normalized(f.Y);
      // For a cone side from (y 0, r 1) to (y 1, r 0) this steps one unit outward and one up.
      // Rings that descend in y flip the radial part, so that band faces the axis.
      vec3 out = mid + radial * (y1 - y0) + axis * (r0 - r1);
      if (r0 > 1e-9 && r1 > 1e-9)
        Quad(a, b, c, d, m, out);
      else if (r0 > 1e-9)
        Tri(a, b, c, m, out);
      else if (r1 > 1e-9)
        Tri(a, c, d, m, out);
    }
  }
  // Caps.
  auto cap = [&](double y, double r, double dir) {
    // End caps use mat even when ringMats is given; rings must not be empty.
    if (r <= 1e-9) return;
    vec3 centre = f.At(0, y, 0);
    vec3 out = f.At(0, y + dir, 0);
    for (int k = 0; k < n; ++k) Tri(centre, P(y, r, k), P(y, r, k + 1), mat, out);
  };
  cap(rings.front().first, rings.front().second, -1);
  cap(rings.back().first, rings.back().second, 1);
}

void meshbuilder::Sphere(const frame& f, double rx, double ry, double rz, int n, int m, int mat) {
  auto P = [&](int i, int k) {
    double th = std::numbers::pi * i / m;
    double ph = 2 * std::numbers::pi * k / n;
    return f.At(rx * std::sin(th) * std::cos(ph), -ry * std::cos(th),
                rz * std::sin(th) * std::sin(ph));
  };
  for (int i = 0; i < m; ++i)
    for (int k = 0; k < n; ++k) {
      // Row 0 starts at the -Y pole, where a and b coincide, and the last row ends at the +Y pole,
      // where c and d do; each needs only one triangle per segment.
      vec3 a = P(i, k), b = P(i, k + 1), c = P(i + 1, k + 1), d = P(i + 1, k);
      vec3 mid = (a + b + c + d) * 0.25;
      vec3 out = mid + (mid - f.O);
      if (i == 0)
        Tri(a, c, d, mat, out);
      else if (i == m - 1)
        Tri(a, b, c, mat, out);
      else
        Quad(a, b, c, d, mat, out);
    }
}

void meshbuilder::Poly(const std::vector<vec3>& face, int mat, vec3 inside) {
  vec3 m{};
  for (auto& p : face) m = m + p;
  m = m * (1.0 / face.size());
  vec3 out = m + (m - inside);
  // A fan from the first corner: five corners give three triangles, fewer than three give none.
  for (size_t i = 1; i + 1 < face.size(); ++i) Tri(face[0], face[i], face[i + 1], mat, out);
}

}  // namespace content
