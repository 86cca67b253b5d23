#pragma once
// Pixel tests: a real device offscreen, frames read back from the front buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "common/devicefixture.h"
#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "platform/win32/msgbox.h"

// Helpers of the drawing tests, kept apart from other tests' helpers in the same program.
namespace drawingtest {

struct Rgb {
  int r, g, b;
};

inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Within 3 of each other on every channel.
inline bool SameColour(Rgb a, Rgb b) { return Near(a, b); }

inline std::ostream& operator<<(std::ostream& o, Rgb c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHook([this](const MessageBoxRecord& r) { Boxes.push_back(r); });
    CreateObjectCaches();
  }
  void TearDown() override {
    Close();
    FreeObjectCaches();
    SetMessageBoxHook(nullptr);
  }
  // A device of w x h pixels with the sprite list, as the game flow makes them.
  void Open(int w, int h) {
    Close();
    Width = w;
    Height = h;
    Graphics = new TDGraphics;
    Graphics->Init(nullptr);
    ASSERT_TRUE(Graphics->CreateDevice(0, w, h, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8));
    SetDevice(Graphics->Device, 1);
    Sprites = new td2dsprites(Graphics->Sprite);
  }
  void Close() {
    delete Sprites;
    Sprites = nullptr;
    // The device goes last, after everything made on it has let go.
    FreeObjectCaches();
    CreateObjectCaches();
    devicefixture::ResetDrawStateCache();
    delete Graphics;
    Graphics = nullptr;
  }
  IDirect3DTexture8* Solid(UINT w, UINT h, uint32_t argb) {
    return devicefixture::SolidTexture(Graphics->Device, w, h, argb);
  }
  ttexture* Cached(const std::string& name, IDirect3DTexture8* texture) {
    return devicefixture::CacheTexture(name, texture);
  }
  // Clears to the colour, draws, presents, and reads the frame back.
  void Frame(uint32_t clearRgb, const std::function<void()>& draw) {
    Graphics->Clear((clearRgb >> 16) & 0xFF, (clearRgb >> 8) & 0xFF, clearRgb & 0xFF);
    Graphics->Device->BeginScene();
    draw();
    Graphics->EndSceneAndPresent();
    ReadFront();
  }
  // Reads the last presented frame into Pixels.
  void ReadFront() {
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(Graphics->Device->CreateImageSurface(static_cast<UINT>(Width),
                                                   static_cast<UINT>(Height), D3DFMT_A8R8G8B8, &s),
              D3D_OK);
    ASSERT_EQ(Graphics->Device->GetFrontBuffer(s), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(s->LockRect(&locked, nullptr, 0), D3D_OK);
    Pixels.assign(static_cast<size_t>(Width) * Height, 0);
    for (int y = 0; y < Height; ++y)
      std::memcpy(&Pixels[static_cast<size_t>(y) * Width],
                  static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                  static_cast<size_t>(Width) * 4);
    s->UnlockRect();
    s->Release();
  }
  Rgb At(int x, int y) const {
    const uint32_t p = Pixels[static_cast<size_t>(y) * Width + x];
    return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
               static_cast<int>(p & 0xFF)};
  }
  // True when the pixel differs from the background colour.
  bool Lit(int x, int y, Rgb background) const { return !Near(At(x, y), background, 8); }

  TDGraphics* Graphics = nullptr;
  td2dsprites* Sprites = nullptr;
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  std::vector<MessageBoxRecord> Boxes;
};

}  // namespace drawingtest
