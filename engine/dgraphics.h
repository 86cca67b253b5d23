#pragma once
// The graphics device object: one Direct3D 8 device for the whole game, its fixed states,
// and the frame, camera, light and screenshot operations every screen uses.
#include <cstdint>
#include <string>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3dx8.h"

class TDGraphics {
 public:
  // The device's capabilities, fetched once after creation.
  D3DCAPS8 Caps{};
  // The presentation parameters the device was created with.
  D3DPRESENT_PARAMETERS PresentParams{};
  // Focus and device window, also the target of every Present.
  HWND Window = nullptr;
  // The depth-stencil format (a D3DFORMAT value); Clear treats 0 as no depth buffer.
  int32_t DepthFormat = 0;
  // The D3DX sprite object for 2D drawing (released by Release or the destructor).
  ID3DXSprite* Sprite = nullptr;
  // The adapter's display mode, read at creation.
  D3DDISPLAYMODE DisplayMode{};
  // The Direct3D object (released by Release or the destructor).
  IDirect3D8* Direct3D = nullptr;
  // The device (released by the destructor, last).
  IDirect3DDevice8* Device = nullptr;

  TDGraphics() = default;
  TDGraphics(const TDGraphics&) = delete;
  TDGraphics& operator=(const TDGraphics&) = delete;
  // Releases whatever is still held: the sprite object, the Direct3D object, then the device.
  virtual ~TDGraphics();

  // Creates the Direct3D object and keeps the window. Call once, first.
  void Init(HWND window);
  // Creates the device (after Init) and sets the fixed states, clears the frame to grey and
  // makes the sprite object. On failure shows the message for the result code, asks the
  // application to end and returns false; nothing else is set then.
  bool CreateDevice(UINT adapter, int width, int height, bool windowed, D3DFORMAT fullScreenFormat,
                    int softwareVertexProcessing, D3DFORMAT depthFormat);
  // View matrix looking from eye to target with +Y up, then SetProjection(zNear, zFar).
  void SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                 float zNear, float zFar);
  // Perspective projection, field of view pi/4 and aspect 1.0 at every screen size.
  void SetProjection(float zNear, float zFar);
  // Sets and enables a directional light; the direction is normalised, colours are 0..255.
  void SetDirectionalLight(int index, float x, float y, float z, uint16_t r, uint16_t g,
                           uint16_t b);
  // Sets and enables a point light falling off as 1 / distance, nothing beyond range.
  void SetPointLight(int index, float x, float y, float z, float range, int32_t r, int32_t g,
                     int32_t b);
  void DisableLight(int index);
  // The ambient light colour (render state D3DRS_AMBIENT).
  void SetAmbient(uint8_t r, uint8_t g, uint8_t b);
  // Begins the scene with lighting on and a grey material: diffuse d, ambient a (alpha 1.0).
  void BeginScene(float diffuse, float ambient);
  // Ends the scene and presents it.
  void EndSceneAndPresent();
  // Clears the frame to the colour; depth to 1.0, and stencil to 0 when HasStencil.
  void Clear(int r, int g, int b);
  // True exactly for D3DFMT_D24S8 and D3DFMT_D15S1 (D24X4S4 counts as without).
  bool HasStencil() const;
  // Writes the front buffer as a 32-bit BMP of the display mode's size, top row first in the
  // image. Any failure (a folder that does not exist included) writes nothing, shows nothing.
  void SaveScreenshot(const std::string& fileName);
  // Releases the sprite object and the Direct3D object (the device stays till destruction).
  void Release();
};
