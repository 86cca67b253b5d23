// D3DX's sprite object and texture loading (the pictures are read and decoded in preload.cpp).
#include "platform/d3d8/d3dx8.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8impl.h"
#include "platform/d3d8/preload.h"
#include "platform/win32/files.h"

namespace {

// Draws sprites and makes textures from picture files, both on top of the GL-backed device. A
// sprite turns each Draw into two triangles and queues them on the device, which owns the batch,
// so Begin and End have nothing to do. Texture creation takes a decoded picture from the preloads,
// or has it decoded on the spot, then uploads it. Preloading resolves names the same way as
// creation does, so a file preloaded under one name is found again.
class Sprite final : public d3d8::RefCounted<ID3DXSprite> {
 public:
  explicit Sprite(d3d8::Device* device) : device_(device) { device_->AddRef(); }
  ~Sprite() override {
    // The flush has to come first: the release may drop the last reference and delete the device.
    device_->FlushSprites();
    device_->Release();
  }
  HRESULT Begin() override { return D3D_OK; }
  HRESULT End() override { return D3D_OK; }

  HRESULT Draw(IDirect3DTexture8* texture, const RECT* src, const D3DXVECTOR2* scaling,
               const D3DXVECTOR2* center, float rotation, const D3DXVECTOR2* translation,
               D3DCOLOR color) override {
    auto* t = static_cast<d3d8::Texture*>(texture);
    // A null texture counts as 1 x 1, so scaling alone gives the size in pixels: (20, 10) draws a
    // 20 x 10 rectangle.
    float tw = t ? static_cast<float>(t->width) : 1.0f;
    float th = t ? static_cast<float>(t->height) : 1.0f;
    float l = 0, top = 0, r = tw, b = th;
    if (src) {
      l = static_cast<float>(src->left), top = static_cast<float>(src->top);
      r = static_cast<float>(src->right), b = static_cast<float>(src->bottom);
    }
    float sx = scaling ? scaling->x : 1.0f, sy = scaling ? scaling->y : 1.0f;
    float w = (r - l) * sx, h = (b - top) * sy;
    float cx = center ? center->x : 0.0f, cy = center ? center->y : 0.0f;
    float ox = translation ? translation->x : 0.0f, oy = translation ? translation->y : 0.0f;
    float cs = std::cos(rotation), sn = std::sin(rotation);
    // Corners arrive already scaled, so the rotation centre is in scaled pixels. With y pointing
    // down, a positive angle turns clockwise on screen. Texture coordinates come from the unscaled
    // source: left 32 in a 128 wide texture gives u = 0.25.
    auto place = [&](float x, float y, float u, float v) {
      float px = x, py = y;
      if (rotation != 0.0f) {
        float dx = x - cx, dy = y - cy;
        px = cx + dx * cs - dy * sn;
        py = cy + dx * sn + dy * cs;
      }
      return d3d8::SpriteVertex{px + ox, py + oy, u / tw, v / th, color};
    };
    d3d8::SpriteVertex a = place(0, 0, l, top), bq = place(w, 0, r, top), c = place(w, h, r, b),
                       d = place(0, h, l, b);
    const d3d8::SpriteVertex quad[6] = {a, bq, c, a, c, d};
    device_->QueueSprite(t, quad);
    return D3D_OK;
  }

 private:
  d3d8::Device* device_;
};

}  // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice8* device, ID3DXSprite** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  *out = new Sprite(static_cast<d3d8::Device*>(device));
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, LPCSTR file, IDirect3DTexture8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device || !file) return D3DERR_INVALIDCALL;
  auto* dev = static_cast<d3d8::Device*>(device);
  const tpicture picture = LoadPicture(ResolvePath(file), dev->maxTextureSize);
  if (picture.Result == tpicture::Missing) return D3DERR_NOTAVAILABLE;
  if (picture.Result == tpicture::Damaged) return D3DXERR_INVALIDDATA;
  IDirect3DTexture8* tex = nullptr;
  HRESULT hr =
      device->CreateTexture(static_cast<UINT>(picture.Width), static_cast<UINT>(picture.Height), 1,
                            0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
  // On failure tex is still null, so only a created texture is uploaded to.
  if (SUCCEEDED(hr)) static_cast<d3d8::Texture*>(tex)->UploadRGBA(picture.Rgba.data());
  if (FAILED(hr)) return hr;
  *out = tex;
  return D3D_OK;
}

void PreloadTextureFiles(const std::vector<std::string>& files) {
  int maxSide = 0;
  if (d3d8::Device* device = d3d8::CurrentDevice()) {
    maxSide = device->maxTextureSize;
  } else if (IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION)) {
    D3DCAPS8 caps{};
    // One limit serves both sides, so the smaller is taken: 8192 x 4096 gives 4096.
    if (d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps) == D3D_OK)
      maxSide = static_cast<int>(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight));
    d3d->Release();
  }
  // If no limit was found, maxSide is 0, which drops every earlier preload and queues nothing.
  PreloadPictures(files, maxSide);
}
