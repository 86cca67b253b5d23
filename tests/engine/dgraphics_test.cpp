// The graphics device object on the offscreen GL device.
#include "engine/dgraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/application.h"
#include "platform/win32/msgbox.h"

namespace {

// The field order has to match kRigid: position, normal, then one texture coordinate pair. That
// makes eight floats, and DrawQuad passes sizeof(Vtx) as the stream's stride, so a field added
// here without a matching flag would shift what the device reads.
struct Vtx {
  float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kRigid = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Records message boxes for as long as it lives. The hook captures this, so the object must stay
// where it was built; the destructor removes the hook so that no later box is written into a dead
// vector.
class Boxes {
 public:
  Boxes() {
    SetMessageBoxHook([this](const MessageBoxRecord& r) { seen.push_back(r); });
  }
  ~Boxes() { SetMessageBoxHook(nullptr); }
  std::vector<MessageBoxRecord> seen;
};

// Draws a quad (x0, y0)-(x1, y1) at z, facing -Z, through the device.
void DrawQuad(IDirect3DDevice8* dev, float x0, float y0, float x1, float y1, float z) {
  // The corners run clockwise from the top left as seen from -Z, and the triangles a-b-c and a-c-d
  // share a diagonal. Reversing the order would make the quad vanish under the D3DCULL_CCW state
  // that the first test expects of the device.
  Vtx a{x0, y1, z, 0, 0, -1, 0, 0}, b{x1, y1, z, 0, 0, -1, 1, 0}, c{x1, y0, z, 0, 0, -1, 1, 1},
      d{x0, y0, z, 0, 0, -1, 0, 1};
  Vtx v[6] = {a, b, c, a, c, d};
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(
      dev->CreateVertexBuffer(sizeof v, D3DUSAGE_SOFTWAREPROCESSING, kRigid, D3DPOOL_DEFAULT, &vb),
      D3D_OK);
  BYTE* p;
  vb->Lock(0, sizeof v, &p, 0);
  std::memcpy(p, v, sizeof v);
  vb->Unlock();
  dev->SetStreamSource(0, vb, sizeof(Vtx));
  dev->SetVertexShader(kRigid);
  dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  // Unbound before the release, so the device is not left with a stream source that this helper
  // has given up.
  dev->SetStreamSource(0, nullptr, 0);
  vb->Release();
}

// Returns the presented picture as tightly packed rows, top row first. Rows are copied one at a
// time because the surface's Pitch may be larger than w * 4. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::vector<BYTE> FrontBuffer(IDirect3DDevice8* dev, UINT w, UINT h) {
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(dev->CreateImageSurface(w, h, D3DFMT_A8R8G8B8, &s), D3D_OK);
  EXPECT_EQ(dev->GetFrontBuffer(s), D3D_OK);
  D3DLOCKED_RECT lr;
  s->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  std::vector<BYTE> out(w * h * 4);
  for (UINT y = 0; y < h; ++y)
    std::memcpy(&out[y * w * 4], static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, w * 4);
  s->UnlockRect();
  s->Release();
  return out;
}

// Gives the pixel as 0xAARRGGBB. In a 320 x 240 frame, (319, 239) is read at (239 * 320 + 319) * 4
// = 307196, the last four of 307200 bytes.
uint32_t Pixel(const std::vector<BYTE>& f, UINT w, UINT x, UINT y) {
  uint32_t v;
  std::memcpy(&v, &f[(y * w + x) * 4], 4);
  return v;
}

std::string TempPath(const char* name) { return testing::TempDir() + "/" + name; }

TEST(TDGraphics, CreateDeviceSetsTheFixedStatesAndClearsToGrey) {
  TDGraphics g;
  g.Init(nullptr);
  ASSERT_NE(g.Direct3D, nullptr);
  ASSERT_TRUE(g.CreateDevice(0, 320, 240, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8));
  ASSERT_NE(g.Device, nullptr);
  EXPECT_NE(g.Sprite, nullptr);
  EXPECT_EQ(g.PresentParams.BackBufferWidth, 320u);
  EXPECT_EQ(g.PresentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(g.PresentParams.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(g.PresentParams.AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_GE(g.Caps.MaxTextureWidth, 1024u);
  DWORD v;
  const std::pair<D3DRENDERSTATETYPE, DWORD> rs[] = {{D3DRS_CULLMODE, D3DCULL_CCW},
                                                     {D3DRS_ZENABLE, D3DZB_TRUE},
                                                     {D3DRS_LIGHTING, TRUE},
                                                     {D3DRS_DITHERENABLE, TRUE}};
  for (auto [s, want] : rs) {
    g.Device->GetRenderState(s, &v);
    EXPECT_EQ(v, want) << s;
  }
  g.Device->GetTextureStageState(0, D3DTSS_MAGFILTER, &v);
  EXPECT_EQ(v, DWORD{D3DTEXF_LINEAR});
  g.Device->GetTextureStageState(0, D3DTSS_MINFILTER, &v);
  EXPECT_EQ(v, DWORD{D3DTEXF_LINEAR});

  g.BeginScene(1.0f, 1.0f);
  D3DMATERIAL8 m;
  g.Device->GetMaterial(&m);
  EXPECT_EQ(m.Diffuse.r, 1.0f);
  EXPECT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_EQ(m.Ambient.g, 1.0f);
  EXPECT_EQ(m.Ambient.a, 1.0f);
  EXPECT_EQ(m.Specular.r, 0.0f);
  EXPECT_EQ(m.Specular.a, 1.0f);
  EXPECT_EQ(m.Emissive.a, 0.0f);
  EXPECT_EQ(m.Power, 0.0f);
  g.EndSceneAndPresent();
  auto f = FrontBuffer(g.Device, 320, 240);
  // Each channel is 0x64, which is 100. The test never calls Clear, so the grey is what
  // CreateDevice left; BeginScene keeps the colours, as the black background in the projection
  // test shows.
  EXPECT_EQ(Pixel(f, 320, 0, 0), 0xFF646464u);
  EXPECT_EQ(Pixel(f, 320, 319, 239), 0xFF646464u);
  g.Release();
  EXPECT_EQ(g.Sprite, nullptr);
  EXPECT_EQ(g.Direct3D, nullptr);
}

TEST(TDGraphics, LightsAndAmbient) {
  TDGraphics g;
  g.Init(nullptr);
  ASSERT_TRUE(g.CreateDevice(0, 64, 64, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D16));
  // The direction (0, -3, 4) has length 5 and is expected back normalized as (0, -0.6, 0.8).
  // Colour bytes become fractions of 255, so 51 gives 0.2.
  g.SetDirectionalLight(0, 0, -3, 4, 255, 51, 0);
  D3DLIGHT8 l;
  g.Device->GetLight(0, &l);
  EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(l.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(l.Diffuse.g, 0.2f);
  EXPECT_EQ(l.Diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(l.Direction.y, -0.6f);
  EXPECT_FLOAT_EQ(l.Direction.z, 0.8f);
  EXPECT_EQ(l.Range, 1000.0f);
  EXPECT_EQ(l.Ambient.r, 0.0f);
  g.SetPointLight(1, 1, 2, 3, 7.5f, 0, 255, 0);
  g.Device->GetLight(1, &l);
  EXPECT_EQ(l.Type, D3DLIGHT_POINT);
  EXPECT_EQ(l.Position.z, 3.0f);
  EXPECT_EQ(l.Range, 7.5f);
  // With only the linear term set, the light fades as 1 / distance: a quarter of its strength at
  // distance 4, and nothing beyond Range.
  EXPECT_EQ(l.Attenuation0, 0.0f);
  EXPECT_EQ(l.Attenuation1, 1.0f);
  EXPECT_EQ(l.Attenuation2, 0.0f);
  BOOL on;
  g.Device->GetLightEnable(1, &on);
  EXPECT_TRUE(on);
  g.DisableLight(1);
  g.Device->GetLightEnable(1, &on);
  EXPECT_FALSE(on);
  g.SetAmbient(1, 2, 3);
  DWORD v;
  g.Device->GetRenderState(D3DRS_AMBIENT, &v);
  EXPECT_EQ(v, 0x00010203u);
}

// Clearing with each depth format: the masked half of the stencil survives a clear when the
// format has stencil bits but counts as without (D24X4S4); a format without stencil bits
// (D16) has no stencil test at all. Alike whether the frame is drawn in a window of its size
// or off-screen and scaled into the desktop's window.
TEST(TDGraphics, ClearClearsTheStencilOnlyForStencilFormats) {
  // The field stencil is the answer expected from HasStencil, while maskKept says whether marks
  // made before Clear still block drawing after it. D16 has false for both: there are no bits to
  // report and none to keep a mark.
  struct Case {
    D3DFORMAT depth;
    bool stencil, maskKept;
  } cases[] = {{D3DFMT_D24S8, true, false},
               {D3DFMT_D15S1, true, false},
               {D3DFMT_D24X4S4, false, true},
               {D3DFMT_D16, false, false}};
  for (bool windowed : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.depth) + (windowed ? " in the window" : " scaled"));
      TDGraphics g;
      g.Init(nullptr);
      ASSERT_TRUE(g.CreateDevice(0, 64, 64, windowed, D3DFMT_X8R8G8B8, 1, c.depth));
      EXPECT_EQ(g.HasStencil(), c.stencil);
      IDirect3DDevice8* d = g.Device;
      D3DXMATRIX id;
      // With all three transforms set to identity, the quads' coordinates are clip coordinates: x
      // from -1 to 0 covers pixel columns 0 to 31 of the 64.
      D3DXMatrixIdentity(&id);
      d->SetTransform(D3DTS_VIEW, &id);
      d->SetTransform(D3DTS_PROJECTION, &id);
      d->SetTransform(D3DTS_WORLD, &id);
      // The vertices carry no colour, so with lighting off they are drawn in the default white
      // that the pixel checks look for.
      d->SetRenderState(D3DRS_LIGHTING, FALSE);
      // Stencil 1 on the left half, whatever the clear before.
      d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
      d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
      d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
      DrawQuad(d, -1, -1, 0, 1, 0.5f);
      g.Clear(0, 0, 255);
      // The second quad must only read the stencil, not change it. The reference value is never
      // set and stays at its default of 0, so EQUAL passes just where no mark is left.
      d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
      d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
      DrawQuad(d, -1, -1, 1, 1, 0.5f);  // white where the stencil is 0
      d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
      g.EndSceneAndPresent();
      auto f = FrontBuffer(d, 64, 64);
      // Column 48 lies in the half that was never marked, so it turns white with every format.
      // Column 16 was marked: it stays the blue of the clear if the mark survived, and turns white
      // if it was cleared or no stencil test exists.
      EXPECT_EQ(Pixel(f, 64, 48, 32), 0xFFFFFFFFu);
      EXPECT_EQ(Pixel(f, 64, 16, 32), c.maskKept ? 0xFF0000FFu : 0xFFFFFFFFu);
    }
}

// Aspect 1.0 at 1024 x 768: a square spanning half the view's height spans half the width
// too, so it is drawn 512 pixels wide and 384 high.
TEST(TDGraphics, ProjectionKeepsAspectOneAndStretches) {
  TDGraphics g;
  g.Init(nullptr);
  ASSERT_TRUE(g.CreateDevice(0, 1024, 768, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8));
  g.Clear(0, 0, 0);
  g.BeginScene(1.0f, 1.0f);
  // No light is switched on here. Full ambient light on the white ambient material set by
  // BeginScene is what makes the quad pure white.
  g.SetAmbient(255, 255, 255);
  g.SetCamera(0, 0, -10, 0, 0, 0, 1, 100);
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  g.Device->SetTransform(D3DTS_WORLD, &id);
  // At distance 10, a 45 degree view reaches 10 * tan(22.5°) = 4.14 up from the centre; half of
  // that is 2.07. The square therefore fills columns 256 to 768 and rows 192 to 576, and the
  // checks below sample 6 pixels to either side of each edge.
  float h = 10.0f * std::tan(0.785398f / 2) / 2;
  DrawQuad(g.Device, -h, -h, h, h, 0);
  g.EndSceneAndPresent();
  auto f = FrontBuffer(g.Device, 1024, 768);
  EXPECT_EQ(Pixel(f, 1024, 250, 384), 0xFF000000u);
  EXPECT_EQ(Pixel(f, 1024, 262, 384), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(f, 1024, 762, 384), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(f, 1024, 774, 384), 0xFF000000u);
  EXPECT_EQ(Pixel(f, 1024, 512, 186), 0xFF000000u);
  EXPECT_EQ(Pixel(f, 1024, 512, 198), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(f, 1024, 512, 570), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(f, 1024, 512, 582), 0xFF000000u);
}

// In a window of the frame's size (the frame drawn there) and scaled into the desktop's.
class TDGraphicsScreenshot : public ::testing::TestWithParam<bool> {};

TEST_P(TDGraphicsScreenshot, IsTheLastPresentedFrame) {
  TDGraphics g;
  g.Init(nullptr);
  const UINT W = 40, H = 30;
  ASSERT_TRUE(g.CreateDevice(0, W, H, GetParam(), D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8));
  g.Clear(200, 10, 20);
  // The right and bottom bounds are exclusive, so this marks columns 0 to 9 and rows 0 to 4. A
  // patch in one corner shows up a picture saved upside down or mirrored.
  D3DRECT top{0, 0, 10, 5};
  g.Device->Clear(1, &top, D3DCLEAR_TARGET, D3DCOLOR_XRGB(1, 2, 3), 1.0f, 0);
  g.EndSceneAndPresent();
  g.Clear(0, 255, 0);  // drawn after the present: not in the shot
  std::string path = TempPath("shot.bmp");
  // A file left by an earlier run could otherwise pass for this one's result.
  std::remove(path.c_str());
  g.SaveScreenshot(path);
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good());
  std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  // The two BMP headers take 14 + 40 = 54 bytes. Rows of 32-bit pixels need no padding, so the
  // total is 54 + 40 * 30 * 4 = 4854.
  ASSERT_EQ(bmp.size(), 54u + W * H * 4);
  // Assembled byte by byte, since header fields such as those at 18 and 22 are not aligned to four
  // bytes.
  auto u32 = [&](size_t o) {
    return uint32_t(bmp[o]) | uint32_t(bmp[o + 1]) << 8 | uint32_t(bmp[o + 2]) << 16 |
           uint32_t(bmp[o + 3]) << 24;
  };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32(18), W);
  EXPECT_EQ(u32(22), H);  // bottom-up rows: the picture stands upright
  EXPECT_EQ(bmp[28], 32);
  auto front = FrontBuffer(g.Device, W, H);
  for (UINT y = 0; y < H; ++y)
    for (UINT x = 0; x < W; ++x) {
      // Screen row 0 is the last row in the file: with H = 30 it starts at 54 + 29 * 40 * 4 =
      // 4694.
      uint32_t file = u32(54 + ((H - 1 - y) * W + x) * 4);
      ASSERT_EQ(file, Pixel(front, W, x, y)) << x << "," << y;
      ASSERT_EQ(file >> 24, 0xFFu);
    }
  EXPECT_EQ(u32(54 + ((H - 1) * W) * 4), 0xFF010203u) << "top-left corner";
  EXPECT_EQ(u32(54), 0xFFC80A14u) << "bottom-left corner";

  // A folder that does not exist: nothing written, nothing shown, no failure.
  Boxes boxes;
  std::string missing = TempPath("no-such-folder") + "\\pic1.bmp";
  g.SaveScreenshot(missing);
  EXPECT_TRUE(boxes.seen.empty());
  std::ifstream none(TempPath("no-such-folder") + "/pic1.bmp");
  EXPECT_FALSE(none.good());
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Frames, TDGraphicsScreenshot, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           // The parameter is CreateDevice's windowed argument; these words become
                           // part of the test's name.
                           return p.param ? "InTheWindow" : "ScaledIntoTheWindow";
                         });

TEST(TDGraphics, FailedCreationShowsItsMessageAndEndsTheApplication) {
  Boxes boxes;
  // The terminated flag belongs to the global Application. It is reset first so that only this
  // failure can set it, and again at the end so that later tests do not find it set.
  Application.ResetTerminated();
  TDGraphics g;
  g.Init(nullptr);
  // The zero width and height are what make this creation fail.
  EXPECT_FALSE(g.CreateDevice(0, 0, 0, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8));
  EXPECT_EQ(g.Device, nullptr);
  EXPECT_EQ(g.Sprite, nullptr);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text, "ERROR: Unable to set screen mode.");
  EXPECT_EQ(boxes.seen[0].caption, "Error");
  EXPECT_TRUE(boxes.seen[0].type & MB_ICONERROR);
  EXPECT_TRUE(Application.Terminated());
  Application.ResetTerminated();
}

// With no display at all, creation fails with the adapter message, without a crash or hang.
// Runs in a fresh process so that SDL has not met a display yet.
TEST(TDGraphicsDeathTest, NoDisplayFailsCleanly) {
  // The threadsafe style starts the test program anew for the child, where a plain fork would
  // inherit whatever SDL state earlier tests had set up.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code alone, 0 only if every condition in ok holds. The
  // environment changes stay in the child. Release is called by hand because std::exit does not
  // run the destructors of local objects.
  EXPECT_EXIT(
      {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<MessageBoxRecord> seen;
        SetMessageBoxHook([&](const MessageBoxRecord& r) { seen.push_back(r); });
        TDGraphics g;
        g.Init(nullptr);
        bool made = g.CreateDevice(0, 640, 480, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8);
        bool ok =
            !made && g.Device == nullptr && seen.size() == 1 &&
            seen[0].text == "ERROR: Display adapter does not support all required features." &&
            Application.Terminated();
        g.Release();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
