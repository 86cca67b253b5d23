#pragma once
// Skeletons and key poses of the characters, and the written form of a built model.
#include <string>
#include <vector>

#include "models/mesh.h"

namespace content {

struct rot {
  double x = 0, y = 0, z = 0;
};

struct rigbone {
  int Parent = -1;
  vec3 Joint;  // model-space position of the bone's origin with every rotation zero
};

struct keypose {
  std::string Name;
  std::vector<rot> R;  // one per bone
};

// A model as built: triangles in model space (bound pose: every rotation zero), the skeleton,
// the rest rotations stored in the file, and the key poses.
struct builtmodel {
  std::string File;
  bool Skinned = false;
  meshbuilder Mesh;
  std::vector<rigbone> Bones;  // empty: one bone at the origin
  std::vector<rot> Rest;       // per bone; empty: zero
  std::vector<keypose> Poses;
  vec3 Muzzle;  // guns: the muzzle in the model's own space
};

// Row-vector 3x3 rotations as the engine composes them: RotX, then RotY, then RotZ.
struct mat3 {
  double m[3][3];
};
mat3 RotXYZ(rot r);
mat3 Mul(const mat3& a, const mat3& b);  // a first, then b
mat3 Transpose(const mat3& a);
vec3 Apply(vec3 v, const mat3& m);  // v x m
// Rotations about X then Y that turn the bone's rest direction (0, -1, 0) to d (unit).
rot DownTo(vec3 d);

}  // namespace content
