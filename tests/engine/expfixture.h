#pragma once
// Small .exp models for the model tests, written with the engine's writer.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/object3d.h"
#include "gtest/gtest.h"

// Helpers of the drawing tests, kept apart from other tests' helpers in the same program.
namespace drawingtest {

// A fresh empty folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    // A fresh folder, never one that another run made.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tarnwick-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder: " + pattern);
    Path = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(Path); }
  // The logical path of a file in the folder ("\" before the file name).
  std::string Logical(const std::string& name) const { return Path.string() + "\\" + name; }
  std::string Host(const std::string& name) const { return (Path / name).string(); }
  std::filesystem::path Path;
};

inline tskinvertex SkinVertex(float x, float y, float z, float weight, uint8_t b0, uint8_t b1) {
  tskinvertex v{};
  v.x = x;
  v.y = y;
  v.z = z;
  v.Weight = weight;
  v.Bones[0] = b0;
  v.Bones[1] = b1;
  v.nx = 0;
  v.ny = 1;
  v.nz = 0;
  v.u = x;
  v.v = z;
  return v;
}

inline tskeleton Pose(const std::string& name, std::vector<D3DVECTOR> rotations) {
  tskeleton p;
  p.Name = name;
  p.Rotations = std::move(rotations);
  return p;
}

constexpr float HalfPi = 1.5707963267948966f;

// Two bones: bone 0 at the origin, bone 1 its child 0.5 along Z in the file (1.0 when drawn).
// Pose 0 "rest" is all zero; pose 1 "bend" turns bone 0 by pi/2 about Y and bone 1 by pi/2
// about X. Seven vertices (two triangles and one spare), weighted between the bones.
inline texpfile TwoBoneFixture() {
  texpfile f;
  f.TextureName = "skin.png";
  for (int i = 0; i < 7; ++i)
    f.Vertices.push_back(SkinVertex(0.1f * i, 0, 0.2f * i, i / 6.0f, 0, 1));
  f.Bones.push_back(tbone{-1, 0, 0, 0, 0, 0, 0});
  f.Bones.push_back(tbone{0, 0, 0, 0.5f, 0, 0, 0});
  f.Poses.push_back(Pose("rest", {{0, 0, 0}, {0, 0, 0}}));
  f.Poses.push_back(Pose("bend", {{0, HalfPi, 0}, {HalfPi, 0, 0}}));
  return f;
}

// Raw little-endian bytes for files the writer would refuse.
struct RawExp {
  std::string Bytes;
  RawExp& Int(int32_t v) {
    WriteInt(Bytes, v);
    return *this;
  }
  RawExp& Float(float v) {
    WriteBytes(Bytes, &v, 4);
    return *this;
  }
  RawExp& Str(const std::string& s) {
    WriteString(Bytes, s);
    return *this;
  }
  RawExp& Vertex(uint8_t b0, uint8_t b1) {
    const tskinvertex v = SkinVertex(0, 0, 0, 1, b0, b1);
    WriteBytes(Bytes, &v, sizeof v);
    return *this;
  }
  RawExp& Bone(int32_t parent) {
    const tbone b{parent, 0, 0, 0, 0, 0, 0};
    WriteBytes(Bytes, &b, sizeof b);
    return *this;
  }
  RawExp& Rotations(int n) {
    for (int i = 0; i < 3 * n; ++i) Float(0);
    return *this;
  }
};

inline void ExpectMatrixNear(const D3DXMATRIX& actual, const float (&expected)[4][4],
                             float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected[r][c], tolerance) << "row " << r << " column " << c;
}

}  // namespace drawingtest
