/*
 * Multiplies 3x3 rotations for row vectors, where the left factor of a product acts first, and
 * finds the angles that swing a bone's rest direction onto a given one. DownTo undoes what RotXYZ
 * and Apply do to (0, -1, 0).
 */
#include "models/rig.h"

#include <algorithm>
#include <cmath>

namespace content {

mat3 Mul(const mat3& a, const mat3& b) {
  mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

mat3 Transpose(const mat3& a) {
  mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

mat3 RotXYZ(rot r) {
  double cx = std::cos(r.x), sx = std::sin(r.x), cy = std::cos(r.y), sy = std::sin(r.y),
         cz = std::cos(r.z), sz = std::sin(r.z);
  mat3 X{{{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}}};
  mat3 Y{{{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}}};
  mat3 Z{{{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}}};
  return Mul(Mul(X, Y), Z);
}

vec3 Apply(vec3 v, const mat3& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

rot DownTo(vec3 d) {
  d = Normalized(d);
  rot r;
  // Rounding can carry -d.y just past 1, where acos gives NaN.
  r.x = std::acos(std::clamp(-d.y, -1.0, 1.0));
  double s = std::sin(r.x);
  // Straight up or down, a turn about Y changes nothing, so 0 is taken.
  r.y = s < 1e-9 ? 0 : std::atan2(-d.x, -d.z);
  return r;
}

}  // namespace content
