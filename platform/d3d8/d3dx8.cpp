// D3DX's sprite object and texture loading (PNG and JPEG through stb_image).
#include "platform/d3d8/d3dx8.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8impl.h"
#include "platform/d3d8/picture.h"
#include "platform/win32/files.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

class Sprite final : public d3d8::RefCounted<ID3DXSprite> {
 public:
  explicit Sprite(d3d8::Device* device) : device_(device) { device_->AddRef(); }
  ~Sprite() override {
    device_->FlushSprites();
    device_->Release();
  }
  HRESULT Begin() override { return D3D_OK; }
  HRESULT End() override { return D3D_OK; }

  HRESULT Draw(IDirect3DTexture8* texture, const RECT* src, const D3DXVECTOR2* scaling,
               const D3DXVECTOR2* center, float rotation, const D3DXVECTOR2* translation,
               D3DCOLOR color) override {
    auto* t = static_cast<d3d8::Texture*>(texture);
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

bool ReadWhole(const std::string& path, std::vector<unsigned char>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The JPEG reader trusts the symbol counts of a Huffman table to fit its 256 entries; a
// damaged file can claim more. Such a file is refused before it reaches the reader. Every
// table marker in the file is looked at (progressive files define tables between scans; in
// scan data a marker byte is always escaped, so a table marker there is a real one).
bool JpegTablesFit(const unsigned char* d, size_t n) {
  if (n < 2 || d[0] != 0xFF) return true;  // not a JPEG (its start may repeat the 0xFF)
  for (size_t at = 0; at + 1 < n; ++at) {
    if (d[at] != 0xFF || d[at + 1] != 0xC4) continue;
    if (at + 4 > n) return false;
    long left = (static_cast<long>(d[at + 2]) << 8 | d[at + 3]) - 2;
    size_t p = at + 4;
    while (left > 0) {
      unsigned total = 0;
      for (size_t i = 1; i <= 16; ++i) total += p + i < n ? d[p + i] : 0;
      if (total > 256) return false;
      left -= 17 + static_cast<long>(total);
      p += 17 + total;
    }
  }
  return true;
}

// The PNG reader copies each image-data chunk into a buffer it makes on the first non-empty
// one; an empty chunk before that hands the copy a null buffer. Such files are refused.
bool PngChunksFit(const unsigned char* d, size_t n) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < 8 || std::memcmp(d, sig, 8) != 0) return true;  // not a PNG
  bool data = false;
  for (size_t at = 8; at + 8 <= n;) {
    uint32_t len =
        uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
    if (std::memcmp(d + at + 4, "IDAT", 4) == 0) {
      if (len == 0 && !data) return false;
      data = data || len > 0;
    }
    // A chunk cut short: damaged (and the reader would size its buffer by the claim).
    if (len > n - at - 8) return false;
    at += 12 + static_cast<size_t>(len);
  }
  return true;
}

}  // namespace

bool DecodePicture(const unsigned char* data, size_t size, int maxSide, int* width, int* height,
                   std::vector<unsigned char>* rgba) {
  if (!data || size == 0 || size > 0x7FFFFFFF || !JpegTablesFit(data, size) ||
      !PngChunksFit(data, size))
    return false;
  int w = 0, h = 0, comp = 0;
  // Ask for the size first, so a header claiming a huge picture allocates nothing.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp)) return false;
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) return false;
  unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
  if (!pixels) return false;
  rgba->assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  *width = w;
  *height = h;
  return true;
}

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
  std::vector<unsigned char> bytes;
  if (!ReadWhole(ResolvePath(file), bytes)) return D3DERR_NOTAVAILABLE;
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  auto* dev = static_cast<d3d8::Device*>(device);
  if (!DecodePicture(bytes.data(), bytes.size(), dev->maxTextureSize, &w, &h, &rgba))
    return D3DXERR_INVALIDDATA;
  IDirect3DTexture8* tex = nullptr;
  HRESULT hr = device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0,
                                     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
  if (SUCCEEDED(hr)) static_cast<d3d8::Texture*>(tex)->UploadRGBA(rgba.data());
  if (FAILED(hr)) return hr;
  *out = tex;
  return D3D_OK;
}
