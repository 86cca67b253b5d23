#pragma once
// Helpers shared by the fixtures that draw on a real offscreen device.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/object3d.h"
#include "platform/d3d8/d3d8.h"

namespace devicefixture {

// A w x h texture of one colour (ARGB) made on dev.
inline IDirect3DTexture8* SolidTexture(IDirect3DDevice8* dev, UINT w, UINT h, uint32_t argb) {
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  if (!t) return nullptr;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                                static_cast<size_t>(y) * locked.Pitch);
    for (UINT x = 0; x < w; ++x) row[x] = argb;
  }
  t->UnlockRect(0);
  return t;
}

// A texture-cache entry under name that holds texture (the cache takes the reference).
inline ttexture* CacheTexture(const std::string& name, IDirect3DTexture8* texture) {
  ttexture* e = new ttexture;
  e->Name = name;
  e->Texture = texture;
  TextureCache->Items.push_back(e);
  return e;
}

// The model drawer's state cache lives for the whole run; each test starts it afresh.
inline void ResetDrawStateCache() {
  CachedColorOp = CachedColorArg1 = CachedColorArg2 = CachedAlphaOp = 0;
  CachedSkinned = false;
  CachedTexture = nullptr;
}

}  // namespace devicefixture
