#pragma once
// The model builder: faceted meshes made of simple primitives, each triangle bound to one
// bone and one material, with flat normals and clockwise front faces as the device expects.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct vec3 {
  double x = 0, y = 0, z = 0;
};
inline vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3 operator*(vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3 Cross(vec3 a, vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(vec3 a) { return std::sqrt(Dot(a, a)); }
inline vec3 Normalized(vec3 a) {
  double l = Length(a);
  return l > 0 ? a * (1.0 / l) : vec3{0, 1, 0};
}

// A placement: origin and three axes (not necessarily unit: they scale the primitive).
struct frame {
  vec3 O{0, 0, 0};
  vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  vec3 At(vec3 p) const { return O + X * p.x + Y * p.y + Z * p.z; }
  vec3 At(double x, double y, double z) const { return At(vec3{x, y, z}); }
};
frame Place(vec3 origin);
frame Place(double x, double y, double z);
// A frame whose Y axis runs from a to b (length |b - a|) and whose X axis is as close to
// `side` as the direction allows; X and Z are unit.
frame Along(vec3 a, vec3 b, vec3 side = {1, 0, 0});
frame Turned(frame f, double angleY);  // rotated about its own Y axis
frame Scaled(frame f, double sx, double sy, double sz);

struct uv {
  double u = 0, v = 0;
};

struct meshtri {
  vec3 P[3];
  uv T[3];           // region coordinates 0..1 (when Auto is false)
  bool Auto = true;  // texture by projection into the material's swatch
  int Material = 0;
  int Bone = 0;
};

class meshbuilder {
 public:
  int Bone = 0;  // bone of the triangles added from now on

  // One triangle with its front face on the side of `outside` (a point off the front).
  void Tri(vec3 a, vec3 b, vec3 c, int mat, vec3 outside);
  void TriUV(vec3 a, vec3 b, vec3 c, uv ta, uv tb, uv tc, int mat, vec3 outside);
  // A quad a-b-c-d (in order round its edge), front toward `outside`.
  void Quad(vec3 a, vec3 b, vec3 c, vec3 d, int mat, vec3 outside);
  void QuadUV(vec3 a, vec3 b, vec3 c, vec3 d, uv ta, uv tb, uv tc, uv td, int mat, vec3 outside);
  // The same quad with both faces (thin cut-outs: leaves, banners, flames).
  void Card(vec3 a, vec3 b, vec3 c, vec3 d, uv ta, uv tb, uv tc, uv td, int mat);

  // Box of half extents (hx, hy, hz) around the frame's origin. faceMat: +X, -X, +Y, -Y, +Z,
  // -Z; a negative entry leaves that face out. regionUV: map each face's extent to 0..1.
  void Box(const frame& f, double hx, double hy, double hz, int mat);
  void BoxFaces(const frame& f, double hx, double hy, double hz, const int faceMat[6],
                bool regionUV);
  // A lathe along the frame's Y: rings (y, r) from bottom to top, n sides, closed at both ends
  // where the radius is not 0 (a ring of radius 0 makes a point: a cone's tip).
  void Lathe(const frame& f, const std::vector<std::pair<double, double>>& rings, int n, int mat,
             double phase = 0, const std::vector<int>* ringMats = nullptr);
  // Ellipsoid of radii (rx, ry, rz), n segments round, m rings.
  void Sphere(const frame& f, double rx, double ry, double rz, int n, int m, int mat);
  // A convex hull given as faces of a polyhedron (each face a convex polygon, any winding).
  void Poly(const std::vector<vec3>& face, int mat, vec3 inside);

  std::vector<meshtri> Tris;
};

}  // namespace content
