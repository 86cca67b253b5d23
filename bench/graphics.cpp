// Graphics benchmark: one level-like frame (1,500 textured lit cell meshes of 40 triangles and
// 20 skinned models of about 1,000 triangles) at 1024 x 768, drawn (a) through TDGraphics and
// the Direct3D 8 stand-in as the game draws, and (b) as bare OpenGL from one prepared buffer,
// straight into the window; both present their frame. Every frame is finished (glFinish)
// before the clock is read. One frame of each is read back, and the ratio is printed only when
// both cover the same pixels and pass the same samples. Prints figures; never fails.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/benchtools.h"
#include "engine/dgraphics.h"
#include "platform/d3d8/benchgl.h"

namespace {

// kBones is both the bone count the tube's vertices are weighted for and the matrices stored per
// model in bones, so the two change together.
constexpr int kWidth = 1024, kHeight = 768, kCells = 1500, kSkinned = 20, kBones = 20;
// A cell's kind also serves as its texture index, so kCellKinds must not exceed kTextures.
constexpr int kTexSize = 256, kTextures = 4, kCellKinds = 4;

// The fixed seed gives every run the same texels and cell kinds, so figures from different runs
// describe the same scene.
uint32_t g_seed = 12345;
// A linear congruential generator; unsigned overflow wraps modulo 2^32. Its low bits repeat
// quickly, which is why callers shift them away before use.
uint32_t Next() { return g_seed = g_seed * 1664525u + 1013904223u; }

// A floor tile: a 4 x 4 grid on top (32 triangles) and four sides (8): 40 triangles.
BenchMesh CellMesh(float height) {
  BenchMesh m;
  // Weight 1 on bone 0 lets a rigid vertex share the skinned vertex type: it follows a single
  // matrix.
  auto v = [](float x, float y, float z, float nx, float ny, float nz, float u, float w) {
    return BenchVertex{x, y, z, 1.0f, {0, 0, 0, 0}, nx, ny, nz, u, w};
  };
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // The tile spans -0.5 to 0.5, so cells placed one unit apart meet edge to edge. For i = 3,
      // x0 is 0.25 and x1 is 0.5; adding 0.5 turns positions into texture coordinates from 0 to 1.
      float x0 = -0.5f + i * 0.25f, x1 = x0 + 0.25f, z0 = -0.5f + j * 0.25f, z1 = z0 + 0.25f;
      BenchVertex a = v(x0, height, z1, 0, 1, 0, x0 + 0.5f, z1 + 0.5f),
                  b = v(x1, height, z1, 0, 1, 0, x1 + 0.5f, z1 + 0.5f),
                  c = v(x1, height, z0, 0, 1, 0, x1 + 0.5f, z0 + 0.5f),
                  d = v(x0, height, z0, 0, 1, 0, x0 + 0.5f, z0 + 0.5f);
      // Vertices are repeated rather than indexed: six per quad, so 16 top quads and 4 sides give
      // 120 vertices, which the draws count as 40 triangles.
      for (const BenchVertex& p : {a, b, c, a, c, d}) m.vertices.push_back(p);
    }
  const float n[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (auto& s : n) {
    // These general formulas put both ends of an x-facing side on the same corner: for normal (1,
    // 0) both come out as (0.5, 0.5). The four lines after them set the final ends.
    float ax = s[0] == 0 ? -0.5f : s[0] * 0.5f, az = s[1] == 0 ? 0.5f : s[1] * 0.5f;
    float bx = s[0] == 0 ? 0.5f : s[0] * 0.5f, bz = s[1] == 0 ? 0.5f : s[1] * 0.5f;
    // Together these cases walk round the tile from (-0.5, -0.5) to (0.5, -0.5), (0.5, 0.5),
    // (-0.5, 0.5) and back, each side starting where the last ended. That keeps the winding in
    // step with the outward normal, as on the top.
    if (s[1] == -1) ax = -0.5f, bx = 0.5f, az = bz = -0.5f;
    if (s[0] == 1) az = -0.5f, bz = 0.5f;
    if (s[1] == 1) ax = 0.5f, bx = -0.5f;
    if (s[0] == -1) az = 0.5f, bz = -0.5f;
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
    // The tube is 2 units high, and its height is mapped onto bones 0 to 19. Ring 12 has h = 1 and
    // bonePos = 9.5, so it hangs half on bone 9 and half on bone 10.
    float a = 6.2831853f * s / segs, h = 2.0f * r / (rings - 1);
    float bonePos = h / 2.0f * (kBones - 1);
    int b0 = static_cast<int>(bonePos);
    // The top ring gives bonePos = 19; without the clamp its second bone would be 20, past the
    // palette. Clamped to 18, its weight becomes 0 and bone 19 takes it whole.
    if (b0 > kBones - 2) b0 = kBones - 2;
    // Only the lower bone's weight is stored; the upper bone gets the remainder, 1 - w.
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
      // Segment 20 lies where segment 0 does but has u = 1 instead of 0, so the texture does not
      // run backwards across the last strip.
      BenchVertex a = ring(r + 1, s), b = ring(r + 1, s + 1), c = ring(r, s + 1), d = ring(r, s);
      for (const BenchVertex& p : {a, b, c, a, c, d}) m.vertices.push_back(p);
    }
  return m;
}

// Returns a buffer the caller must release. Rigid meshes are packed without weight and bone
// indices, so their draws use the plain vertex format.
IDirect3DVertexBuffer8* Upload(IDirect3DDevice8* dev, const BenchMesh& m, bool skinned) {
  // Skinned: position 12, weight 4, indices 4, normal 12 and texture 8 bytes make 40. Rigid
  // vertices drop the middle 8. The strides in drawA's bind must agree with these.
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
      // Copied whole, so BenchVertex must keep exactly the field order and 40-byte size that the
      // skinned format describes.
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

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a driver already set in the environment, so the benchmark can also
  // be run on a real display.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  int frames = argc > 1 ? std::atoi(argv[1]) : 40;
  // atoi gives 0 for text that is not a number, so such an argument also falls back to 40.
  if (frames < 1) frames = 40;
  const int rounds = 5;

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
    // Each colour channel gets 6 random bits, and bit 0x40 tints one of them: blue for texture 0,
    // green for 1, red for 2 and blue again for 3, since 24 % 24 is 0. The texels are kept because
    // the bare renderer is given the same ones.
    for (auto& px : texels[t]) px = 0xFF000000u | (Next() >> 8 & 0x3F3F3F) | (0x40 << (8 * t % 24));
    dev->CreateTexture(kTexSize, kTexSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t]);
    D3DLOCKED_RECT lr;
    textures[t]->LockRect(0, &lr, nullptr, 0);
    // Copied row by row because the locked pitch may be larger than the 1,024 bytes of a row.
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
  // The tube is pushed after the cell meshes, so its index in both meshes and buffers equals
  // kCellKinds.
  const int skinnedMesh = kCellKinds;

  // The scene: cells on a 39-wide grid in row order (their model and texture change from cell
  // to cell, as in a level), then the skinned models with their bone palettes.
  std::vector<D3DXMATRIX> cellWorld(kCells);
  std::vector<int> cellKind(kCells);
  for (int i = 0; i < kCells; ++i) {
    // Cell 40 lands at x = 1, z = 1. The 1,500 cells fill 38 rows and 18 places of a 39th.
    D3DXMatrixTranslation(&cellWorld[i], static_cast<float>(i % 39), 0, static_cast<float>(i / 39));
    cellKind[i] = static_cast<int>(Next() >> 16) % kCellKinds;
  }
  std::vector<D3DXMATRIX> bones(kSkinned * kBones);
  // Each bone leans the tube a little more about its foot, swaying with the frame number.
  auto pose = [&](int frame) {
    for (int m = 0; m < kSkinned; ++m) {
      D3DXMATRIX place;
      // The models stand at x from 8 to 30.8, in four staggered depths.
      D3DXMatrixTranslation(&place, 8.0f + m * 1.2f, 0, 10.0f + (m % 4));
      for (int b = 0; b < kBones; ++b) {
        D3DXMATRIX r;
        // Bone 0 never turns; bone 19 reaches at most 0.19 radians. Adding m puts the models out
        // of phase with one another.
        D3DXMatrixRotationZ(&r, 0.01f * b * std::sin(0.1f * frame + m));
        // Rotation first, then placement: in the other order the bones would swing about the
        // world's origin instead of the model's foot.
        D3DXMatrixMultiply(&bones[m * kBones + b], &r, &place);
      }
    }
  };
  const D3DXVECTOR3 eye(19, 16, -8), at(19, 0, 16), up(0, 1, 0);

  // counted: the samples that passed, from after the clear to before the present.
  auto drawA = [&](int frame, uint64_t* counted = nullptr) {
    // Both renderers pose inside their timed part, so this cost falls on each equally.
    pose(frame);
    g.Clear(100, 100, 100);
    if (counted) BenchBeginSamples();
    g.BeginScene(1.0f, 1.0f);
    g.SetCamera(eye.x, eye.y, eye.z, at.x, at.y, at.z, 1.0f, 60.0f);
    g.SetDirectionalLight(0, -0.3f, -0.9f, 0.6f, 220, 220, 200);
    g.SetAmbient(70, 70, 80);
    // The model drawer's way: world matrix per bone, then only what changed.
    IDirect3DVertexBuffer8* cachedVb = nullptr;
    int cachedTex = -1;
    // Starting from true makes the first cell, which is rigid, switch blending off explicitly. The
    // previous frame ended with skinned models and left it on.
    bool cachedSkinned = true;
    auto bind = [&](int mesh, int tex, bool skinned) {
      if (skinned != cachedSkinned) {
        dev->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, skinned);
        // D3DVBF_1WEIGHTS means one stored weight and two matrices, which matches the tube's
        // vertices.
        dev->SetRenderState(D3DRS_VERTEXBLEND, skinned ? D3DVBF_1WEIGHTS : D3DVBF_DISABLE);
        cachedSkinned = skinned;
      }
      if (buffers[mesh] != cachedVb) {
        dev->SetStreamSource(0, buffers[mesh], skinned ? 40 : 32);
        // In Direct3D 8 a vertex format code is passed through SetVertexShader to select
        // fixed-function processing.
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
      // The whole palette is replaced for each model, including matrix 0, which the cells used for
      // their own placement.
      for (int b = 0; b < kBones; ++b)
        dev->SetTransform(D3DTS_WORLDMATRIX(b), &bones[m * kBones + b]);
      bind(skinnedMesh, m % kTextures, true);
      dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0,
                         static_cast<UINT>(meshes[skinnedMesh].vertices.size() / 3));
    }
    if (counted) *counted = BenchEndSamples();
    g.EndSceneAndPresent();
    BenchFinishGL();
  };

  std::vector<BenchTexture> bareTextures;
  for (const auto& t : texels) bareTextures.push_back({kTexSize, kTexSize, t});
  BenchBareGL bare(kWidth, kHeight, meshes, bareTextures);
  BenchLight light;  // the device's: towards the light, diffuse and ambient of the material 1.0
  // drawA passes the direction the light travels, (-0.3, -0.9, 0.6); this is its opposite, divided
  // by its length, the square root of 1.26.
  const float toLight[3] = {0.3f, 0.9f, -0.6f}, len = std::sqrt(0.3f * 0.3f + 0.81f + 0.36f);
  for (int i = 0; i < 3; ++i) light.dir[i] = toLight[i] / len;
  const float diffuse[3] = {220, 220, 200}, ambient[3] = {70, 70, 80};
  for (int i = 0; i < 3; ++i)
    light.diffuse[i] = diffuse[i] / 255, light.ambient[i] = ambient[i] / 255;
  std::vector<BenchDraw> list;
  auto drawB = [&](int frame, uint64_t* counted = nullptr, std::vector<uint32_t>* read = nullptr) {
    pose(frame);
    D3DXMATRIX view, proj, vp;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // This has to reproduce the projection behind drawA's SetCamera call, with the same 1 and 60
    // at its end; otherwise the coverage and sample checks would not match.
    D3DXMatrixPerspectiveFovLH(&proj, 0.785398f, 1.0f, 1.0f, 60.0f);
    D3DXMatrixMultiply(&vp, &view, &proj);
    // The entries point into cellWorld and bones, which are never resized after setup, so the
    // pointers hold while pose rewrites the matrices.
    list.clear();
    for (int i = 0; i < kCells; ++i)
      list.push_back({cellKind[i], cellKind[i], 1, &cellWorld[i].m[0][0]});
    for (int m = 0; m < kSkinned; ++m)
      list.push_back({skinnedMesh, m % kTextures, kBones, &bones[m * kBones].m[0][0]});
    if (counted) BenchBeginSamples();
    // 0xFF646464 is the opaque form of drawA's clear colour, 0x64 being 100.
    bare.DrawFrame(0xFF646464, &vp.m[0][0], light, list);
    if (counted) *counted = BenchEndSamples();
    if (read) *read = bare.ReadFrame();
    bare.Present();
    BenchFinishGL();
  };

  // Five untimed frames of each take the first-use costs before anything is measured.
  for (int i = 0; i < 5; ++i) drawA(i), drawB(i);
  // One frame of each read back: the baseline must have drawn the same picture.
  uint64_t samplesA = 0, samplesB = 0;
  // Both read-back frames use frame number 0, so the models stand in the same pose.
  drawA(0, &samplesA);
  const std::vector<uint32_t> frameA = bench::ReadFront(dev, kWidth, kHeight);
  std::vector<uint32_t> frameB;
  drawB(0, &samplesB, &frameB);
  bench::KeepFrame("graphics-game", frameA, kWidth);
  bench::KeepFrame("graphics-bare", frameB, kWidth);
  unsigned d, s;
  // Counts from the warm-up and read-back frames are dropped here, because the printed figures are
  // divided by the timed frames alone.
  BenchTakeDeviceCounters(&d, &s);
  bare.draws = bare.states = 0;

  // Rounds in turn, so that the load of the machine falls on both alike.
  std::vector<double> ta, tb, ratio;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = bench::Clock::now();
    for (int i = 0; i < frames; ++i) drawA(i);
    auto t1 = bench::Clock::now();
    for (int i = 0; i < frames; ++i) drawB(i);
    auto t2 = bench::Clock::now();
    ta.push_back(bench::Ms(t1 - t0) / frames);
    tb.push_back(bench::Ms(t2 - t1) / frames);
    // The ratio is taken within each round, so a slow spell that covers both halves largely
    // cancels out. The median of these can differ from the ratio of the two medians.
    ratio.push_back(ta.back() / tb.back());
  }
  BenchTakeDeviceCounters(&d, &s);
  // With the defaults this is 5 x 40 = 200 frames; the per-frame counts divided by it are rounded
  // down.
  const unsigned n = unsigned(rounds * frames);
  int triangles = 0;
  for (int i = 0; i < kCells; ++i)
    triangles += static_cast<int>(meshes[cellKind[i]].vertices.size() / 3);
  // The total is 1,500 x 40 + 20 x 960 = 79,200 triangles.
  triangles += kSkinned * static_cast<int>(meshes[skinnedMesh].vertices.size() / 3);

  std::printf(
      "graphics benchmark: %d x %d offscreen, %d cells + %d skinned models, %d triangles, present "
      "in both; medians of %d rounds of %d frames\n",
      kWidth, kHeight, kCells, kSkinned, triangles, rounds, frames);
  // The clear colour tells background from drawn pixels, so it must stay equal to the one both
  // renderers clear with.
  const bool same = bench::SameWork(bench::Covered(frameA, 0xFF646464),
                                    bench::Covered(frameB, 0xFF646464), samplesA, samplesB);
  std::printf(
      "(a) TDGraphics + Direct3D 8 stand-in: %7.2f ms/frame, %6.1f frames/s, %u GL draws, %u GL "
      "state calls per frame\n",
      bench::Median(ta), 1000 / bench::Median(ta), d / n, s / n);
  std::printf(
      "(b) bare OpenGL, one buffer:          %7.2f ms/frame, %6.1f frames/s, %u GL draws, %u GL "
      "state calls per frame\n",
      bench::Median(tb), 1000 / bench::Median(tb), bare.draws / n, bare.states / n);
  if (same)
    std::printf("ratio (a)/(b): %.3f (%.3f-%.3f; goal <= 1.3; goal (a) >= 60 frames/s)\n",
                bench::Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));

  // Buffers and textures were created by the device, so they are released before g lets it go.
  for (auto* b : buffers) b->Release();
  for (auto* t : textures) t->Release();
  g.Release();
  return 0;
}
