// Graphics benchmark: one level-like frame (1,500 textured lit cell meshes of 40 triangles and
// 20 skinned models of about 1,000 triangles) at 1024 x 768, drawn (a) through TDGraphics and
// the Direct3D 8 stand-in as the game draws, and (b) as bare OpenGL from one prepared buffer.
// Every frame is finished (glFinish) before the clock is read. Prints figures; never fails.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/dgraphics.h"
#include "platform/d3d8/benchgl.h"

namespace {

// Draws the same scene by two routes and compares the time per frame. main makes the meshes,
// texels and matrices once; drawA sends them through TDGraphics and its device, drawB hands them
// to BenchBareGL as a list. Both call pose first, so the cost of moving the bones falls on each
// side alike. Mesh and texture numbers index the same vectors on both routes, so their order must
// not change after set-up. Warm-up frames come first, then timed rounds that alternate between the
// routes.
constexpr int kWidth = 1024, kHeight = 768, kCells = 1500, kSkinned = 20, kBones = 20;
constexpr int kTexSize = 256, kTextures = 4, kCellKinds = 4;

uint32_t g_seed = 12345;
// A generator with a fixed start, so every run gets the same textures and the same mix of cells.
uint32_t Next() { return g_seed = g_seed * 1664525u + 1013904223u; }

// A floor tile: a 4 x 4 grid on top (32 triangles) and four sides (8): 40 triangles.
BenchMesh CellMesh(float height) {
  BenchMesh m;
  auto v = [](float x, float y, float z, float nx, float ny, float nz, float u, float w) {
    return BenchVertex{x, y, z, 1.0f, {0, 0, 0, 0}, nx, ny, nz, u, w};
  };
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float x0 = -0.5f + i * 0.25f, x1 = x0 + 0.25f, z0 = -0.5f + j * 0.25f, z1 = z0 + 0.25f;
      // Texture coordinates are the position plus 0.5, so one texture spans the whole tile. The
      // corners run clockwise seen from above.
      BenchVertex a = v(x0, height, z1, 0, 1, 0, x0 + 0.5f, z1 + 0.5f),
                  b = v(x1, height, z1, 0, 1, 0, x1 + 0.5f, z1 + 0.5f),
                  c = v(x1, height, z0, 0, 1, 0, x1 + 0.5f, z0 + 0.5f),
                  d = v(x0, height, z0, 0, 1, 0, x0 + 0.5f, z0 + 0.5f);
      for (const BenchVertex& p : {a, b, c, a, c, d}) m.vertices.push_back(p);
    }
  // Outward normals of the four sides, as x and z.
  const float n[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (auto& s : n) {
    float ax = s[0] == 0 ? -0.5f : s[0] * 0.5f, az = s[1] == 0 ? 0.5f : s[1] * 0.5f;
    float bx = s[0] == 0 ? 0.5f : s[0] * 0.5f, bz = s[1] == 0 ? 0.5f : s[1] * 0.5f;
    // These four cases set the final corners, so that a to b runs left to right seen from outside
    // and each side winds like the top. For the normal (0, 1), ax becomes 0.5 and bx -0.5.
    if (s[1] == -1) ax = -0.5f, bx = 0.5f, az = bz = -0.5f;
    if (s[0] == 1) az = -0.5f, bz = 0.5f;
    if (s[1] == 1) ax = 0.5f, bx = -0.5f;
    if (s[0] == -1) az = 0.5f, bz = -0.5f;
    // Sides hang from the tile's height down to y = -1, whatever the height.
    BenchVertex a = v(ax, height, az, s[0], 0, s[1], 0, 0),
                b = v(bx, height, bz, s[0], 0, s[1], 1, 0), c = v(bx, -1, bz, s[0], 0, s[1], 1, 1),
                d = v(ax, -1, az, s[0], 0, s[1], 0, 1);
    for (const BenchVertex& p : {a, b, c, a, c, d}) m.vertices.push_back(p);
  }
  return m;
}

// A bent tube of 20 bones: 25 rings of 20 segments, 960 triangles, each vertex between the
// bones below and above it.
BenchMesh SkinnedMesh() {
  BenchMesh m;
  const int rings = 25, segs = 20;
  auto ring = [&](int r, int s) {
    float a = 6.2831853f * s / segs, h = 2.0f * r / (rings - 1);
    // Maps height 0 to 2 onto bones 0 to 19. Ring 12 has h = 1 and bonePos 9.5, so it hangs half
    // on bone 9 and half on bone 10.
    float bonePos = h / 2.0f * (kBones - 1);
    int b0 = static_cast<int>(bonePos);
    // The top ring gives bonePos 19, whose upper neighbour would be bone 20, outside the palette.
    // Clamped to 18 its weight becomes 0, so it follows bone 19 alone.
    if (b0 > kBones - 2) b0 = kBones - 2;
    // This is the share of the lower bone b0; the upper bone gets the rest.
    float w = 1.0f - (bonePos - b0);
    BenchVertex v{0.3f * std::cos(a),
                  h,
                  0.3f * std::sin(a),
                  w,
                  {static_cast<uint8_t>(b0), static_cast<uint8_t>(b0 + 1), 0, 0},
                  std::cos(a),
                  0,
                  std::sin(a),
                  static_cast<float>(s) / segs,
                  h / 2};
    return v;
  };
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      // s + 1 reaches 20 on the last segment, which closes the circle with u = 1 instead of
      // jumping back to 0.
      BenchVertex a = ring(r + 1, s), b = ring(r + 1, s + 1), c = ring(r, s + 1), d = ring(r, s);
      for (const BenchVertex& p : {a, b, c, a, c, d}) m.vertices.push_back(p);
    }
  return m;
}

// Copies a mesh into a new vertex buffer that the caller must release. The stride and format
// chosen here must match those bind sets when drawing.
IDirect3DVertexBuffer8* Upload(IDirect3DDevice8* dev, const BenchMesh& m, bool skinned) {
  // A skinned vertex is position 12, weight 4, bone indices 4, normal 12 and texture coordinates 8
  // bytes, 40 in all; a plain one lacks weight and indices.
  UINT stride = skinned ? 40 : 32;
  DWORD fvf = skinned ? (D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1)
                      : (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  IDirect3DVertexBuffer8* vb = nullptr;
  dev->CreateVertexBuffer(static_cast<UINT>(m.vertices.size()) * stride,
                          D3DUSAGE_SOFTWAREPROCESSING, fvf, D3DPOOL_DEFAULT, &vb);
  BYTE* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  for (const BenchVertex& v : m.vertices) {
    if (skinned) {
      // Copies the struct as it lies in memory, so BenchVertex must keep the field order and size
      // that the format describes.
      std::memcpy(p, &v, 40);
    } else {
      float r[8] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
      std::memcpy(p, r, 32);
    }
    p += stride;
  }
  vb->Unlock();
  return vb;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The final 0 leaves a driver already set in the environment alone. It must be set before the
  // device is created.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  int frames = argc > 1 ? std::atoi(argv[1]) : 40;
  // Also catches an argument that is not a number, for which atoi gives 0.
  if (frames < 1) frames = 40;

  TDGraphics g;
  g.Init(nullptr);
  if (!g.CreateDevice(0, kWidth, kHeight, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8)) {
    std::printf("graphics: no device\n");
    return 0;
  }
  IDirect3DDevice8* dev = g.Device;

  std::vector<std::vector<uint32_t>> texels(kTextures);
  std::vector<IDirect3DTexture8*> textures(kTextures);
  for (int t = 0; t < kTextures; ++t) {
    texels[t].resize(kTexSize * kTexSize);
    // Noise fills the low six bits of each colour, and one added bit tints the texture: blue for t
    // = 0, green for 1, red for 2 and blue again for 3, since 24 % 24 is 0.
    for (auto& px : texels[t]) px = 0xFF000000u | (Next() >> 8 & 0x3F3F3F) | (0x40 << (8 * t % 24));
    dev->CreateTexture(kTexSize, kTexSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t]);
    D3DLOCKED_RECT lr;
    textures[t]->LockRect(0, &lr, nullptr, 0);
    // Copied row by row because the locked rows may be further apart than 1024 bytes.
    for (int y = 0; y < kTexSize; ++y)
      std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, &texels[t][y * kTexSize],
                  kTexSize * 4);
    textures[t]->UnlockRect(0);
  }
  std::vector<BenchMesh> meshes;
  std::vector<IDirect3DVertexBuffer8*> buffers;
  for (int k = 0; k < kCellKinds; ++k) {
    meshes.push_back(CellMesh(0.1f * k));
    buffers.push_back(Upload(dev, meshes.back(), false));
  }
  meshes.push_back(SkinnedMesh());
  buffers.push_back(Upload(dev, meshes.back(), true));
  // The skinned mesh is added after the four cell kinds, so its index equals their count.
  const int skinnedMesh = kCellKinds;

  // The scene: cells on a 39-wide grid in row order (their model and texture change from cell
  // to cell, as in a level), then the skinned models with their bone palettes.
  std::vector<D3DXMATRIX> cellWorld(kCells);
  std::vector<int> cellKind(kCells);
  for (int i = 0; i < kCells; ++i) {
    D3DXMatrixTranslation(&cellWorld[i], static_cast<float>(i % 39), 0, static_cast<float>(i / 39));
    // Uses the high bits because the low bits of such a generator repeat after a few steps; the
    // shift also keeps the value from turning negative.
    cellKind[i] = static_cast<int>(Next() >> 16) % kCellKinds;
  }
  std::vector<D3DXMATRIX> bones(kSkinned * kBones);
  // Each bone leans the tube a little more about its foot, swaying with the frame number.
  auto pose = [&](int frame) {
    for (int m = 0; m < kSkinned; ++m) {
      D3DXMATRIX place;
      D3DXMatrixTranslation(&place, 8.0f + m * 1.2f, 0, 10.0f + (m % 4));
      for (int b = 0; b < kBones; ++b) {
        D3DXMATRIX r;
        // Bone 0 never leans, and bone 19 leans at most 0.19 radians, about 11 degrees.
        D3DXMatrixRotationZ(&r, 0.01f * b * std::sin(0.1f * frame + m));
        // Turn first, then move: the other order would swing the tube about the world's origin.
        D3DXMatrixMultiply(&bones[m * kBones + b], &r, &place);
      }
    }
  };
  const D3DXVECTOR3 eye(19, 16, -8), at(19, 0, 16), up(0, 1, 0);

  auto drawA = [&](int frame) {
    pose(frame);
    g.Clear(100, 100, 100);
    g.BeginScene(1.0f, 1.0f);
    g.SetCamera(eye.x, eye.y, eye.z, at.x, at.y, at.z, 1.0f, 60.0f);
    g.SetDirectionalLight(0, -0.3f, -0.9f, 0.6f, 220, 220, 200);
    g.SetAmbient(70, 70, 80);
    // The model drawer's way: world matrix per bone, then only what changed.
    IDirect3DVertexBuffer8* cachedVb = nullptr;
    // No texture has number -1, so the first bind of a frame sets one.
    int cachedTex = -1;
    // Starts as true so that the first cell switches blending off; the frame before ended with
    // skinned models.
    bool cachedSkinned = true;
    // Sets only what differs from the last draw. The vertex format changes only along with the
    // buffer, since each buffer holds one format.
    auto bind = [&](int mesh, int tex, bool skinned) {
      if (skinned != cachedSkinned) {
        dev->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, skinned);
        // One stored weight means two bones, the second taking what is left of 1.
        dev->SetRenderState(D3DRS_VERTEXBLEND, skinned ? D3DVBF_1WEIGHTS : D3DVBF_DISABLE);
        cachedSkinned = skinned;
      }
      if (buffers[mesh] != cachedVb) {
        dev->SetStreamSource(0, buffers[mesh], skinned ? 40 : 32);
        dev->SetVertexShader(
            skinned ? (D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1)
                    : (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
        cachedVb = buffers[mesh];
      }
      if (tex != cachedTex) {
        dev->SetTexture(0, textures[tex]);
        cachedTex = tex;
      }
    };
    for (int i = 0; i < kCells; ++i) {
      dev->SetTransform(D3DTS_WORLDMATRIX(0), &cellWorld[i]);
      bind(cellKind[i], cellKind[i], false);
      dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0,
                         static_cast<UINT>(meshes[cellKind[i]].vertices.size() / 3));
    }
    for (int m = 0; m < kSkinned; ++m) {
      // All 20 matrices are replaced for each model, as the models share the device's palette.
      for (int b = 0; b < kBones; ++b)
        dev->SetTransform(D3DTS_WORLDMATRIX(b), &bones[m * kBones + b]);
      bind(skinnedMesh, m % kTextures, true);
      dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0,
                         static_cast<UINT>(meshes[skinnedMesh].vertices.size() / 3));
    }
    g.EndSceneAndPresent();
    BenchFinishGL();
  };

  BenchBareGL bare(kWidth, kHeight, meshes, texels, kTexSize);
  std::vector<BenchDraw> list;
  auto drawB = [&](int frame) {
    pose(frame);
    D3DXMATRIX view, proj, vp;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // 45 degrees, square aspect, near plane 1 and far plane 60.
    D3DXMatrixPerspectiveFovLH(&proj, 0.785398f, 1.0f, 1.0f, 60.0f);
    D3DXMatrixMultiply(&vp, &view, &proj);
    // Clearing keeps the vector's memory, so later frames need no new allocation.
    list.clear();
    for (int i = 0; i < kCells; ++i)
      list.push_back({cellKind[i], cellKind[i], 1, &cellWorld[i].m[0][0]});
    // One entry draws a whole model: it carries the bone count and a pointer to the first of its
    // 20 consecutive matrices in bones.
    for (int m = 0; m < kSkinned; ++m)
      list.push_back({skinnedMesh, m % kTextures, kBones, &bones[m * kBones].m[0][0]});
    bare.DrawFrame(&vp.m[0][0], list);
    BenchFinishGL();
  };

  // Five untimed frames on each route keep first-use costs out of the figures.
  for (int i = 0; i < 5; ++i) drawA(i), drawB(i);
  unsigned d, s;
  // What is read here is never printed; it and the zeroing of bare's counters leave out the
  // warm-up.
  BenchTakeDeviceCounters(&d, &s);
  bare.draws = bare.states = 0;

  double ta = 0, tb = 0;
  int na = 0, nb = 0;
  const int rounds = 3;
  // Taking turns spreads a slow spell of the machine over both routes. With the default 40 frames
  // each route gets 120 timed ones.
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) drawA(i);
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) drawB(i);
    auto t2 = std::chrono::steady_clock::now();
    ta += Seconds(t1 - t0), tb += Seconds(t2 - t1);
    na += frames, nb += frames;
  }
  BenchTakeDeviceCounters(&d, &s);
  int triangles = 0;
  // 1500 cells of 40 triangles and 20 models of 960 make 79,200.
  for (int i = 0; i < kCells; ++i)
    triangles += static_cast<int>(meshes[cellKind[i]].vertices.size() / 3);
  triangles += kSkinned * static_cast<int>(meshes[skinnedMesh].vertices.size() / 3);

  std::printf("graphics benchmark: %d x %d offscreen, %d cells + %d skinned models, %d triangles\n",
              kWidth, kHeight, kCells, kSkinned, triangles);
  // Draws and state calls are divided as whole numbers, so a fraction per frame is dropped.
  std::printf(
      "(a) TDGraphics + Direct3D 8 stand-in: %7.2f ms/frame, %6.1f frames/s, %u GL draws, %u GL "
      "state calls per frame\n",
      1000 * ta / na, na / ta, d / na, s / na);
  std::printf(
      "(b) bare OpenGL, one buffer:          %7.2f ms/frame, %6.1f frames/s, %u GL draws, %u GL "
      "state calls per frame\n",
      1000 * tb / nb, nb / tb, bare.draws / nb, bare.states / nb);
  std::printf("ratio (a)/(b): %.3f (goal <= 1.3; goal (a) >= 60 frames/s)\n",
              (ta / na) / (tb / nb));

  // Buffers and textures are released before the graphics object they were made through.
  for (auto* b : buffers) b->Release();
  for (auto* t : textures) t->Release();
  g.Release();
  return 0;
}
