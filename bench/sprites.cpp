// Sprites: a menu screen of 1,200 outlined glyphs (nine sprite draws each, as outlined text is
// drawn) at 1024 x 768, (a) through the sprite list, the text routines and the stand-in's
// sprite object, and (b) as bare OpenGL drawing the same quads, colours and blending from one
// prepared buffer; neither presents. Every frame is finished before the clock is read. One
// frame of each is read back, and the ratio is printed only when both cover the same pixels
// and pass the same samples. Prints figures; never fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchtools.h"
#include "bench/framerecorder.h"
#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "engine/text.h"
#include "platform/d3d8/benchgl.h"
#include "platform/win32/msgbox.h"

namespace {

using bench::Clock;
using bench::Ms;
constexpr int kWidth = 1024, kHeight = 768, kLines = 40, kColumns = 30, kFrames = 200;

// Takes the text routines' sprite draws and does nothing: their own share of the frame.
class IdleSprite final : public ID3DXSprite {
 public:
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT Begin() override { return D3D_OK; }
  HRESULT Draw(IDirect3DTexture8*, const RECT*, const D3DXVECTOR2*, const D3DXVECTOR2*, float,
               const D3DXVECTOR2*, D3DCOLOR) override {
    ++draws;
    return D3D_OK;
  }
  HRESULT End() override { return D3D_OK; }
  size_t draws = 0;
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

  // The engine's own share: the text routines and the sprite list, no GL.
  IdleSprite idle;
  double engineMs = 0;
  size_t spriteDraws = 0;
  {
    td2dsprites recorded(&idle);
    BuildFont(recorded);
    FontSprites = &recorded;
    Screen();
    spriteDraws = idle.draws;
    const auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) Screen();
    engineMs = Ms(Clock::now() - t0) / kFrames;
  }
  td2dsprites sprites(graphics.Sprite);
  BuildFont(sprites);
  FontSprites = &sprites;

  IDirect3DDevice8* device = graphics.Device;
  auto frameA = [&](IDirect3DDevice8* dev) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
    dev->BeginScene();
    Screen();
    dev->EndScene();
    BenchFinishGL();
  };
  // One frame through the recorder: the quads, colours and texture bare GL draws again.
  frameA(device);
  bench::tframerecorder rec(device);
  ID3DXSprite* const spriteObject = SpriteObject;
  SpriteObject = rec.Sprites(spriteObject);
  frameA(&rec);
  SpriteObject = spriteObject;
  device->Present(nullptr, nullptr, nullptr, nullptr);
  const std::vector<uint32_t> gameFrame = bench::ReadFront(device, kWidth, kHeight);
  BenchBareGL bare(kWidth, kHeight, rec.Meshes, rec.Textures);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  BenchBeginSamples();
  bare.DrawFrame(rec.ClearColor, &identity.m[0][0], BenchLight{}, rec.Draws);
  const uint64_t bareSamples = BenchEndSamples();
  const std::vector<uint32_t> bareFrame = bare.ReadFrame();
  bench::KeepFrame("sprites-game", gameFrame, kWidth);
  bench::KeepFrame("sprites-bare", bareFrame, kWidth);

  // Rounds in turn, so that the load of the machine falls on both alike.
  unsigned draws = 0, states = 0;
  std::vector<double> ours, base, ratio;
  const int rounds = 5, frames = kFrames / rounds;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    for (int f = 0; f < frames; ++f) {
      if (r == 0 && f == 0) BenchTakeDeviceCounters(&draws, &states);
      frameA(device);
      if (r == 0 && f == 0) BenchTakeDeviceCounters(&draws, &states);
    }
    auto t1 = Clock::now();
    for (int f = 0; f < frames; ++f) {
      bare.DrawFrame(rec.ClearColor, &identity.m[0][0], BenchLight{}, rec.Draws);
      BenchFinishGL();
    }
    auto t2 = Clock::now();
    ours.push_back(Ms(t1 - t0) / frames);
    base.push_back(Ms(t2 - t1) / frames);
    ratio.push_back(ours.back() / base.back());
  }

  std::printf("menu screen, %zu sprite draws (%d outlined glyphs) at %dx%d; medians of %d rounds\n",
              spriteDraws, kLines * kColumns, kWidth, kHeight, rounds);
  const bool same =
      bench::SameWork(bench::Covered(gameFrame, rec.ClearColor),
                      bench::Covered(bareFrame, rec.ClearColor), rec.Samples, bareSamples);
  std::printf("  sprite list + stand-in: %.3f ms per frame (goal <= 2 ms)\n", bench::Median(ours));
  std::printf("  of which text routines and sprite list (no GL): %.3f ms\n", engineMs);
  std::printf("  bare GL, one buffer:    %.3f ms per frame\n", bench::Median(base));
  if (same)
    std::printf("  ratio: %.2f (%.2f-%.2f; goal <= 1.3)\n", bench::Median(ratio),
                *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
  std::printf("  GL draw calls per frame: %u, GL state calls: %u (one texture: goal 1 draw)\n",
              draws, states);
  FontSprites = nullptr;
  FreeObjectCaches();
  return 0;
}
