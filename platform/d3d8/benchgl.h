#pragma once
// For the benchmarks only: a bare OpenGL rendering of the same frame, drawn on the live
// device's context, the device's GL call counters, and what proves that both drew the same
// picture (the samples that passed, the frame read back).
#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"

struct BenchVertex {  // the skinned layout; rigid meshes leave weight 1 and bones 0
  float x, y, z, weight;
  uint8_t bones[4];
  float nx, ny, nz, u, v;
  uint32_t color = 0xFFFFFFFF;  // ARGB, read by screen draws only
};

struct BenchMesh {
  std::vector<BenchVertex> vertices;
};

struct BenchTexture {
  int width = 0, height = 0;
  std::vector<uint32_t> texels;  // ARGB, top row first
};

// One draw, with the states the game's frame gives it (Direct3D's values).
struct BenchDraw {
  int mesh;               // index into the meshes
  int texture;            // index into the textures
  int bones;              // world matrices used (1 for rigid)
  const float* matrices;  // bones x 16 floats, Direct3D row-vector layout
  // View times projection for this draw; null: the frame's. A new pointer is a new upload.
  const float* viewProj = nullptr;
  // Sprite quads: positions in pixels, the vertex colour, no lighting, depth test or culling,
  // clamped texture addressing, blended by source alpha.
  bool screen = false;
  bool blend = false;
  DWORD src = D3DBLEND_ONE, dst = D3DBLEND_ZERO;
  bool depthTest = true, depthWrite = true;
  bool stencil = false;
  DWORD stencilFunc = D3DCMP_ALWAYS, stencilPass = D3DSTENCILOP_KEEP;
};

// The frame's light: direction towards the light, diffuse and ambient colours (0..1).
struct BenchLight {
  float dir[3] = {0.267f, 0.802f, -0.535f};
  float diffuse[3] = {0.8f, 0.8f, 0.8f};
  float ambient[3] = {0.3f, 0.3f, 0.3f};
};

// Waits until GL has finished every command given so far.
void BenchFinishGL();

// GL draw calls and GL state calls the device made since the last call.
void BenchTakeDeviceCounters(unsigned* draws, unsigned* states);

// Counts the samples that pass the depth and stencil tests from now until BenchEndSamples
// (an occlusion query); clears and presents do not count.
void BenchBeginSamples();
uint64_t BenchEndSamples();

// A bare GL renderer: one prepared vertex buffer holding every mesh, one program per kind of
// draw (rigid, skinned, screen), only the states that change set. It draws straight into the
// device's window at (0, 0), as a program of its own would, and presents by swapping.
// Needs the live device (its context); leaves the device to set its GL state again.
class BenchBareGL {
 public:
  BenchBareGL(int width, int height, const std::vector<BenchMesh>& meshes,
              const std::vector<BenchTexture>& textures);
  ~BenchBareGL();
  // Clears colour (ARGB), depth and stencil and draws the list in its order with the light;
  // counts its calls.
  void DrawFrame(uint32_t clearColor, const float* viewProj, const BenchLight& light,
                 const std::vector<BenchDraw>& draws);
  // Swaps the window.
  void Present();
  // The frame drawn last, before its Present: ARGB, top row first.
  std::vector<uint32_t> ReadFrame();
  unsigned draws = 0, states = 0;

 private:
  struct Impl;
  Impl* impl_;
};
