#pragma once
// Our Direct3D 8 stand-in: the objects, calls, states and constants the game uses, with
// Direct3D 8's names, values and argument order, drawn with OpenGL 3.3 core in an SDL2 window.
// Every object is reference counted: AddRef/Release, freed when the count reaches zero.
// Only one device exists at a time; all calls come from one thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8/d3dx8math.h"
#include "platform/win32/windef.h"

constexpr UINT D3D_SDK_VERSION = 220;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---- Result codes -------------------------------------------------------------------------
constexpr HRESULT MAKE_D3DHRESULT(uint32_t code) {
  return static_cast<HRESULT>(0x88760000u | code);
}
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MAKE_D3DHRESULT(380);  // 0x8876017C
constexpr HRESULT D3DERR_NOTFOUND = MAKE_D3DHRESULT(2150);
constexpr HRESULT D3DERR_DEVICELOST = MAKE_D3DHRESULT(2152);
constexpr HRESULT D3DERR_NOTAVAILABLE = MAKE_D3DHRESULT(2154);  // 0x8876086A
constexpr HRESULT D3DERR_INVALIDCALL = MAKE_D3DHRESULT(2156);   // 0x8876086C

// ---- Formats and resources ----------------------------------------------------------------
enum D3DFORMAT : int32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
};

enum D3DRESOURCETYPE : int32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VERTEXBUFFER = 6,
};

enum D3DPOOL : int32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
};

enum D3DDEVTYPE : int32_t {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
  D3DDEVTYPE_SW = 3,
};

enum D3DMULTISAMPLE_TYPE : int32_t { D3DMULTISAMPLE_NONE = 0 };

enum D3DSWAPEFFECT : int32_t {
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3,
};

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x01;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x02;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x08;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;

constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;

constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x02;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x04;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// ---- Vertex formats (FVF bits) ------------------------------------------------------------
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZB1 = 0x006;
constexpr DWORD D3DFVF_XYZB2 = 0x008;
constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_LASTBETA_UBYTE4 = 0x1000;

enum D3DPRIMITIVETYPE : int32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// ---- Transforms ---------------------------------------------------------------------------
enum D3DTRANSFORMSTATETYPE : int32_t {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_WORLD = 256,  // = D3DTS_WORLDMATRIX(0)
};
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(int index) {
  return static_cast<D3DTRANSFORMSTATETYPE>(256 + index);
}
// The bone palette: world matrices 256 .. 256 + D3D8_MAX_WORLD_MATRICES - 1 exist; a model
// reader must not accept a model with more bones. Sized so the palette fits the 1024 vertex
// uniform components OpenGL 3.3 guarantees.
constexpr int D3D8_MAX_WORLD_MATRICES = 64;

// ---- Render states ------------------------------------------------------------------------
enum D3DRENDERSTATETYPE : int32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_COLORVERTEX = 141,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
};
// Render states are indices 0 .. D3D8_RENDERSTATE_COUNT - 1.
constexpr int D3D8_RENDERSTATE_COUNT = 256;

enum D3DZBUFFERTYPE : int32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };

enum D3DCULL : int32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

enum D3DCMPFUNC : int32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DBLEND : int32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};

enum D3DSTENCILOP : int32_t {
  D3DSTENCILOP_KEEP = 1,
  D3DSTENCILOP_ZERO = 2,
  D3DSTENCILOP_REPLACE = 3,
  D3DSTENCILOP_INCRSAT = 4,
  D3DSTENCILOP_DECRSAT = 5,
  D3DSTENCILOP_INVERT = 6,
  D3DSTENCILOP_INCR = 7,
  D3DSTENCILOP_DECR = 8,
};

enum D3DVERTEXBLENDFLAGS : int32_t {
  D3DVBF_DISABLE = 0,
  D3DVBF_1WEIGHTS = 1,
};

// ---- Texture stage states -----------------------------------------------------------------
enum D3DTEXTURESTAGESTATETYPE : int32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
};
// Stage states are indices 0 .. D3D8_STAGESTATE_COUNT - 1 of stages 0 .. D3D8_STAGE_COUNT - 1.
constexpr int D3D8_STAGESTATE_COUNT = 32;
constexpr int D3D8_STAGE_COUNT = 2;

enum D3DTEXTUREOP : int32_t {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_ADD = 7,
  D3DTOP_BLENDFACTORALPHA = 14,
};

// Texture arguments (D3DTA_*).
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTA_TFACTOR = 3;

enum D3DTEXTUREFILTERTYPE : int32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
};

enum D3DTEXTUREADDRESS : int32_t {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_CLAMP = 3,
};

// ---- Lights and material ------------------------------------------------------------------
enum D3DLIGHTTYPE : int32_t {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
};

// Only Diffuse, Position, Direction, Range and the attenuations take effect; a spot light
// lights as a point light. Specular and the light's own Ambient are not drawn.
struct D3DLIGHT8 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};
// Lights 0 .. D3D8_MAX_LIGHTS - 1 exist; at most that many are on at once.
constexpr int D3D8_MAX_LIGHTS = 4;

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};

// ---- Records ------------------------------------------------------------------------------
struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT FullScreen_PresentationInterval;
};

// Only the fields the game reads are filled; the rest are zero.
struct D3DCAPS8 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxActiveLights;
  DWORD MaxVertexBlendMatrices;
  DWORD MaxVertexBlendMatrixIndex;
  DWORD MaxPrimitiveCount;
  DWORD MaxStreams;
};

struct D3DADAPTER_IDENTIFIER8 {
  char Driver[512];
  char Description[512];
  DWORD VendorId;
  DWORD DeviceId;
  DWORD SubSysId;
  DWORD Revision;
  DWORD WHQLLevel;
};

struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width;
  UINT Height;
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};

struct D3DRECT {
  LONG x1, y1, x2, y2;
};

struct RGNDATA;

// ---- Objects ------------------------------------------------------------------------------
struct IUnknown8 {
  virtual ULONG AddRef() = 0;
  // Drops one reference; the object is freed when none is left. Returns the count left.
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown8() = default;
};

// A vertex buffer: Length bytes of vertices in one FVF layout, kept in GL memory.
struct IDirect3DVertexBuffer8 : IUnknown8 {
  // Gives a pointer to bytes OffsetToLock .. OffsetToLock + SizeToLock (0 = to the end);
  // what is written there reaches the GL buffer at Unlock. Fails with D3DERR_INVALIDCALL on a
  // range outside the buffer or a buffer already locked.
  virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

struct IDirect3DBaseTexture8 : IUnknown8 {};

// A 2D texture of one level (no mip maps), A8R8G8B8 in memory (bytes B, G, R, A per texel),
// (0, 0) the top-left texel; sampled with linear filtering and wrap addressing.
struct IDirect3DTexture8 : IDirect3DBaseTexture8 {
  virtual DWORD GetLevelCount() = 0;
  virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  // Level 0 only. The rows lie top row first, Pitch bytes apart; written texels reach the
  // GL texture at UnlockRect (not with D3DLOCK_READONLY).
  virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                           DWORD Flags) = 0;
  virtual HRESULT UnlockRect(UINT Level) = 0;
};

// An image surface in system memory (A8R8G8B8, top row first); the target of GetFrontBuffer.
struct IDirect3DSurface8 : IUnknown8 {
  virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

// The device: a full-screen window (windowed: a window of the back buffer's size). Where the
// frame fits the window unscaled it is drawn straight into the window, centred; otherwise into
// an off-screen frame of the back buffer's size, which Present scales into the window (aspect
// kept). Either way the rest of the window is black. A back buffer without alpha (X8R8G8B8,
// R5G6B5) keeps none: blending reads its alpha as opaque. Render and stage states start at
// Direct3D 8's defaults and are applied to GL at draw time.
struct IDirect3DDevice8 : IUnknown8 {
  virtual HRESULT GetDeviceCaps(D3DCAPS8* pCaps) = 0;
  // The mode the device was created with (back-buffer size and format).
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // Count/pRects: 0/null clears the whole target; rectangles are in back-buffer pixels.
  virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                        DWORD Stencil) = 0;
  // Shows the frame; it becomes the front buffer (kept apart, since the swap discards the
  // window's back buffer). Waits for vertical sync on a real display.
  virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                          const RGNDATA* pDirtyRegion) = 0;

  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
  virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
  virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                       DWORD* pValue) = 0;
  virtual HRESULT SetLight(DWORD Index, const D3DLIGHT8* pLight) = 0;
  virtual HRESULT GetLight(DWORD Index, D3DLIGHT8* pLight) = 0;
  virtual HRESULT LightEnable(DWORD Index, BOOL Enable) = 0;
  virtual HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL8* pMaterial) = 0;

  // The device holds a reference on the texture while it is set; null unsets (samples white).
  virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) = 0;
  virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) = 0;
  // Stream 0 only; the device holds a reference on the buffer while it is set.
  virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                  UINT Stride) = 0;
  // Handle is an FVF code: D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1 or
  // D3DFVF_XYZB2|D3DFVF_LASTBETA_UBYTE4|D3DFVF_NORMAL|D3DFVF_TEX1 (and XYZ with DIFFUSE/TEX1).
  virtual HRESULT SetVertexShader(DWORD Handle) = 0;
  virtual HRESULT GetVertexShader(DWORD* pHandle) = 0;
  // Draws from stream 0 with the current FVF. Fails with D3DERR_INVALIDCALL when no stream is
  // set or the vertices lie outside the buffer.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                UINT PrimitiveCount) = 0;

  virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                     IDirect3DVertexBuffer8** ppVertexBuffer) = 0;
  // Levels must be 0 or 1 (one level); Format D3DFMT_A8R8G8B8 or D3DFMT_X8R8G8B8.
  virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                D3DPOOL Pool, IDirect3DTexture8** ppTexture) = 0;
  // Format D3DFMT_A8R8G8B8 only.
  virtual HRESULT CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                     IDirect3DSurface8** ppSurface) = 0;
  // Copies the last presented frame into an A8R8G8B8 surface of the display mode's size
  // (alpha 255 everywhere). Before the first Present the front buffer is black.
  virtual HRESULT GetFrontBuffer(IDirect3DSurface8* pDestSurface) = 0;
};

// What the Direct3D object answers about one adapter. The machine's own description is one
// adapter: the display SDL's video driver gives (offscreen included), its modes (see
// EnumAdapterModes), X8R8G8B8 and R5G6B5 when a GL 3.3 context can be made, the depth-stencil
// formats that context stands in for, and GL_MAX_TEXTURE_SIZE.
struct tadapterdescription {
  std::string Description;                          // the identifier's description text
  std::vector<D3DDISPLAYMODE> Modes;                // in enumeration order, repeats included
  std::vector<D3DFORMAT> DisplayFormats;            // display = back-buffer formats the HAL takes
  std::vector<D3DFORMAT> DepthFormats;              // depth-stencil formats on any of those
  DWORD MaxTextureWidth = 0, MaxTextureHeight = 0;  // 0: the HAL's caps cannot be fetched
};
// Tests: from now on every Direct3D object answers the adapter queries from adapters (in
// place of this machine's); nullopt goes back to the machine. Device creation is not affected.
void SetAdapterDescription(std::optional<std::vector<tadapterdescription>> adapters);

// The adapter queries answer from the adapter description above (adapter numbers count in its
// list; a number past its end is D3DERR_INVALIDCALL).
struct IDirect3D8 : IUnknown8 {
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                       D3DADAPTER_IDENTIFIER8* pIdentifier) = 0;
  // The machine's modes over all formats: every size in the game's range in X8R8G8B8, then in
  // R5G6B5.
  virtual UINT GetAdapterModeCount(UINT Adapter) = 0;
  virtual HRESULT EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
  // The desktop's mode (adapter 0 only, always the machine's).
  virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  // Succeeds for the HAL when the display format equals the back-buffer format and is one of
  // the adapter's display formats.
  virtual HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                  D3DFORMAT BackBufferFormat, BOOL Windowed) = 0;
  // The adapter format must be one of the display formats. With D3DUSAGE_DEPTHSTENCIL and
  // D3DRTYPE_SURFACE: succeeds for the adapter's depth-stencil formats; otherwise for
  // A8R8G8B8 and X8R8G8B8 textures and surfaces. D3DERR_NOTAVAILABLE for the others.
  virtual HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                    DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
  // The HAL's caps: the maximum texture size of the description, and the fixed limits of
  // the stand-in's pipeline.
  virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) = 0;
  // Makes the window (full screen on the desktop), the GL context and the off-screen frames.
  // D3DERR_NOTAVAILABLE when there is no display or no GL 3.3 context; D3DERR_INVALIDCALL for
  // bad parameters (zero size, unknown format, a device already existing).
  virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                               DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                               IDirect3DDevice8** ppReturnedDeviceInterface) = 0;
};

// Returns the Direct3D object, or null when SDKVersion is not D3D_SDK_VERSION.
IDirect3D8* Direct3DCreate8(UINT SDKVersion);
