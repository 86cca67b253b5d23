// Placeholder until the GL device lands: the Direct3D object exists, a device cannot be made.
#include "platform/d3d8/d3d8.h"

#include <cstring>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/window.h"

namespace {
class Direct3D final : public IDirect3D8 {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
    if (!id) return D3DERR_INVALIDCALL;
    std::memset(id, 0, sizeof *id);
    return D3D_OK;
  }
  UINT GetAdapterModeCount(UINT) override { return 0; }
  HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override {
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                            D3DFORMAT) override {
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return D3DERR_NOTAVAILABLE; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                       IDirect3DDevice8** out) override {
    if (out) *out = nullptr;
    return D3DERR_NOTAVAILABLE;
  }

 private:
  ULONG refs_ = 1;
};
}  // namespace

IDirect3D8* Direct3DCreate8(UINT sdk) { return sdk == D3D_SDK_VERSION ? new Direct3D : nullptr; }

HRESULT D3DXCreateSprite(IDirect3DDevice8*, ID3DXSprite** out) {
  if (out) *out = nullptr;
  return D3DERR_INVALIDCALL;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8*, LPCSTR, IDirect3DTexture8** out) {
  if (out) *out = nullptr;
  return D3DERR_INVALIDCALL;
}

bool VideoInit() { return false; }
HWND GetDeviceWindow() { return nullptr; }
