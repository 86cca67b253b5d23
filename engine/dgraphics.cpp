/*
 * Owns one Direct3D 8 device from set-up to release. Init stores the window and the Direct3D
 * object, and CreateDevice turns them into Device, PresentParams, DepthFormat and Caps for later
 * use. BeginScene and EndSceneAndPresent bracket the drawing of a frame, while camera, projection
 * and lights are device state that holds until set again. The camera, light and frame methods use
 * Device unchecked, so they need a CreateDevice that returned true.
 */
#include "engine/dgraphics.h"

#include <cstring>

#include "platform/win32/application.h"
#include "platform/win32/bitmap.h"
#include "platform/win32/msgbox.h"

TDGraphics::~TDGraphics() {
  // Release nulls its pointers, so an earlier call to it does no harm here. The device holds its
  // own reference to the Direct3D object and can therefore go last.
  Release();
  if (Device) Device->Release();
  Device = nullptr;
}

void TDGraphics::Init(HWND window) {
  Sprite = nullptr;
  Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  Window = window;
}

bool TDGraphics::CreateDevice(UINT adapter, int width, int height, bool windowed,
                              D3DFORMAT fullScreenFormat, int softwareVertexProcessing,
                              D3DFORMAT depthFormat) {
  std::memset(&PresentParams, 0, sizeof PresentParams);
  if (!Direct3D || FAILED(Direct3D->GetAdapterDisplayMode(adapter, &DisplayMode))) {
    // The mode only matters to a windowed device; creation goes on.
    Application.Terminate();
  }
  PresentParams.BackBufferWidth = static_cast<UINT>(width);
  PresentParams.BackBufferHeight = static_cast<UINT>(height);
  // In a window Direct3D 8 needs the back buffer in the desktop's current format; only full screen
  // may use the caller's choice.
  PresentParams.BackBufferFormat = windowed ? DisplayMode.Format : fullScreenFormat;
  PresentParams.BackBufferCount = 1;
  PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  PresentParams.hDeviceWindow = Window;
  PresentParams.Windowed = windowed ? TRUE : FALSE;
  PresentParams.EnableAutoDepthStencil = TRUE;
  PresentParams.AutoDepthStencilFormat = depthFormat;
  PresentParams.Flags = 0;
  // Zero selects the default rate and interval, as a windowed device requires.
  PresentParams.FullScreen_RefreshRateInHz = 0;
  PresentParams.FullScreen_PresentationInterval = 0;
  DepthFormat = depthFormat;

  DWORD behaviour = softwareVertexProcessing != 0 ? D3DCREATE_SOFTWARE_VERTEXPROCESSING
                                                  : D3DCREATE_HARDWARE_VERTEXPROCESSING;
  // Without a Direct3D object the result is set by hand, so the failure branch shows its adapter
  // message instead of calling through null.
  HRESULT hr = Direct3D ? Direct3D->CreateDevice(adapter, D3DDEVTYPE_HAL, Window, behaviour,
                                                 &PresentParams, &Device)
                        : D3DERR_NOTAVAILABLE;
  if (FAILED(hr) || !Device) {
    Device = nullptr;
    const char* text = nullptr;
    // Other result codes leave text null, and the application then ends without a message.
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
      text = "ERROR: Out of video memory.";
    else if (hr == D3DERR_NOTAVAILABLE)
      text = "ERROR: Display adapter does not support all required features.";
    else if (hr == D3DERR_INVALIDCALL)
      text = "ERROR: Unable to set screen mode.";
    if (text) MessageBoxA(Window, text, "Error", MB_OK | MB_ICONERROR);
    Application.Terminate();
    return false;
  }

  Device->GetDeviceCaps(&Caps);
  // Culling counter-clockwise faces means that visible triangles need clockwise vertices.
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  Device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  Clear(100, 100, 100);
  D3DXCreateSprite(Device, &Sprite);
  return true;
}

void TDGraphics::SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                           float targetZ, float zNear, float zFar) {
  D3DXVECTOR3 eye(eyeX, eyeY, eyeZ), at(targetX, targetY, targetZ), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  Device->SetTransform(D3DTS_VIEW, &view);
  SetProjection(zNear, zFar);
}

void TDGraphics::SetProjection(float zNear, float zFar) {
  D3DXMATRIX proj;
  // zNear must be above 0 and differ from zFar, because the depth terms divide by zFar - zNear.
  // zFar maps to depth 1.0, the value Clear writes.
  D3DXMatrixPerspectiveFovLH(&proj, 0.785398f, 1.0f, zNear, zFar);
  Device->SetTransform(D3DTS_PROJECTION, &proj);
}

void TDGraphics::SetDirectionalLight(int index, float x, float y, float z, uint16_t r, uint16_t g,
                                     uint16_t b) {
  D3DLIGHT8 light;
  std::memset(&light, 0, sizeof light);
  light.Type = D3DLIGHT_DIRECTIONAL;
  // 255 becomes 1.0 and 51 becomes 0.2; values above 255 are not clamped and give a brighter
  // light.
  light.Diffuse = {static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                   static_cast<float>(b / 255.0), 0.0f};
  D3DXVECTOR3 dir(x, y, z);
  D3DXVec3Normalize(&dir, &dir);
  light.Direction = dir;
  light.Range = 1000.0f;
  Device->SetLight(static_cast<DWORD>(index), &light);
  Device->LightEnable(static_cast<DWORD>(index), TRUE);
}

void TDGraphics::SetPointLight(int index, float x, float y, float z, float range, int32_t r,
                               int32_t g, int32_t b) {
  D3DLIGHT8 light;
  std::memset(&light, 0, sizeof light);
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                   static_cast<float>(b / 255.0), 0.0f};
  light.Position = {x, y, z};
  light.Range = range;
  // Direct3D divides the colour by 0 + 1 * distance + 0 * distance squared, so at distance 4 a
  // quarter of it arrives.
  light.Attenuation0 = 0.0f;
  light.Attenuation1 = 1.0f;
  light.Attenuation2 = 0.0f;
  Device->SetLight(static_cast<DWORD>(index), &light);
  Device->LightEnable(static_cast<DWORD>(index), TRUE);
}

void TDGraphics::DisableLight(int index) { Device->LightEnable(static_cast<DWORD>(index), FALSE); }

void TDGraphics::SetAmbient(uint8_t r, uint8_t g, uint8_t b) {
  Device->SetRenderState(D3DRS_AMBIENT, (DWORD{r} << 16) | (DWORD{g} << 8) | DWORD{b});
}

void TDGraphics::BeginScene(float diffuse, float ambient) {
  Device->BeginScene();
  // Set again for each scene, since lighting is device state that drawing code may switch off.
  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DMATERIAL8 material;
  std::memset(&material, 0, sizeof material);
  material.Diffuse = {diffuse, diffuse, diffuse, 1.0f};
  material.Ambient = {ambient, ambient, ambient, 1.0f};
  material.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
  material.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
  material.Power = 0.0f;
  Device->SetMaterial(&material);
}

void TDGraphics::EndSceneAndPresent() {
  Device->EndScene();
  Device->Present(nullptr, nullptr, Window, nullptr);
}

void TDGraphics::Clear(int r, int g, int b) {
  DWORD flags = D3DCLEAR_TARGET;
  // Direct3D rejects the whole call if a stencil clear is asked of a format without stencil, so
  // that flag depends on HasStencil.
  if (DepthFormat != 0)
    flags |= HasStencil() ? D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : D3DCLEAR_ZBUFFER;
  Device->Clear(0, nullptr, flags,
                D3DCOLOR_ARGB(255, static_cast<uint32_t>(r), static_cast<uint32_t>(g),
                              static_cast<uint32_t>(b)),
                1.0f, 0);
}

bool TDGraphics::HasStencil() const {
  return DepthFormat == D3DFMT_D24S8 || DepthFormat == D3DFMT_D15S1;
}

void TDGraphics::SaveScreenshot(const std::string& fileName) {
  if (!Device) return;
  TBitmap bitmap;
  D3DDISPLAYMODE mode;
  if (FAILED(Device->GetDisplayMode(&mode))) return;
  // GetFrontBuffer needs an A8R8G8B8 surface as large as the screen, so the size comes from the
  // display mode and not from the back buffer; in a window the picture is the whole desktop.
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(Device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface)))
    return;
  bitmap.SetSize(static_cast<int>(mode.Width), static_cast<int>(mode.Height));
  if (FAILED(Device->GetFrontBuffer(surface))) {
    surface->Release();
    return;
  }
  D3DLOCKED_RECT locked;
  if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    surface->Release();
    return;
  }
  // Copied row by row because Pitch may exceed the 4 * Width bytes of pixels: 800 pixels use 3200
  // bytes, and anything after them is padding.
  for (UINT y = 0; y < mode.Height; ++y)
    std::memcpy(bitmap.ScanLine(static_cast<int>(y)),
                static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                static_cast<size_t>(mode.Width) * 4);
  surface->UnlockRect();
  surface->Release();
  bitmap.SaveToFile(fileName);
}

void TDGraphics::Release() {
  if (Sprite) Sprite->Release();
  Sprite = nullptr;
  if (Direct3D) Direct3D->Release();
  Direct3D = nullptr;
}
