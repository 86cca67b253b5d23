// The Direct3D 8 stand-in, checked by the pixels it draws (offscreen GL).
#include "platform/d3d8/d3d8.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/picture.h"
#include "platform/d3d8/window.h"
#include "tempfolder.h"
#include "testpictures.h"

namespace {

// The two sizes differ, so a mix-up of rows and columns shows up as wrong pixels. Both divide by
// four, which puts the probes at W / 4, W / 2 and 3 * W / 4 on whole pixels: 16, 32 and 48.
constexpr UINT W = 64, H = 48;

// Plain memory layout of a lit vertex. Draw() copies the structs byte for byte, so the members
// must stay in the order the flexible vertex format prescribes: position, normal, texture
// coordinates.
struct Vtx {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
  float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kRigid = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// A vertex that brings its own colour and has no normal, so the tests draw it with lighting off.
// Its 24 bytes are position (12), packed colour (4) and texture coordinates (8).
struct CVtx {  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z;
  D3DCOLOR c;
  float u, v;
};
constexpr DWORD kColored = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A vertex blended between two bones. XYZB2 with LASTBETA_UBYTE4 means one float weight followed
// by four index bytes; the second bone's weight is not stored but is 1 - weight.
struct SVtx {  // D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1
  float x, y, z, weight;
  uint8_t bones[4];
  float nx, ny, nz, u, v;
};
constexpr DWORD kSkinned = D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;
// Draw() passes sizeof(V) as the stream stride, so padding or a member of another size would shift
// each vertex after the first. The sums are 12 + 4 + 4 + 12 + 8 = 40 and 12 + 12 + 8 = 32.
static_assert(sizeof(SVtx) == 40 && sizeof(Vtx) == 32);

// Channels widened from bytes to int, each 0 to 255, so they print as numbers in failure messages.
struct Pixel {
  int r, g, b, a;
};

// Every case runs twice: with the frame drawn straight into a window of its size (a windowed
// device), and with the frame drawn off-screen and scaled into the desktop's window (full
// screen).
class D3D8Test : public ::testing::TestWithParam<bool> {
 protected:
  // Builds a fresh device for each test, so states set by one test do not reach the next. A failed
  // ASSERT here makes googletest skip the test body but still run TearDown().
  void SetUp() override {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = W;
    pp.BackBufferHeight = H;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // The test parameter: true draws in a window, false full screen.
    pp.Windowed = GetParam();
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &dev),
              D3D_OK);
    // Screen-filling clip space: identity view, projection that blows up x and y so that a
    // quad of +-0.001 around the axis covers the frame and all its points lie at one distance.
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    dev->SetTransform(D3DTS_VIEW, &id);
    dev->SetTransform(D3DTS_WORLD, &id);
    D3DXMATRIX proj;
    D3DXMatrixIdentity(&proj);
    // A corner at 0.001 lands on 0.001 x 1000 = 1, the edge of clip space. The rest of the matrix
    // stays identity, so w is 1 and a vertex's z goes unchanged into the depth buffer: CQuad(0.3f,
    // ...) has depth 0.3.
    proj._11 = proj._22 = 1000.0f;
    dev->SetTransform(D3DTS_PROJECTION, &proj);
  }
  // Runs even when SetUp() stopped early, hence the null checks. The vertex buffers go first, then
  // the device, then the object that created it.
  void TearDown() override {
    for (auto* b : buffers) b->Release();
    if (dev) {
      // The count must reach zero: a reference to the device left behind by a test fails here, and
      // a device still alive would make the next CreateDevice() fail.
      EXPECT_EQ(dev->Release(), 0u);
    }
    if (d3d) d3d->Release();
  }

  // Uploads the vertices into a new buffer and draws them as a triangle list with whatever states
  // the test has set. V must match fvf, and v must hold a multiple of three vertices, as the
  // division by 3 drops a remainder. An ASSERT that fails in here leaves Draw() alone; the calling
  // test goes on.
  template <class V>
  void Draw(const std::vector<V>& v, DWORD fvf) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(static_cast<UINT>(v.size() * sizeof(V)),
                                      D3DUSAGE_SOFTWAREPROCESSING, fvf, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    BYTE* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, v.data(), v.size() * sizeof(V));
    vb->Unlock();
    dev->SetStreamSource(0, vb, sizeof(V));
    // In Direct3D 8 a vertex format code given in place of a shader handle selects the
    // fixed-function pipeline.
    dev->SetVertexShader(fvf);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(v.size() / 3)), D3D_OK);
    // The buffer is still set as stream 0 after the draw, so it is kept until TearDown() and not
    // released here.
    buffers.push_back(vb);
  }

  // A quad over the whole frame at depth z, facing the viewer (normal -Z), clockwise on screen.
  static std::vector<Vtx> Quad(float z, float s = 0.001f) {
    // y points up, so the corner at (-s, s) is the top left of the screen and has texture
    // coordinate (0, 0). The two triangles a b c and a c d share the diagonal from top left to
    // bottom right.
    Vtx a{-s, s, z, 0, 0, -1, 0, 0}, b{s, s, z, 0, 0, -1, 1, 0}, c{s, -s, z, 0, 0, -1, 1, 1},
        d{-s, -s, z, 0, 0, -1, 0, 1};
    return {a, b, c, a, c, d};
  }
  // The same corners and winding as Quad(), with one colour at all four corners, so interpolation
  // cannot change it.
  static std::vector<CVtx> CQuad(float z, D3DCOLOR col) {
    float s = 0.001f;
    CVtx a{-s, s, z, col, 0, 0}, b{s, s, z, col, 1, 0}, c{s, -s, z, col, 1, 1},
        d{-s, -s, z, col, 0, 1};
    return {a, b, c, a, c, d};
  }

  // Presents what has been drawn and returns a copy of the front buffer, W * 4 bytes a row without
  // padding. Each call ends a frame, so a test that looks at several pixels takes them from one
  // copy. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::vector<BYTE> Frame() {
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    IDirect3DSurface8* s = nullptr;
    EXPECT_EQ(dev->CreateImageSurface(W, H, D3DFMT_A8R8G8B8, &s), D3D_OK);
    EXPECT_EQ(dev->GetFrontBuffer(s), D3D_OK);
    D3DLOCKED_RECT lr;
    s->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    std::vector<BYTE> out(W * H * 4);
    // Copied row by row because the surface's Pitch may be larger than the W * 4 = 256 bytes of
    // pixels in a row.
    for (UINT y = 0; y < H; ++y)
      std::memcpy(&out[y * W * 4], static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, W * 4);
    s->UnlockRect();
    s->Release();
    return out;
  }
  // A8R8G8B8 lies in memory as blue, green, red, alpha, so red is byte 2. Pixel (10, 20) starts at
  // (20 * 64 + 10) * 4 = 5160. There is no range check: x must be below W and y below H.
  static Pixel At(const std::vector<BYTE>& f, UINT x, UINT y) {
    const BYTE* p = &f[(y * W + x) * 4];
    return {p[2], p[1], p[0], p[3]};
  }
  // Presents a frame at each call, so draw again before calling it a second time.
  Pixel Center() { return At(Frame(), W / 2, H / 2); }

  // Starts a frame from a known point: depth at 1.0, the farthest value, so the first draw passes
  // the depth test, and stencil at 0, from which the stencil test counts.
  void Clear(D3DCOLOR c) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, c, 1.0f, 0);
  }
  // Lighting is on by default and would compute colours from normals and the material; with it off
  // the vertex's own colour is used.
  void Unlit() { dev->SetRenderState(D3DRS_LIGHTING, FALSE); }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dev = nullptr;
  std::vector<IDirect3DVertexBuffer8*> buffers;
};

::testing::AssertionResult PixelNear(Pixel p, long r, long g, long b, long tol) {
  // Each channel is compared by itself, with the tolerance included. Alpha is not compared, and
  // tests that care about it read it directly.
  if (std::labs(p.r - r) <= tol && std::labs(p.g - g) <= tol && std::labs(p.b - b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << p.r << ", " << p.g << ", " << p.b << "), expected (" << r << ", " << g
         << ", " << b << ") within " << tol;
}
// A macro, so that a failure reports the line of the test and a message can be appended with <<.
// The pixel argument is evaluated once, so passing Center() presents one frame.
#define EXPECT_PIXEL(p, R, G, B, tol) EXPECT_TRUE(PixelNear((p), (R), (G), (B), (tol)))

// One A8R8G8B8 texel of a locked texture or surface.
uint32_t Texel(const D3DLOCKED_RECT& lr, int x, int y) {
  // Copied out with memcpy, so the address needs no alignment. On a little-endian machine the
  // value reads 0xAARRGGBB.
  uint32_t v;
  std::memcpy(&v, static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
  return v;
}

// Makes a 2 x 2 texture with a single level and one colour, so the result does not depend on where
// or how it is sampled. The caller owns the reference and must release it.
IDirect3DTexture8* SolidTexture(IDirect3DDevice8* dev, D3DCOLOR argb) {
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
  t->UnlockRect(0);
  return t;
}

TEST_P(D3D8Test, ClearFillsTheFrameAndPresentKeepsIt) {
  Clear(D3DCOLOR_XRGB(10, 200, 30));
  auto f = Frame();
  EXPECT_PIXEL(At(f, 0, 0), 10, 200, 30, 0);
  EXPECT_PIXEL(At(f, W - 1, H - 1), 10, 200, 30, 0);
  EXPECT_EQ(At(f, 5, 5).a, 255);
  // A rectangle clear touches only its pixels (y counted from the top), clipped to the frame.
  Clear(D3DCOLOR_XRGB(0, 0, 90));
  // Right and bottom are exclusive: the first rectangle covers x 0 to 7 and y 0 to 3, so (7, 3) is
  // red while (8, 1) and (1, 4) keep the blue. The second starts at (62, 45) and runs 50 pixels
  // past both edges; clipping leaves x 62 to 63 and y 45 to 47.
  D3DRECT r[2] = {{0, 0, 8, 4}, {W - 2, H - 3, W + 50, H + 50}};
  dev->Clear(2, r, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
  f = Frame();
  EXPECT_PIXEL(At(f, 1, 1), 255, 0, 0, 0);
  EXPECT_PIXEL(At(f, 7, 3), 255, 0, 0, 0);
  EXPECT_PIXEL(At(f, 8, 1), 0, 0, 90, 0);
  EXPECT_PIXEL(At(f, 1, 4), 0, 0, 90, 0);
  EXPECT_PIXEL(At(f, W - 1, H - 1), 255, 0, 0, 0);
  EXPECT_PIXEL(At(f, W - 3, H - 1), 0, 0, 90, 0);
}

// The front buffer is the frame presented last: black before the first, and not the frame
// being drawn after it.
TEST_P(D3D8Test, TheFrontBufferIsTheLastPresentedFrame) {
  // One surface serves all the reads, so each GetFrontBuffer() has to overwrite what the read
  // before it left there.
  IDirect3DSurface8* s = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(W, H, D3DFMT_A8R8G8B8, &s), D3D_OK);
  // Reads the centre pixel without presenting. Frame() would not do here, because its Present()
  // would make the drawn frame the front buffer.
  auto front = [&] {
    EXPECT_EQ(dev->GetFrontBuffer(s), D3D_OK);
    D3DLOCKED_RECT lr;
    s->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    const BYTE* p = static_cast<BYTE*>(lr.pBits) + (H / 2) * lr.Pitch + (W / 2) * 4;
    Pixel px{p[2], p[1], p[0], p[3]};
    s->UnlockRect();
    return px;
  };
  EXPECT_PIXEL(front(), 0, 0, 0, 0);
  Clear(D3DCOLOR_XRGB(200, 0, 0));
  EXPECT_PIXEL(front(), 0, 0, 0, 0) << "drawn, not presented";
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_PIXEL(front(), 200, 0, 0, 0);
  Clear(D3DCOLOR_XRGB(0, 200, 0));
  Unlit();
  // Covers the green clear completely, so the final blue shows that the whole frame was presented
  // and not just its clear.
  Draw(CQuad(0.5f, D3DCOLOR_XRGB(0, 0, 200)), kColored);
  EXPECT_PIXEL(front(), 200, 0, 0, 0) << "the next frame is being drawn";
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_PIXEL(front(), 0, 0, 200, 0);
  s->Release();
}

TEST_P(D3D8Test, DefaultStatesAreDirect3Ds) {
  DWORD v = 0;
  // Other tests lean on several of these: culling CCW keeps the clockwise quads visible, LESSEQUAL
  // lets equal depths pass, and TRUE for lighting is why Unlit() exists.
  const std::pair<D3DRENDERSTATETYPE, DWORD> rs[] = {{D3DRS_ZENABLE, D3DZB_TRUE},
                                                     {D3DRS_ZWRITEENABLE, TRUE},
                                                     {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                                                     {D3DRS_CULLMODE, D3DCULL_CCW},
                                                     {D3DRS_LIGHTING, TRUE},
                                                     {D3DRS_NORMALIZENORMALS, FALSE},
                                                     {D3DRS_ALPHABLENDENABLE, FALSE},
                                                     {D3DRS_SRCBLEND, D3DBLEND_ONE},
                                                     {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                                                     {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
                                                     {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
                                                     {D3DRS_VERTEXBLEND, D3DVBF_DISABLE}};
  for (auto [s, want] : rs) {
    dev->GetRenderState(s, &v);
    EXPECT_EQ(v, want) << "render state " << s;
  }
  dev->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, DWORD{D3DTOP_MODULATE});
  dev->GetTextureStageState(0, D3DTSS_COLORARG1, &v);
  EXPECT_EQ(v, D3DTA_TEXTURE);
  // At stage 0 there is no earlier stage, so CURRENT stands for the vertex's diffuse colour; the
  // default is thus texture times diffuse.
  dev->GetTextureStageState(0, D3DTSS_COLORARG2, &v);
  EXPECT_EQ(v, D3DTA_CURRENT);
  // The first disabled stage ends the chain, so by default only stage 0 takes part.
  dev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, DWORD{D3DTOP_DISABLE});
}

// Per-vertex lighting as Direct3D computes it: ambient x material ambient + light diffuse x
// material diffuse x N.L, a point light falling off with 1/d and cut off at its range.
TEST_P(D3D8Test, LightingFollowsDirect3DsFormula) {
  // Zeroed first, so there is no emissive or specular part to add to the sums below.
  D3DMATERIAL8 m{};
  m.Diffuse = {1.0f, 0.5f, 1.0f, 1.0f};
  m.Ambient = {1.0f, 1.0f, 0.5f, 1.0f};
  dev->SetMaterial(&m);
  dev->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(0, 40, 60, 80));
  // Shows the lit vertex colour by itself, with no texture in the product.
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);

  // The gain is the factor on the light's diffuse part: N.L times attenuation, or 0 where the
  // light must not reach the quad.
  struct Case {
    const char* name;
    D3DLIGHTTYPE type;
    float dist;  // point light: distance in front of the quad
    double gain;
  } cases[] = {{"ambient only", D3DLIGHT_DIRECTIONAL, 0, 0.0},
               {"directional", D3DLIGHT_DIRECTIONAL, 0, 1.0},
               {"point at 1", D3DLIGHT_POINT, 1.0f, 1.0},
               {"point at 2", D3DLIGHT_POINT, 2.0f, 0.5},
               {"point beyond range", D3DLIGHT_POINT, 4.0f, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DLIGHT8 l{};
    l.Type = c.type;
    l.Diffuse = {0.4f, 0.8f, 0.2f, 0.0f};
    // Without normalising, the dot product with the quad's normal would be 3 and the directional
    // case three times too bright.
    l.Direction = {0, 0, 3};  // travelling into the screen, not of unit length
    // The quad lies at z 0.5, so the light stands dist in front of it: at distance 4 it is at z
    // -3.5, beyond the range of 3. The quad is so small that the distance is practically the same
    // at every corner.
    l.Position = {0, 0, 0.5f - c.dist};
    l.Range = 3.0f;
    // The other attenuation factors are zero, which leaves 1 / d: 1 at distance 1 and 0.5 at
    // distance 2.
    l.Attenuation1 = 1.0f;
    dev->SetLight(0, &l);
    // The light beyond its range stays switched on, so its darkness can come only from the range
    // check. In the ambient-only case the light is off.
    dev->LightEnable(0, c.gain > 0 || c.type == D3DLIGHT_POINT);
    Clear(0);
    Draw(Quad(0.5f), kRigid);
    // For red in the directional case: 40 / 255 x 1 + 1 x 0.4 = 0.557, times 255 gives 142. With
    // the point light at 2 the second term halves and red is 91. The sum is clamped to 1 before it
    // is scaled.
    auto expect = [&](double amb, double lm, double md) {
      return std::lround(std::min(1.0, amb / 255.0 * lm + c.gain * md) * 255);
    };
    EXPECT_PIXEL(Center(), expect(40, 1.0, 0.4 * 1.0), expect(60, 1.0, 0.8 * 0.5),
                 expect(80, 0.5, 0.2 * 1.0), 2);
  }
}

TEST_P(D3D8Test, NormalsAreNotRenormalised) {
  D3DMATERIAL8 m{};
  m.Diffuse = {1, 1, 1, 1};
  dev->SetMaterial(&m);
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.4f, 0.4f, 0.4f, 0};
  l.Direction = {0, 0, 1};
  dev->SetLight(0, &l);
  dev->LightEnable(0, TRUE);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  for (float scale : {1.5f, 0.5f}) {
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, scale, scale, scale);
    // The world matrix scales the normals too, and with NORMALIZENORMALS at its default of FALSE
    // their changed length goes into N.L.
    dev->SetTransform(D3DTS_WORLD, &s);
    Clear(0);
    // Dividing by the scale puts the quad back at depth 0.5 after the world transform. At scale
    // 0.5 it covers just the middle half of the frame in each direction, which still includes the
    // centre.
    Draw(Quad(0.5f / scale), kRigid);
    // Expected are 0.4 x 1.5 x 255 = 153 and 0.4 x 0.5 x 255 = 51; normals brought back to unit
    // length would give 102 both times.
    int want = static_cast<int>(std::lround(std::min(1.0, 0.4 * scale) * 255));
    EXPECT_PIXEL(Center(), want, want, want, 2) << "scale " << scale;
  }
}

// Texture stages against hand-computed colours (texture (200, 100, 50, alpha 128), diffuse
// (100, 100, 200, alpha 255), texture factor (0, 255, 0, alpha 64)).
TEST_P(D3D8Test, TextureStageCombinations) {
  Unlit();
  IDirect3DTexture8* tex = SolidTexture(dev, D3DCOLOR_ARGB(128, 200, 100, 50));
  dev->SetTexture(0, tex);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(64, 0, 255, 0));
  // op0 with a1 and a2 sets up stage 0; op1 is stage 1, which takes the result of stage 0 and the
  // texture factor. Modulate gives red 200 x 100 / 255 = 78, and add saturates 200 + 100 to 255.
  // The tint weighs stage 0 by the factor's alpha, 64 / 255 = 0.251: green is 100 x 0.251 + 255 x
  // 0.749 = 216.
  struct Case {
    const char* name;
    DWORD op0, a1, a2, op1;
    int r, g, b;
  } cases[] = {
      {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 78, 39, 39},
      {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 200, 100,
       50},
      {"select diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_DISABLE, 100, 100,
       200},
      {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 255, 200, 250},
      {"stage 0 off", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 100, 100, 200},
      {"tint in stage 1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_BLENDFACTORALPHA,
       50, 216, 13},
  };
  // States last from one case to the next on the same device, so each case writes every stage
  // state it depends on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op0);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, c.a1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, c.a2);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, c.op1);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    Clear(0);
    Draw(CQuad(0.5f, D3DCOLOR_ARGB(255, 100, 100, 200)), kColored);
    EXPECT_PIXEL(Center(), c.r, c.g, c.b, 2);
  }
  // Unbound before the reference is given up, so the device does not go on using the texture.
  dev->SetTexture(0, nullptr);
  tex->Release();
}

// Alpha from the texture times the diffuse alpha, blended over the frame; a missing texture
// samples as opaque white.
TEST_P(D3D8Test, AlphaBlendingAndMissingTexture) {
  Unlit();
  IDirect3DTexture8* tex = SolidTexture(dev, D3DCOLOR_ARGB(128, 255, 255, 255));
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  dev->SetTexture(0, tex);
  Clear(D3DCOLOR_XRGB(0, 0, 200));
  // Alpha is 128 / 255 x 1 = 0.502, so red becomes 255 x 0.502 = 128 and the blue of the frame 200
  // x 0.498 = 100.
  Draw(CQuad(0.5f, D3DCOLOR_ARGB(255, 255, 0, 0)), kColored);
  EXPECT_PIXEL(Center(), 128, 0, 100, 2);

  dev->SetTexture(0, nullptr);  // white, alpha 1: the diffuse colour alone
  Clear(D3DCOLOR_XRGB(0, 0, 200));
  Draw(CQuad(0.5f, D3DCOLOR_ARGB(255, 255, 0, 0)), kColored);
  EXPECT_PIXEL(Center(), 255, 0, 0, 1);

  // Colour blending (SRCCOLOR, INVSRCCOLOR) as the invisible player uses it.
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  Clear(D3DCOLOR_XRGB(0, 0, 200));
  // Each channel is now weighted by its own source value: red is 128 x 128 / 255 = 64. Source blue
  // is 0, so the frame's blue keeps its full weight and stays 200.
  Draw(CQuad(0.5f, D3DCOLOR_ARGB(255, 128, 0, 0)), kColored);
  EXPECT_PIXEL(Center(), 64, 0, 200, 2);
  tex->Release();
}

TEST_P(D3D8Test, DepthTiesPassUnderLessEqual) {
  Unlit();
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  for (DWORD func : {DWORD{D3DCMP_LESSEQUAL}, DWORD{D3DCMP_LESS}}) {
    dev->SetRenderState(D3DRS_ZFUNC, func);
    Clear(0);
    Draw(CQuad(0.3f, D3DCOLOR_XRGB(255, 0, 0)), kColored);
    // The same depth as the red quad: LESSEQUAL lets it through and green wins, LESS refuses it
    // and red stays.
    Draw(CQuad(0.3f, D3DCOLOR_XRGB(0, 255, 0)), kColored);  // a tie
    Draw(CQuad(0.6f, D3DCOLOR_XRGB(0, 0, 255)), kColored);  // behind
    if (func == D3DCMP_LESSEQUAL)
      EXPECT_PIXEL(Center(), 0, 255, 0, 0);
    else
      EXPECT_PIXEL(Center(), 255, 0, 0, 0);
  }
  // With the depth test off the last draw wins; without depth writes nothing is kept.
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  Clear(0);
  Draw(CQuad(0.3f, D3DCOLOR_XRGB(255, 0, 0)), kColored);
  Draw(CQuad(0.6f, D3DCOLOR_XRGB(0, 0, 255)), kColored);
  // The quad at 0.6 covers the nearer one at 0.3 because nothing compares their depths.
  EXPECT_PIXEL(Center(), 0, 0, 255, 0);
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // The test is back on, but the red quad no longer records its 0.3. The buffer stays at the
  // cleared 1.0, so the quad at 0.6 passes.
  dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Clear(0);
  Draw(CQuad(0.3f, D3DCOLOR_XRGB(255, 0, 0)), kColored);
  Draw(CQuad(0.6f, D3DCOLOR_XRGB(0, 0, 255)), kColored);
  EXPECT_PIXEL(Center(), 0, 0, 255, 0);
}

TEST_P(D3D8Test, CullingRemovesCounterClockwiseTriangles) {
  Unlit();
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  auto cw = CQuad(0.5f, D3DCOLOR_XRGB(255, 255, 255));
  auto ccw = cw;
  // Exchanging the last two corners of each triangle turns a b c into a c b and a c d into a d c:
  // the same area with the winding reversed.
  std::swap(ccw[1], ccw[2]);
  std::swap(ccw[4], ccw[5]);
  // The cull mode names the winding that is removed, so CCW leaves the clockwise quad and CW the
  // other.
  struct Case {
    DWORD cull;
    bool cwSeen, ccwSeen;
  } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const Case& c : cases) {
    dev->SetRenderState(D3DRS_CULLMODE, c.cull);
    Clear(0);
    Draw(cw, kColored);
    EXPECT_EQ(Center().r, c.cwSeen ? 255 : 0) << "cull " << c.cull;
    Clear(0);
    Draw(ccw, kColored);
    EXPECT_EQ(Center().r, c.ccwSeen ? 255 : 0) << "cull " << c.cull;
  }
}

// Indexed blending: each vertex between world 256 + first index (weight) and 256 + second.
TEST_P(D3D8Test, VertexBlendingMovesVerticesByTheirBones) {
  Unlit();
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The vertices carry no colour and no texture is set. A missing texture samples as white, so the
  // quad reads 255.
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // A quad over the left half of the frame, all its vertices on bone 3 (weight 1).
  float s = 0.001f;
  // wgt belongs to bone b0, and b1 gets the rest. The last two index bytes go unused, as there are
  // only two bones to blend.
  auto v = [&](float x, float y, float wgt, uint8_t b0, uint8_t b1) {
    return SVtx{x, y, 0.5f, wgt, {b0, b1, 0, 0}, 0, 0, -1, 0, 0};
  };
  std::vector<SVtx> q = {v(-s, s, 1, 3, 0), v(0, s, 1, 3, 0),  v(0, -s, 1, 3, 0),
                         v(-s, s, 1, 3, 0), v(0, -s, 1, 3, 0), v(-s, -s, 1, 3, 0)};
  D3DXMATRIX shift;
  // A shift of 0.001 becomes 1 in clip space, which is half the frame's width or 32 pixels.
  D3DXMatrixTranslation(&shift, s, 0, 0);  // moves it onto the right half
  dev->SetTransform(D3DTS_WORLDMATRIX(3), &shift);
  // Both states are needed: this one makes the index bytes pick the matrices, and VERTEXBLEND says
  // how many weights a vertex has. One weight means two matrices.
  dev->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
  Clear(0);
  Draw(q, kSkinned);
  // The quad went from x 0 to 31 over to x 32 to 63, so the probe at 16 is empty and the one at 48
  // is covered.
  auto f = Frame();
  EXPECT_EQ(At(f, W / 4, H / 2).r, 0);
  EXPECT_EQ(At(f, 3 * W / 4, H / 2).r, 255);

  // Weight 0.5 between bone 3 (shifted) and bone 0 (identity): half way.
  for (auto& x : q) x.weight = 0.5f;
  Clear(0);
  Draw(q, kSkinned);
  f = Frame();
  // Half of the 32 pixels is 16, so the quad covers x 16 to 47. The probes at 14, 18 and 50 lie
  // two pixels off its edges, clear of rounding there.
  EXPECT_EQ(At(f, W / 4 - 2, H / 2).r, 0);
  EXPECT_EQ(At(f, W / 4 + 2, H / 2).r, 255);
  EXPECT_EQ(At(f, 3 * W / 4 + 2, H / 2).r, 0);

  // Blending off: world 256 only, the quad stays on the left.
  dev->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
  // The vertices still hold weight 0.5 and bone 3, so a quad on the left shows that both are
  // ignored.
  dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  Clear(0);
  Draw(q, kSkinned);
  f = Frame();
  EXPECT_EQ(At(f, W / 4, H / 2).r, 255);
  EXPECT_EQ(At(f, 3 * W / 4, H / 2).r, 0);
}

// Masks counted into the stencil with colour writes cancelled, then a colour drawn only where
// no mask is.
TEST_P(D3D8Test, StencilIncrementThenEqual) {
  Unlit();
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Clear(D3DCOLOR_XRGB(0, 0, 0));
  // With the depth test off, the mask's stencil result hangs on the stencil function alone.
  dev->SetRenderState(D3DRS_ZENABLE, FALSE);
  dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // The count goes up by one wherever a mask pixel passes, so the left half turns from the cleared
  // 0 to 1.
  dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Source times zero plus destination times one leaves the frame as it was, so the mask goes into
  // the stencil and not into the picture.
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  float s = 0.001f;
  // A quad from the left edge to the middle of the frame, wound clockwise like CQuad(), since
  // culling is still on.
  auto left = [&](D3DCOLOR c) {
    CVtx a{-s, s, 0.5f, c, 0, 0}, b{0, s, 0.5f, c, 0, 0}, cc{0, -s, 0.5f, c, 0, 0},
        d{-s, -s, 0.5f, c, 0, 0};
    return std::vector<CVtx>{a, b, cc, a, cc, d};
  };
  Draw(left(D3DCOLOR_XRGB(255, 255, 255)), kColored);
  dev->SetRenderState(D3DRS_ZENABLE, TRUE);
  dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  // Counting must stop before the next draw, or the coloured quad would change the values it is
  // tested against.
  dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  // The reference value is still the default 0, so only pixels that no mask touched pass: the
  // right half.
  dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Draw(CQuad(0.5f, D3DCOLOR_XRGB(0, 255, 0)), kColored);
  dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  auto f = Frame();
  EXPECT_PIXEL(At(f, W / 4, H / 2), 0, 0, 0, 0) << "masked: the mask left no colour";
  EXPECT_PIXEL(At(f, 3 * W / 4, H / 2), 0, 255, 0, 0);
}

TEST_P(D3D8Test, SpritesDrawInPixelsAndLeaveTheDeviceAlone) {
  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(dev, &sprite), D3D_OK);
  IDirect3DTexture8* tex = SolidTexture(dev, D3DCOLOR_ARGB(255, 255, 255, 255));
  Clear(D3DCOLOR_XRGB(0, 0, 0));
  RECT src{0, 0, 2, 2};
  // The 2 x 2 source grows to 10 x 6 pixels and starts at (10, 20), so it covers x 10 to 19 and y
  // 20 to 25. The probes below sit on its corners and just outside them.
  D3DXVECTOR2 scale{5, 3}, at{10, 20};
  sprite->Begin();
  // Half-transparent red over black gives 128, which shows that the sprite blends by alpha
  // although the device has blending off.
  sprite->Draw(tex, &src, &scale, nullptr, 0, &at, D3DCOLOR_ARGB(128, 255, 0, 0));
  sprite->End();
  // A second sprite without a texture: the plain colour.
  D3DXVECTOR2 at2{40, 0};
  sprite->Begin();
  // Without a scale the sprite keeps the size of its source, 2 x 2 pixels, so (41, 1) is its last
  // pixel.
  sprite->Draw(nullptr, &src, nullptr, nullptr, 0, &at2, D3DCOLOR_ARGB(255, 0, 255, 0));
  sprite->End();
  auto f = Frame();
  EXPECT_PIXEL(At(f, 10, 20), 128, 0, 0, 1);
  EXPECT_PIXEL(At(f, 19, 25), 128, 0, 0, 1);
  EXPECT_PIXEL(At(f, 20, 25), 0, 0, 0, 0) << "10 + 2 x 5 is outside";
  EXPECT_PIXEL(At(f, 19, 26), 0, 0, 0, 0) << "20 + 2 x 3 is outside";
  EXPECT_PIXEL(At(f, 9, 20), 0, 0, 0, 0);
  EXPECT_PIXEL(At(f, 41, 1), 0, 255, 0, 0);

  // The 3D path draws as before the sprites.
  DWORD v;
  // The sprite needed blending for itself and has to put the device's own setting back at End().
  dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
  EXPECT_EQ(v, DWORD{FALSE});
  Unlit();
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Clear(0);
  Draw(CQuad(0.5f, D3DCOLOR_XRGB(0, 0, 255)), kColored);
  sprite->Begin();
  // With no position given the sprite goes to the top left corner, on top of the blue quad.
  sprite->Draw(tex, &src, nullptr, nullptr, 0, nullptr, D3DCOLOR_ARGB(255, 255, 255, 255));
  sprite->End();
  // Behind the blue quad: hidden only if the depth test is back on after the sprite.
  Draw(CQuad(0.6f, D3DCOLOR_XRGB(0, 255, 0)), kColored);
  f = Frame();
  // The green quad covers this pixel too, but the blue quad's depth of 0.5 hides it, so the
  // sprite's white must still be there.
  EXPECT_PIXEL(At(f, 0, 0), 255, 255, 255, 0) << "the sprite wrote no depth";
  EXPECT_PIXEL(At(f, W / 2, H / 2), 0, 0, 255, 0);
  tex->Release();
  sprite->Release();
}

// A device made on the GL context prepared ahead (as while the setup dialog shows, here with
// the present's copies compiled for two kinds of frame size) draws as one on its own context:
// nothing the preparation did is left in the context's state.
class D3D8PreparedTest : public D3D8Test {
 protected:
  // The preparation has to come before the base SetUp(), which creates the device. TearDown() is
  // inherited unchanged.
  void SetUp() override {
    PrepareDeviceContext(W, H);
    // A second size, larger than the frame the device will use.
    PrepareDeviceContext(1024, 768);
    D3D8Test::SetUp();
  }
};

TEST_P(D3D8PreparedTest, ADeviceOnTheContextMadeAheadDrawsAsAnyOther) {
  // With a device there, nothing more is prepared.
  PrepareDeviceContext(640, 480);
  // The checks cover a sprite, a clear and a 3D draw in turn, so state left over in any of these
  // paths would show as a wrong pixel.
  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(dev, &sprite), D3D_OK);
  IDirect3DTexture8* tex = SolidTexture(dev, D3DCOLOR_ARGB(255, 255, 255, 255));
  Clear(D3DCOLOR_XRGB(0, 0, 80));
  RECT src{0, 0, 2, 2};
  D3DXVECTOR2 scale{5, 3}, at{10, 20};
  sprite->Begin();
  sprite->Draw(tex, &src, &scale, nullptr, 0, &at, D3DCOLOR_ARGB(128, 255, 0, 0));
  sprite->End();
  auto f = Frame();
  EXPECT_PIXEL(At(f, 0, 0), 0, 0, 80, 0);
  EXPECT_PIXEL(At(f, W - 1, H - 1), 0, 0, 80, 0);
  // The half-transparent red lies over blue 80, of which 80 x 0.498 = 40 remains.
  EXPECT_PIXEL(At(f, 10, 20), 128, 0, 40, 1);
  EXPECT_PIXEL(At(f, 20, 25), 0, 0, 80, 0);
  Unlit();
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Clear(0);
  Draw(CQuad(0.5f, D3DCOLOR_XRGB(0, 255, 0)), kColored);
  EXPECT_PIXEL(Center(), 0, 255, 0, 0);
  tex->Release();
  sprite->Release();
}

// Builds the path and does not check that it exists. Without the environment variable the folder
// is relative, so the tests must then run from the directory that holds tests/fixtures.
std::string Fixture(const char* name) {
  const char* dir = std::getenv("TARNWICK_FIXTURES");
  return std::string(dir ? dir : "tests/fixtures") + "/d3d8/" + name;
}

TEST_P(D3D8Test, TexturesFromFiles) {
  IDirect3DTexture8* t = nullptr;
  // A file that cannot be read and a file whose content is no picture give different errors.
  struct Case {
    std::string file;
    HRESULT want;
  } cases[] = {{Fixture("missing.png"), D3DERR_NOTAVAILABLE},
               {Fixture("garbage.png"), D3DXERR_INVALIDDATA},
               {Fixture(""), D3DERR_NOTAVAILABLE}};  // a folder cannot be read as a file
  for (const Case& c : cases) {
    EXPECT_EQ(D3DXCreateTextureFromFileA(dev, c.file.c_str(), &t), c.want) << c.file;
    // A failed load must leave no texture behind in the pointer.
    EXPECT_EQ(t, nullptr);
  }
  // A 4 x 2 PNG: top row red, green, blue, white; bottom row black, then transparent; the
  // name in other letter case and with '\' still finds it.
  std::string name = Fixture("RGBW.PNG");
  // Just the last separator is replaced, so the path mixes both kinds: the folder part with '/',
  // then '\' before the file name.
  name[name.rfind('/')] = '\\';
  ASSERT_EQ(D3DXCreateTextureFromFileA(dev, name.c_str(), &t), D3D_OK);
  D3DSURFACE_DESC desc;
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 2u);
  // The picture's own size is the one level; no smaller copies are made.
  EXPECT_EQ(t->GetLevelCount(), 1u);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto px = [&](int x, int y) { return Texel(lr, x, y); };
  EXPECT_EQ(px(0, 0), 0xFFFF0000u);
  EXPECT_EQ(px(1, 0), 0xFF00FF00u);
  EXPECT_EQ(px(2, 0), 0xFF0000FFu);
  EXPECT_EQ(px(3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(px(0, 1), 0xFF000000u);
  // For the transparent pixel only alpha counts, so its colour is left open.
  EXPECT_EQ(px(3, 1) >> 24, 0u);
  t->UnlockRect(0);
  t->Release();
  // The JPEG reader works too.
  ASSERT_EQ(D3DXCreateTextureFromFileA(dev, Fixture("grey.jpg").c_str(), &t), D3D_OK);
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 8u);
  t->Release();
}

// A texture is read only from a plain file (links followed) of a sensible size, so a name that
// leads to a device or a pipe can neither stall the game nor fill its memory; a picture that
// claims a size far beyond the game's, or whose data stops early, is damaged data.
TEST_P(D3D8Test, TextureFilesThatAreNoPlainPicturesAreRefusedAtOnce) {
  namespace fs = std::filesystem;
  TempFolder folder;
  const fs::path dir = folder.Path;
  fs::copy_file(Fixture("rgbw.png"), dir / "rgbw.png");
  // A link to a regular picture must load, so the check has to look at what the link leads to and
  // not at the link itself.
  fs::create_symlink(dir / "rgbw.png", dir / "link.png");
  // Reading this to its end would never finish.
  fs::create_symlink("/dev/zero", dir / "zero.png");
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a loader
  // that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  std::ofstream(dir / "empty.png").close();
  std::ofstream(dir / "huge.png").close();
  // One byte more than 64 MiB, and refused as a file that is not read rather than as damaged data.
  fs::resize_file(dir / "huge.png", (64u << 20) + 1);  // sparse: nothing is written
  D3DCAPS8 caps;
  ASSERT_EQ(dev->GetDeviceCaps(&caps), D3D_OK);
  pngpicture wide;
  // One pixel wider than the device allows. The file is otherwise a complete picture of one row,
  // so the width alone must get it refused.
  wide.Width = static_cast<int>(caps.MaxTextureWidth) + 1;
  wide.Height = 1;
  wide.ColourType = 2;  // RGB
  wide.Rows.assign(static_cast<size_t>(wide.Width) * 3, 0x80);
  // The stream is a temporary that is closed at the end of the statement, so the file is complete
  // on disk when the lambda returns.
  auto write = [&](const char* name, const bytes& b) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  write("wide.png", EncodePng(wide));
  // Claiming a picture far beyond any the game has, and data stopping early.
  write("claims-huge.png", PngClaiming(16384, 16384));
  write("claims-huge.jpg", JpegStoppingEarly(16384, 16384));
  // The claimed size is modest here, so the refusal must come from the missing data.
  write("stops-early.jpg", JpegStoppingEarly(64, 64));
  struct {
    const char* file;
    HRESULT want;
  } cases[] = {{"link.png", D3D_OK},
               {"zero.png", D3DERR_NOTAVAILABLE},
               {"pipe.png", D3DERR_NOTAVAILABLE},
               {"huge.png", D3DERR_NOTAVAILABLE},
               {"empty.png", D3DXERR_INVALIDDATA},
               {"wide.png", D3DXERR_INVALIDDATA},
               {"claims-huge.png", D3DXERR_INVALIDDATA},
               {"claims-huge.jpg", D3DXERR_INVALIDDATA},
               {"stops-early.jpg", D3DXERR_INVALIDDATA}};
  for (const auto& c : cases) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileA(dev, (dir / c.file).c_str(), &t), c.want) << c.file;
    // A texture comes back exactly when the call succeeds, so a failure leaves nothing to release.
    EXPECT_EQ(t != nullptr, c.want == D3D_OK) << c.file;
    if (t) t->Release();
  }
}

TEST_P(D3D8Test, CallsOutsideTheirRangeFailCleanly) {
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";
  IDirect3DVertexBuffer8* vb = nullptr;
  // 96 bytes hold three vertices of 32 bytes, which is exactly one triangle.
  ASSERT_EQ(dev->CreateVertexBuffer(96, 0, kRigid, D3DPOOL_DEFAULT, &vb), D3D_OK);
  dev->SetStreamSource(0, vb, 32);
  dev->SetVertexShader(kRigid);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  // Starting at vertex 1 the triangle would need vertices 1 to 3, up to byte 128 of a 96-byte
  // buffer.
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
  BYTE* p;
  // 90 + 10 = 100 goes past the end. The refused call must not count as a lock, or the next one
  // would fail.
  EXPECT_EQ(vb->Lock(90, 10, &p, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(0, 96, &p, 0), D3D_OK);
  EXPECT_EQ(vb->Lock(0, 96, &p, 0), D3DERR_INVALIDCALL) << "already locked";
  vb->Unlock();
  // Taken off the device first, so that the test's reference is the last one and Release() returns
  // 0.
  dev->SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(vb->Release(), 0u);
  D3DXMATRIX m;
  // The limits are counts, so the limit itself is the first index that is out of range; the same
  // goes for the lights below.
  EXPECT_EQ(dev->SetTransform(D3DTS_WORLDMATRIX(D3D8_MAX_WORLD_MATRICES), &m), D3DERR_INVALIDCALL);
  D3DLIGHT8 l{};
  EXPECT_EQ(dev->SetLight(D3D8_MAX_LIGHTS, &l), D3DERR_INVALIDCALL);
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(dev->CreateTexture(1u << 20, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t),
            D3DERR_INVALIDCALL);
  // A second device cannot exist beside the first.
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 8;
  pp.BackBufferHeight = 8;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  IDirect3DDevice8* second = nullptr;
  // The refusal must leave the first device as it was: its window is still there, and TearDown()
  // still releases it.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &second), D3DERR_INVALIDCALL);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(GetDeviceWindow(), nullptr);
}

// Gives the two parameter values readable names in the test list; googletest accepts only letters,
// digits and underscores there.
std::string FramePlace(const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "InTheWindow" : "ScaledIntoTheWindow";
}
INSTANTIATE_TEST_SUITE_P(Frames, D3D8Test, ::testing::Values(true, false), FramePlace);
// Runs just the tests written for this fixture; those of the base fixture are not repeated.
INSTANTIATE_TEST_SUITE_P(Frames, D3D8PreparedTest, ::testing::Values(true, false), FramePlace);

// What the window shows of each frame: the frame where it fits unscaled, else scaled with its
// aspect kept; black bars around it in every frame, whatever the frame was cleared to; and the
// front buffer is the frame at its own size.
TEST(D3D8Window, PresentShowsTheFrameInItsPlaceWithBlackBars) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE desk{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desk), D3D_OK);
  // Signed, because the bar widths and places below are worked out as LONG, the type of a RECT's
  // members.
  const LONG dw = LONG(desk.Width), dh = LONG(desk.Height);
  ASSERT_GT(dw, dh) << "the cases want a desktop wider than high";
  // The place is where the frame must appear, right and bottom exclusive. A full-size frame short
  // by 64 leaves a bar of 32 on each side. The square frame grows to the desktop's height and is
  // centred: on a 1024 x 768 desktop it would span x 128 to 896.
  struct Case {
    const char* what;
    LONG w, h;
    BOOL windowed;
    RECT place;  // in the window, rows from the top
  } cases[] = {
      {"a window of the frame's size", 64, 48, TRUE, {0, 0, 64, 48}},
      {"unscaled, bars above and below", dw, dh - 64, FALSE, {0, 32, dw, dh - 32}},
      {"unscaled, bars left and right", dw - 64, dh, FALSE, {32, 0, dw - 32, dh}},
      {"scaled, bars left and right", 96, 96, FALSE, {(dw - dh) / 2, 0, (dw + dh) / 2, dh}},
      {"scaled to the whole window", dw / 2, dh / 2, FALSE, {0, 0, dw, dh}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = UINT(c.w);
    pp.BackBufferHeight = UINT(c.h);
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = c.windowed;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice8* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &dev),
              D3D_OK);
    std::vector<uint32_t> shown;
    int sw = 0, sh = 0;
    // The hook copies out the picture the window shows. It holds references to locals of this loop
    // pass, so it must be removed before they go out of scope.
    SetWindowPictureHook([&](const std::vector<uint32_t>& p, int w, int h) {
      shown = p;
      sw = w;
      sh = h;
    });
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(dev, &sprite), D3D_OK);
    // Unscaled means the place is as wide as the frame itself.
    const bool unscaled = c.place.right - c.place.left == c.w;
    const LONG barX = c.place.left, barY = c.place.top;
    // Two frames in different colours: a bar that took on the clear colour, or kept something from
    // the frame before, would show.
    for (D3DCOLOR colour : {D3DCOLOR_XRGB(200, 0, 0), D3DCOLOR_XRGB(0, 200, 0)}) {
      dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
      // A white mark in one corner tells whether the frame arrives the right way up and not
      // mirrored.
      D3DRECT corner{0, 0, 4, 4};
      dev->Clear(1, &corner, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 255, 255), 1.0f, 0);
      RECT src{0, 0, 2, 2};
      D3DXVECTOR2 at{10, 10};
      sprite->Begin();
      sprite->Draw(nullptr, &src, nullptr, nullptr, 0, &at, D3DCOLOR_XRGB(0, 0, 255));
      // Half transparent over the frame: the window stays opaque all the same.
      D3DXVECTOR2 at2{20, 10};
      sprite->Draw(nullptr, &src, nullptr, nullptr, 0, &at2, D3DCOLOR_ARGB(128, 0, 0, 255));
      sprite->End();
      dev->Present(nullptr, nullptr, nullptr, nullptr);
      // A windowed device has a window of the frame's size; full screen, the window is the size of
      // the desktop.
      ASSERT_EQ(sw, c.windowed ? c.w : dw);
      ASSERT_EQ(sh, c.windowed ? c.h : dh);
      EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint32_t p) {
        return p >> 24 == 0xFF;
      })) << "the window's alpha is opaque everywhere";
      // Alpha was checked for the whole picture above, so it is forced to opaque here and the
      // checks look at colour alone.
      auto px = [&](LONG x, LONG y) {
        return shown[size_t(y) * size_t(sw) + size_t(x)] | 0xFF000000u;
      };
      const uint32_t frame = colour | 0xFF000000u;
      const LONG midX = (c.place.left + c.place.right) / 2,
                 midY = (c.place.top + c.place.bottom) / 2;
      EXPECT_EQ(px(midX, midY), frame);
      EXPECT_EQ(px(barX + 1, barY + 1), 0xFFFFFFFFu) << "the frame's top-left corner";
      // These two probes count in frame pixels from the frame's corner, which fits the window only
      // when one frame pixel is one window pixel.
      if (unscaled) {
        EXPECT_EQ(px(barX + 10, barY + 10), 0xFF0000FFu) << "the sprite, in frame pixels";
        EXPECT_EQ(px(barX + 4, barY + 4), frame);
      }
      // Probes the first and last row of both bars. place.bottom is exclusive, so it is already
      // the first row of the lower bar.
      if (barY > 0) {
        EXPECT_EQ(px(midX, 0), 0xFF000000u);
        EXPECT_EQ(px(midX, barY - 1), 0xFF000000u);
        EXPECT_EQ(px(midX, c.place.bottom), 0xFF000000u);
        EXPECT_EQ(px(midX, sh - 1), 0xFF000000u);
      }
      if (barX > 0) {
        EXPECT_EQ(px(0, midY), 0xFF000000u);
        EXPECT_EQ(px(barX - 1, midY), 0xFF000000u);
        EXPECT_EQ(px(c.place.right, midY), 0xFF000000u);
        EXPECT_EQ(px(sw - 1, midY), 0xFF000000u);
      }
      // The surface has the frame's size and not the window's, so the same coordinates hold below
      // whether the frame was scaled or not.
      IDirect3DSurface8* s = nullptr;
      ASSERT_EQ(dev->CreateImageSurface(UINT(c.w), UINT(c.h), D3DFMT_A8R8G8B8, &s), D3D_OK);
      ASSERT_EQ(dev->GetFrontBuffer(s), D3D_OK);
      D3DLOCKED_RECT lr;
      s->LockRect(&lr, nullptr, D3DLOCK_READONLY);
      auto front = [&](LONG x, LONG y) { return Texel(lr, int(x), int(y)); };
      EXPECT_EQ(front(0, 0), 0xFFFFFFFFu);
      EXPECT_EQ(front(10, 10), 0xFF0000FFu);
      EXPECT_EQ(front(c.w / 2, c.h / 2), frame);
      EXPECT_EQ(front(c.w - 1, c.h - 1), frame);
      s->UnlockRect();
      s->Release();
    }
    // Removed while the variables it refers to still exist.
    SetWindowPictureHook({});
    sprite->Release();
    // The sprite is released first, and the count must reach zero here because the next case
    // creates its own device and two cannot exist together.
    EXPECT_EQ(dev->Release(), 0u);
  }
  d3d->Release();
}

TEST(D3D8Adapter, QueriesTheSetupDialogMakes) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  // Any number other than the SDK version it was built for must yield no object.
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER8 id;
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);
  UINT n = d3d->GetAdapterModeCount(0);
  ASSERT_GT(n, 0u);
  // The mode list must offer both a 32-bit and a 16-bit choice; the flags are gathered over the
  // loop because the order of the modes is left open.
  bool has1024x32 = false, has640x16 = false;
  for (UINT i = 0; i < n; ++i) {
    D3DDISPLAYMODE m;
    ASSERT_EQ(d3d->EnumAdapterModes(0, i, &m), D3D_OK);
    EXPECT_TRUE(m.Width >= 640 && m.Width <= 1600 && m.Height >= 480 && m.Height <= 1200);
    has1024x32 |= m.Width == 1024 && m.Height == 768 && m.Format == D3DFMT_X8R8G8B8;
    has640x16 |= m.Width == 640 && m.Height == 480 && m.Format == D3DFMT_R5G6B5;
  }
  EXPECT_TRUE(has1024x32);
  EXPECT_TRUE(has640x16);
  D3DDISPLAYMODE m;
  // Valid indices run from 0 to n - 1, so n is the first one refused.
  EXPECT_EQ(d3d->EnumAdapterModes(0, n, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3D_OK);
  EXPECT_GT(m.Width, 0u);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE),
            D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE),
            D3DERR_NOTAVAILABLE);
  // Formats to be accepted and refused as a depth buffer. The last is a colour format, which must
  // not pass as one.
  struct {
    D3DFORMAT f;
    bool ok;
  } depth[] = {{D3DFMT_D24S8, true},    {D3DFMT_D24X4S4, false}, {D3DFMT_D15S1, false},
               {D3DFMT_D32, true},      {D3DFMT_D24X8, true},    {D3DFMT_D16, true},
               {D3DFMT_X8R8G8B8, false}};
  for (auto d : depth)
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_SURFACE, d.f),
              d.ok ? D3D_OK : D3DERR_NOTAVAILABLE)
        << d.f;
  D3DCAPS8 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
  EXPECT_EQ(d3d->Release(), 0u);
}

// A given description replaces the machine's for every query, adapter by adapter, and going
// back restores the machine's one adapter.
TEST(D3D8Adapter, AGivenDescriptionAnswersEveryQuery) {
  // Two modes that differ in refresh rate alone, one display format, one depth format and a
  // texture limit that is not square, so swapped width and height would be noticed.
  tadapterdescription first{"First card",
                            {{800, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 75, D3DFMT_X8R8G8B8}},
                            {D3DFMT_X8R8G8B8},
                            {D3DFMT_D15S1},
                            1024,
                            512};
  // It has a display mode but no formats and no texture size, so its modes can be listed while a
  // device on it is refused.
  tadapterdescription second{"Second card", {{640, 480, 60, D3DFMT_R5G6B5}}, {}, {}, 0, 0};
  SetAdapterDescription(std::vector<tadapterdescription>{first, second});
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->GetAdapterCount(), 2u);
  D3DADAPTER_IDENTIFIER8 id;
  ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
  EXPECT_STREQ(id.Description, "Second card");
  EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->GetAdapterModeCount(0), 2u);
  // The count has no error code to return, so an adapter that does not exist has zero modes.
  EXPECT_EQ(d3d->GetAdapterModeCount(2), 0u);
  D3DDISPLAYMODE m{};
  ASSERT_EQ(d3d->EnumAdapterModes(0, 1, &m), D3D_OK);
  EXPECT_EQ(m.RefreshRate, 75u);
  EXPECT_EQ(d3d->EnumAdapterModes(1, 1, &m), D3DERR_INVALIDCALL);
  // Adapter 0 accepts only its listed format, and a back buffer that differs from the display is
  // refused. An existing adapter that cannot do it answers NOTAVAILABLE, an index past the last
  // one INVALIDCALL.
  struct {
    UINT adapter;
    D3DFORMAT display, back;
    HRESULT expected;
  } types[] = {{0, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3D_OK},
               {0, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
               {0, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
               {1, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
               {2, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DERR_INVALIDCALL}};
  for (auto t : types)
    EXPECT_EQ(d3d->CheckDeviceType(t.adapter, D3DDEVTYPE_HAL, t.display, t.back, FALSE), t.expected)
        << t.adapter << " " << t.display;
  // In the last row the depth format is listed but the display format is not, so both have to
  // match.
  struct {
    D3DFORMAT adapterFormat, check;
    HRESULT expected;
  } depth[] = {{D3DFMT_X8R8G8B8, D3DFMT_D15S1, D3D_OK},
               {D3DFMT_X8R8G8B8, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
               {D3DFMT_R5G6B5, D3DFMT_D15S1, D3DERR_NOTAVAILABLE}};
  for (auto d : depth)
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, d.adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_SURFACE, d.check),
              d.expected)
        << d.adapterFormat << " " << d.check;
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.MaxTextureWidth, 1024u);
  EXPECT_EQ(caps.MaxTextureHeight, 512u);
  EXPECT_EQ(caps.AdapterOrdinal, 0u);
  EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
  // The description is shared by the whole process, so it has to be taken back or later tests
  // would see these cards. The object created earlier must notice the change as well.
  SetAdapterDescription(std::nullopt);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_STRNE(id.Description, "First card");
  EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace

namespace {
// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector and no
// error.
std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// The seeds of the picture fuzz target: the damaged files fuzzing found (finding-*) are refused,
// every other seed loads whole.
TEST(DecodePicture, RefusesDamagedFilesAndKeepsGoodOnes) {
  // Unlike Fixture() there is no fallback folder: without the variable the test fails.
  const char* corpus = std::getenv("TARNWICK_FUZZ_CORPUS");
  ASSERT_NE(corpus, nullptr);
  int findings = 0, good = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(corpus) + "/picture")) {
    const std::string name = e.path().filename().string();
    const std::vector<unsigned char> bytes = ReadFile(e.path());
    int w = -1, h = -1;
    std::vector<unsigned char> rgba;
    const bool ok = DecodePicture(bytes.data(), bytes.size(), 2048, &w, &h, &rgba);
    // The file name alone decides what is expected, so a new seed is covered by putting it into
    // the folder under the right name.
    const bool finding = name.rfind("finding-", 0) == 0;
    // The conditional yields one of the two counters itself, and that one is incremented.
    ++(finding ? findings : good);
    EXPECT_EQ(ok, !finding) << name;
    // A refused picture must leave no pixels behind; an accepted one has four bytes for each
    // pixel.
    EXPECT_EQ(rgba.size(), ok ? static_cast<size_t>(w) * h * 4 : 0u) << name;
  }
  // Keeps the test from passing on an empty or half-filled folder, where the loop would check
  // little or nothing.
  EXPECT_GE(findings, 7);
  EXPECT_GE(good, 7);
  const std::vector<unsigned char> png = ReadFile(Fixture("rgbw.png"));
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  ASSERT_TRUE(DecodePicture(png.data(), png.size(), 2048, &w, &h, &rgba));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  // 4 x 2 pixels at 4 bytes each.
  EXPECT_EQ(rgba.size(), 32u);
  // The same good file with a limit of 3 is refused, as its width is 4.
  EXPECT_FALSE(DecodePicture(png.data(), png.size(), 3, &w, &h, &rgba)) << "wider than allowed";
}
}  // namespace
