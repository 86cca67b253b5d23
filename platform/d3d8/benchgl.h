#pragma once
// For the graphics benchmark only: a bare OpenGL rendering of the same scene, drawn on the
// live device's context, and the device's GL call counters.
#include <cstdint>
#include <vector>

struct BenchVertex {  // the skinned layout; rigid meshes leave weight 1 and bones 0
  float x, y, z, weight;
  uint8_t bones[4];
  float nx, ny, nz, u, v;
};

struct BenchMesh {
  std::vector<BenchVertex> vertices;
};

struct BenchDraw {
  int mesh;               // index into the meshes
  int texture;            // index into the textures
  int bones;              // world matrices used (1 for rigid)
  const float* matrices;  // bones x 16 floats, Direct3D row-vector layout
};

// Waits until GL has finished every command given so far.
void BenchFinishGL();

// GL draw calls and GL state calls the device made since the last call.
void BenchTakeDeviceCounters(unsigned* draws, unsigned* states);

// A bare GL renderer: one prepared vertex buffer holding every mesh, one program, its own
// framebuffer of the given size. Needs the live device (its context).
class BenchBareGL {
 public:
  BenchBareGL(int width, int height, const std::vector<BenchMesh>& meshes,
              const std::vector<std::vector<uint32_t>>& texturesARGB, int textureSize);
  ~BenchBareGL();
  // Clears and draws the list with one directional light and ambient; counts its calls.
  void DrawFrame(const float* viewProj, const std::vector<BenchDraw>& draws);
  unsigned draws = 0, states = 0;

 private:
  struct Impl;
  Impl* impl_;
};
