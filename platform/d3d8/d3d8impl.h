#pragma once
// Inside the Direct3D 8 stand-in: the GL-backed objects. Only platform/d3d8 includes this.
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <memory>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3dx8.h"

namespace d3d8 {

class Device;

// The one live device, or null. Objects made by a device only touch GL while it lives.
Device* CurrentDevice();

template <class Base>
class RefCounted : public Base {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ULONG refs_ = 1;
};

class VertexBuffer final : public RefCounted<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, unsigned generation);
  ~VertexBuffer() override;
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  GLuint buffer = 0;
  GLuint vao = 0;
  DWORD vaoFvf = ~0u;  // the layout the VAO was made for
  UINT vaoStride = 0;
  UINT length;

 private:
  DWORD usage_, fvf_;
  D3DPOOL pool_;
  unsigned generation_;
  std::vector<BYTE> shadow_;
  bool locked_ = false;
  UINT lockOffset_ = 0, lockSize_ = 0;
};

class Texture final : public RefCounted<IDirect3DTexture8> {
 public:
  Texture(UINT width, UINT height, D3DFORMAT format, unsigned generation);
  ~Texture() override;
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  // Uploads RGBA bytes (top row first) as the whole image.
  void UploadRGBA(const unsigned char* rgba);

  GLuint name = 0;
  UINT width, height;

 private:
  D3DFORMAT format_;
  unsigned generation_;
  std::vector<BYTE> shadow_;  // B, G, R, A while locked
  bool locked_ = false, readOnly_ = false;
};

class Surface final : public RefCounted<IDirect3DSurface8> {
 public:
  Surface(UINT width, UINT height, D3DFORMAT format);
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  UINT width, height;
  D3DFORMAT format;
  std::vector<BYTE> bits;  // B, G, R, A, top row first
};

// What the sprite object hands the device: one batch of quads with one texture.
struct SpriteVertex {
  float x, y, u, v;
  uint32_t color;  // ARGB
};

class Device final : public RefCounted<IDirect3DDevice8> {
 public:
  Device(SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& pp,
         unsigned generation);
  ~Device() override;
  // Makes the GL objects; false (with the result) when the frame cannot be made.
  HRESULT Setup();

  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* vb, UINT stride) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** out) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** out) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                             IDirect3DSurface8** out) override;
  HRESULT GetFrontBuffer(IDirect3DSurface8* dest) override;

  // Sprites: queue a quad (six vertices) with the texture; sent before any other device call.
  void QueueSprite(Texture* texture, const SpriteVertex quad[6]);
  void FlushSprites();
  // A texture or vertex layout was bound, made or deleted behind the draw path's back.
  // Someone else drew with GL: set program, layout, textures, states and the frame again.
  void ForgetGL() {
    glUnknown_ = true;
    ForgetBindings();
    BindFrame();
  }
  void ForgetBindings() {
    boundTex_[0] = boundTex_[1] = 0;
    boundVao_ = 0;
  }

  unsigned generation;
  GLint maxTextureSize = 0;

  // Counters for the benchmark: GL draw calls and GL state calls since the last reset.
  struct Counters {
    unsigned draws = 0, states = 0;
  } counters;

 private:
  // One compiled variant of the fixed-function program and what it was last given.
  struct Program {
    uint64_t key = 0;
    GLuint name = 0;
    GLint uBones = -1, uViewProj = -1, uAmbient = -1, uLightPos = -1, uLightDiffuse = -1,
          uLightAtt = -1, uTFactor = -1;
    unsigned viewProjVer = 0, lightVer = 0, tfVer = 0;
    unsigned boneVer[D3D8_MAX_WORLD_MATRICES] = {};
  };
  uint64_t DrawKey() const;
  Program* ProgramFor(uint64_t key);
  void ApplyState();
  void ApplyUniforms(Program& p, int blend);
  GLuint WhiteTexture() const { return white_; }

  // Where the next frame goes, from the window's size: straight into the window where it fits
  // there unscaled (and the window's buffers are as deep as the off-screen ones), else into
  // the back off-screen frame, which Present scales into the window.
  void PlaceFrame();
  // Binds the frame's framebuffer and viewport.
  void BindFrame();
  // Clears the window outside the frame's place to black.
  void ClearBars();

  SDL_Window* window_;
  SDL_GLContext context_;
  D3DPRESENT_PARAMETERS pp_;
  // Two off-screen frames: the back one is drawn into when the frame is scaled; after a
  // scaled present the colour of the other holds the front buffer.
  GLuint fbo_[2] = {0, 0}, color_[2] = {0, 0}, depth_ = 0;
  int back_ = 0;  // index of the back frame; the other is the front buffer
  // After a present from the window, the front buffer: read back before the swap, which
  // discards the window's picture (B, G, R, A; GL's rows, bottom up). It goes into a pixel
  // buffer, so that a GPU copies it while the game goes on; only a screenshot waits for it.
  GLuint frontBuffer_ = 0;
  size_t frontBytes_ = 0;
  bool frontRead_ = false;
  // A frame without alpha (X8R8G8B8, R5G6B5): alpha is never written and reads as opaque, as
  // in Direct3D, so the window's picture never shows through where the display honours alpha.
  bool opaque_;
  bool windowHolds_ = false;  // the window's own buffers can take the frame
  bool inWindow_ = false;     // the frame is drawn straight into the window
  // The window's size and the frame's place in it (GL's rows: y counts from the bottom).
  struct Place {
    int windowW = 0, windowH = 0, x = 0, y = 0, w = 0, h = 0;
    bool Bars() const { return w != windowW || h != windowH; }
  } place_;
  std::vector<std::unique_ptr<Program>> programs_;
  Program* current_ = nullptr;
  unsigned viewProjVer_ = 1, lightVer_ = 1, tfVer_ = 1;
  unsigned boneVer_[D3D8_MAX_WORLD_MATRICES];
  GLuint spriteProgram_ = 0, spriteVao_ = 0, spriteVbo_ = 0, white_ = 0;
  GLuint samplers_[D3D8_STAGE_COUNT] = {0, 0}, spriteSampler_ = 0;

  // The mirror of Direct3D's state.
  DWORD rs_[D3D8_RENDERSTATE_COUNT] = {};
  DWORD tss_[D3D8_STAGE_COUNT][D3D8_STAGESTATE_COUNT] = {};
  D3DMATRIX world_[D3D8_MAX_WORLD_MATRICES];
  D3DMATRIX view_, proj_;
  D3DLIGHT8 lights_[D3D8_MAX_LIGHTS] = {};
  bool lightOn_[D3D8_MAX_LIGHTS] = {};
  D3DMATERIAL8 material_ = {};
  Texture* textures_[D3D8_STAGE_COUNT] = {nullptr, nullptr};
  VertexBuffer* stream_ = nullptr;
  UINT stride_ = 0;
  DWORD fvf_ = 0;

  // What GL has been told; a flag per group says the mirror changed since.
  bool rsDirty_ = true, samplerDirty_ = true;
  struct GLState {
    int depthTest = -1, depthMask = -1, blend = -1, cull = -1, stencil = -1;
    GLenum depthFunc = 0, src = 0, dst = 0, cullFace = 0;
    GLenum sfunc = 0, sfail = 0, szfail = 0, spass = 0;
    GLint sref = -1;
    GLuint smask = 0, swmask = 0;
  } gl_;
  bool glUnknown_ = true;  // after the sprites drew: bind program, VAO and textures again
  GLuint boundVao_ = 0;
  GLuint boundTex_[D3D8_STAGE_COUNT] = {0, 0};
  GLint uSpriteSize_ = -1;

  std::vector<SpriteVertex> spriteQuads_;
  Texture* spriteTexture_ = nullptr;
};

// A depth-stencil format the GL frame stands in for.
bool IsDepthFormat(D3DFORMAT f);

// The window's framebuffer from (0, 0), width x height: ARGB, top row first. Leaves the window
// bound for reading.
std::vector<uint32_t> ReadWindow(int width, int height);

}  // namespace d3d8
