// Sprites: a menu screen of 1,200 outlined glyphs (nine sprite draws each, as outlined text is
// drawn) at 1024 x 768, (a) through the sprite list, the text routines and the stand-in's
// sprite object, and (b) as bare OpenGL drawing the same quads from one prepared buffer.
// Every frame is finished before the clock is read. Prints figures; never fails.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "engine/text.h"
#include "platform/d3d8/benchgl.h"
#include "platform/win32/msgbox.h"
#include "bench/benchtools.h"

namespace {

using bench::Clock;
using bench::Ms;
constexpr int kWidth = 1024, kHeight = 768, kLines = 40, kColumns = 30, kFrames = 200;

// Keeps the quads the text routines hand the sprite object, to build the baseline from.
struct Quad {
  RECT source;
  float sx, sy, x, y;
};

class RecordingSprite final : public ID3DXSprite {
 public:
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT Begin() override { return D3D_OK; }
  HRESULT Draw(IDirect3DTexture8*, const RECT* src, const D3DXVECTOR2* scaling, const D3DXVECTOR2*,
               float, const D3DXVECTOR2* at, D3DCOLOR) override {
    quads.push_back(Quad{*src, scaling ? scaling->x : 1, scaling ? scaling->y : 1, at->x, at->y});
    return D3D_OK;
  }
  HRESULT End() override { return D3D_OK; }
  std::vector<Quad> quads;
  ULONG refs = 1;
};

// The menu screen: 40 lines of 30 characters, outlined, in the 1600 x 1200 layout.
void Screen() {
  static const std::string line = "THE-QUICK-BROWN-FOX:jumps.0123";  // 30 glyphs, no spaces
  for (int i = 0; i < kLines; ++i)
    DrawOutlinedText(ScaleX(40), ScaleY(20 + i * 29), line, 255, 0xFFD080, FontBase, false, 1.0f,
                     0x000000);
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SetMessageBoxHook([](const MessageBoxRecord& r) { std::printf("box: %s\n", r.text.c_str()); });
  ScreenWidth = kWidth;
  ScreenHeight = kHeight;
  LayoutScaleX = static_cast<float>(kWidth / 1600.0);
  LayoutScaleY = static_cast<float>(kHeight / 1200.0);

  TDGraphics graphics;
  if (!bench::OpenDevice(graphics, kWidth, kHeight)) return 0;
  // The font picture: 256 x 128 texels, each glyph box a soft-edged white block.
  const int texSize = 256;
  std::vector<uint32_t> font(static_cast<size_t>(texSize) * texSize);
  for (int y = 0; y < texSize; ++y)
    for (int x = 0; x < texSize; ++x)
      font[static_cast<size_t>(y) * texSize + x] =
          ((x + y) % 7 == 0 ? 0x80u : 0xFFu) << 24 | 0xFFFFFF;
  ttexture* entry = new ttexture;
  entry->Name = FontPicture;
  graphics.Device->CreateTexture(texSize, texSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                 &entry->Texture);
  D3DLOCKED_RECT locked;
  if (entry->Texture && SUCCEEDED(entry->Texture->LockRect(0, &locked, nullptr, 0))) {
    for (int y = 0; y < texSize; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                  &font[static_cast<size_t>(y) * texSize], texSize * 4);
    entry->Texture->UnlockRect(0);
  }
  TextureCache->Items.push_back(entry);

  // The quads of one screen, recorded.
  RecordingSprite recorder;
  double engineMs = 0;
  std::vector<Quad> quads;
  {
    td2dsprites recorded(&recorder);
    BuildFont(recorded);
    FontSprites = &recorded;
    Screen();
    quads = recorder.quads;
    // The engine's own share: the text routines and the sprite list, no GL.
    const auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
      recorder.quads.clear();
      Screen();
    }
    engineMs = Ms(Clock::now() - t0) / kFrames;
  }
  td2dsprites sprites(graphics.Sprite);
  BuildFont(sprites);
  FontSprites = &sprites;

  // (a) the game's way.
  unsigned draws = 0, states = 0;
  double ours = 0;
  for (int f = 0; f < kFrames + 10; ++f) {
    const auto t0 = Clock::now();
    graphics.Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
    graphics.Device->BeginScene();
    BenchTakeDeviceCounters(&draws, &states);
    Screen();
    graphics.Device->EndScene();
    BenchTakeDeviceCounters(&draws, &states);
    BenchFinishGL();
    if (f >= 10) ours += Ms(Clock::now() - t0);
  }

  // (b) bare GL: the same quads in one prepared buffer, one draw.
  BenchMesh mesh;
  const float z0 = 0.9f;
  for (size_t i = 0; i < quads.size(); ++i) {
    const Quad& q = quads[i];
    const float x0 = q.x, y0 = q.y;
    const float x1 = x0 + (q.source.right - q.source.left) * q.sx;
    const float y1 = y0 + (q.source.bottom - q.source.top) * q.sy;
    const float u0 = q.source.left / float(texSize), u1 = q.source.right / float(texSize);
    const float v0 = q.source.top / float(texSize), v1 = q.source.bottom / float(texSize);
    const float z = z0 - static_cast<float>(i) * 1e-5f;  // later quads in front, as drawn
    auto v = [&](float x, float y, float u, float w) {
      return BenchVertex{x, y, z, 1.0f, {0, 0, 0, 0}, 0, 0, -1, u, w};
    };
    // Clockwise on screen: the front side.
    for (const BenchVertex& p : {v(x0, y0, u0, v0), v(x1, y0, u1, v0), v(x1, y1, u1, v1),
                                 v(x0, y0, u0, v0), v(x1, y1, u1, v1), v(x0, y1, u0, v1)})
      mesh.vertices.push_back(p);
  }
  BenchBareGL bare(kWidth, kHeight, {mesh}, {font}, texSize);
  // Pixels to clip space (row vectors): x' = 2x / W - 1, y' = 1 - 2y / H.
  D3DXMATRIX pixels;
  D3DXMatrixIdentity(&pixels);
  pixels._11 = 2.0f / kWidth;
  pixels._22 = -2.0f / kHeight;
  pixels._41 = -1;
  pixels._42 = 1;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const std::vector<BenchDraw> list = {BenchDraw{0, 0, 1, &identity.m[0][0]}};
  double base = 0;
  for (int f = 0; f < kFrames + 10; ++f) {
    const auto t0 = Clock::now();
    bare.DrawFrame(&pixels.m[0][0], list);
    BenchFinishGL();
    if (f >= 10) base += Ms(Clock::now() - t0);
  }

  ours /= kFrames;
  base /= kFrames;
  std::printf("menu screen, %zu sprite draws (%d outlined glyphs) at %dx%d\n", quads.size(),
              kLines * kColumns, kWidth, kHeight);
  std::printf("  sprite list + stand-in: %.3f ms per frame (goal <= 2 ms)\n", ours);
  std::printf("  of which text routines and sprite list (no GL): %.3f ms\n", engineMs);
  std::printf("  bare GL, one buffer:    %.3f ms per frame\n", base);
  std::printf("  ratio: %.2f (goal <= 1.3)\n", base > 0 ? ours / base : 0.0);
  std::printf("  GL draw calls per frame: %u, GL state calls: %u (one texture: goal 1 draw)\n",
              draws, states);
  FontSprites = nullptr;
  FreeObjectCaches();
  return 0;
}
