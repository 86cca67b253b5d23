// D3DX's sprite object and texture loading (PNG and JPEG through stb_image).
#include "platform/d3d8/d3dx8.h"

#include <dirent.h>
#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8impl.h"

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

// The name as the game gives it, with '\' as '/'; when that file does not exist, a file of the
// same name in another letter case in the same folder.
std::string LocalPath(const char* name) {
  std::string path = name;
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return path;
  }
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (DIR* d = opendir(dir.empty() ? "/" : dir.c_str())) {
    std::string found;
    while (dirent* e = readdir(d))
      if (strcasecmp(e->d_name, base.c_str()) == 0) {
        found = e->d_name;
        break;
      }
    closedir(d);
    if (!found.empty())
      return (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + found;
  }
  return path;
}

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
  std::vector<unsigned char> bytes;
  if (!ReadWhole(LocalPath(file), bytes)) return D3DERR_NOTAVAILABLE;
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return D3DXERR_INVALIDDATA;
  int w = 0, h = 0, comp = 0;
  unsigned char* rgba =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4);
  if (!rgba) return D3DXERR_INVALIDDATA;
  IDirect3DTexture8* tex = nullptr;
  HRESULT hr = device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0,
                                     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
  if (SUCCEEDED(hr)) static_cast<d3d8::Texture*>(tex)->UploadRGBA(rgba);
  stbi_image_free(rgba);
  if (FAILED(hr)) return hr;
  *out = tex;
  return D3D_OK;
}
