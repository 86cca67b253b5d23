// The Direct3D object: the one adapter, its modes and checks, and device creation.
#include "platform/d3d8/d3d8.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d8/d3d8impl.h"
#include "platform/d3d8/window.h"
#include "platform/win32/msgbox.h"

namespace {

bool g_videoTried = false, g_videoOk = false;
SDL_Window* g_window = nullptr;
unsigned g_generation = 0;
std::string g_caption = "Tarnwick";

// What a GL context of this machine offers, asked once with a hidden window.
struct GLProbe {
  bool done = false, ok = false;
  GLint maxTexture = 0;
  std::string renderer;
} g_probe;

// alpha: the window's buffer gets an alpha channel.
void SetGLAttributes(bool alpha = false) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha ? 8 : 0);
}

// Keeps every library loaded so far (the GL driver among them) mapped for the rest of the run:
// SDL would unload the driver with the last window, and the next device would pay for loading
// it again; and leak checkers can still name the driver's blocks at exit.
void KeepLibrariesLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

void Probe() {
  if (g_probe.done) return;
  if (!VideoInit()) return;  // tried again later, when a display may exist
  g_probe.done = true;
  if (d3d8::CurrentDevice()) {
    // The device's own context answers.
    g_probe.ok = true;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g_probe.maxTexture);
    const GLubyte* r = glGetString(GL_RENDERER);
    g_probe.renderer = r ? reinterpret_cast<const char*>(r) : "";
    return;
  }
  SetGLAttributes();
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (c) {
    KeepLibrariesLoaded();
    g_probe.ok = true;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g_probe.maxTexture);
    const GLubyte* r = glGetString(GL_RENDERER);
    g_probe.renderer = r ? reinterpret_cast<const char*>(r) : "";
    SDL_GL_MakeCurrent(w, nullptr);
    SDL_GL_DeleteContext(c);
  }
  SDL_DestroyWindow(w);
}

// The GL context that the next device takes, made ahead on a hidden window of the device's GL
// attributes (any window made with them can take it), with the present's copy of a frame
// compiled in it for the frame sizes asked for.
struct tpreparedcontext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool alpha = false;                           // the window buffer's alpha channel
  std::vector<std::pair<bool, bool>> compiled;  // whether width and height are powers of two
} g_prepared;

// What the next device did not take of the context made ahead.
void DropPreparedContext() {
  if (g_prepared.context) SDL_GL_DeleteContext(g_prepared.context);
  if (g_prepared.window) SDL_DestroyWindow(g_prepared.window);
  g_prepared = {};
}

bool PowerOfTwo(UINT n) { return n && !(n & (n - 1)); }

// llvmpipe compiles the code of a drawing state at the first draw that uses it, once in each
// context, and the state of a sampled texture includes whether its sides are powers of two.
// The present copies an off-screen frame into the window: scaled and filtered where the mode's
// size is not the window's, pixel for pixel where it is but the window's buffers cannot take
// the frame itself. Its first copy takes tens of milliseconds. One copy of each kind from a
// small frame whose sides are powers of two where the game's are compiles both for the context.
void CompilePresentCopies(bool wideIsPowerOfTwo, bool highIsPowerOfTwo) {
  const GLsizei w = wideIsPowerOfTwo ? 8 : 6, h = highIsPowerOfTwo ? 8 : 6;
  GLuint texture = 0, frame = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenFramebuffers(1, &frame);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w + 2, h + 2, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteFramebuffers(1, &frame);
  glDeleteTextures(1, &texture);
}

bool IsColorFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5; }

// The modes offered: the display's own sizes in the game's range and the usual 4:3 sizes,
// each in 32-bit and then in 16-bit colour, since the frame is scaled to the window anyway.
std::vector<D3DDISPLAYMODE> Modes() {
  std::vector<std::pair<UINT, UINT>> sizes = {{640, 480},   {800, 600},  {1024, 768},
                                              {1152, 864},  {1280, 960}, {1280, 1024},
                                              {1400, 1050}, {1600, 1200}};
  UINT refresh = 60;
  if (VideoInit()) {
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.refresh_rate > 0)
      refresh = static_cast<UINT>(dm.refresh_rate);
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      if (SDL_GetDisplayMode(0, i, &dm) != 0) continue;
      if (dm.w >= 640 && dm.w <= 1600 && dm.h >= 480 && dm.h <= 1200)
        sizes.emplace_back(static_cast<UINT>(dm.w), static_cast<UINT>(dm.h));
    }
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<D3DDISPLAYMODE> modes;
  for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
    for (auto& s : sizes) modes.push_back({s.first, s.second, refresh, f});
  return modes;
}

std::optional<std::vector<tadapterdescription>> g_adapters;

// The adapters the queries answer from: the one given by a test, or this machine's one.
std::vector<tadapterdescription> Adapters() {
  if (g_adapters) return *g_adapters;
  Probe();
  tadapterdescription a;
  a.Description = g_probe.renderer.empty() ? "OpenGL display" : g_probe.renderer;
  a.Modes = Modes();
  // Full screen needs the GL context; without one no device can be made.
  if (g_probe.ok) a.DisplayFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  // The frame's depth buffer is 24-bit depth with 8-bit stencil; it stands in for every format
  // with at most that much of either, but not for the 1- and 4-bit stencils.
  a.DepthFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D32};
  if (g_probe.ok)
    a.MaxTextureWidth = a.MaxTextureHeight = static_cast<DWORD>(std::max(g_probe.maxTexture, 0));
  return {a};
}

bool Holds(const std::vector<D3DFORMAT>& formats, D3DFORMAT f) {
  return std::find(formats.begin(), formats.end(), f) != formats.end();
}

class Direct3D final : public d3d8::RefCounted<IDirect3D8> {
 public:
  UINT GetAdapterCount() override { return static_cast<UINT>(Adapters().size()); }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
    const auto adapters = Adapters();
    if (adapter >= adapters.size() || !id) return D3DERR_INVALIDCALL;
    std::memset(id, 0, sizeof *id);
    std::snprintf(id->Driver, sizeof id->Driver, "OpenGL 3.3");
    std::snprintf(id->Description, sizeof id->Description, "%s",
                  adapters[adapter].Description.c_str());
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter) override {
    const auto adapters = Adapters();
    return adapter < adapters.size() ? static_cast<UINT>(adapters[adapter].Modes.size()) : 0;
  }

  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    const auto adapters = Adapters();
    if (adapter >= adapters.size() || !out) return D3DERR_INVALIDCALL;
    const auto& modes = adapters[adapter].Modes;
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    if (!VideoInit()) return D3DERR_NOTAVAILABLE;
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) != 0) return D3DERR_NOTAVAILABLE;
    out->Width = static_cast<UINT>(dm.w);
    out->Height = static_cast<UINT>(dm.h);
    out->RefreshRate = dm.refresh_rate > 0 ? static_cast<UINT>(dm.refresh_rate) : 60;
    out->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back,
                          BOOL) override {
    const auto adapters = Adapters();
    if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || display != back ||
        !Holds(adapters[adapter].DisplayFormats, display))
      return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE rtype, D3DFORMAT check) override {
    const auto adapters = Adapters();
    if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
    const tadapterdescription& a = adapters[adapter];
    if (type != D3DDEVTYPE_HAL || !Holds(a.DisplayFormats, adapterFormat))
      return D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_DEPTHSTENCIL)
      return rtype == D3DRTYPE_SURFACE && Holds(a.DepthFormats, check) ? D3D_OK
                                                                       : D3DERR_NOTAVAILABLE;
    bool ok = (rtype == D3DRTYPE_TEXTURE || rtype == D3DRTYPE_SURFACE) &&
              (check == D3DFMT_A8R8G8B8 || check == D3DFMT_X8R8G8B8);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    const auto adapters = Adapters();
    if (adapter >= adapters.size() || !caps) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    const tadapterdescription& a = adapters[adapter];
    if (a.MaxTextureWidth == 0 || a.MaxTextureHeight == 0) return D3DERR_NOTAVAILABLE;
    std::memset(caps, 0, sizeof *caps);
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    caps->MaxTextureWidth = a.MaxTextureWidth;
    caps->MaxTextureHeight = a.MaxTextureHeight;
    caps->MaxActiveLights = D3D8_MAX_LIGHTS;
    caps->MaxVertexBlendMatrices = 2;
    caps->MaxVertexBlendMatrixIndex = D3D8_MAX_WORLD_MATRICES - 1;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxStreams = 1;
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD, D3DPRESENT_PARAMETERS* pp,
                       IDirect3DDevice8** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || !pp) return D3DERR_INVALIDCALL;
    if (!VideoInit()) return D3DERR_NOTAVAILABLE;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (d3d8::CurrentDevice() || pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0 ||
        pp->BackBufferWidth > 16384 || pp->BackBufferHeight > 16384)
      return D3DERR_INVALIDCALL;
    if (!IsColorFormat(pp->BackBufferFormat) && pp->BackBufferFormat != D3DFMT_A8R8G8B8)
      return D3DERR_INVALIDCALL;
    if (pp->EnableAutoDepthStencil && !d3d8::IsDepthFormat(pp->AutoDepthStencilFormat))
      return D3DERR_INVALIDCALL;

    Uint32 flags = SDL_WINDOW_OPENGL;
    int w = static_cast<int>(pp->BackBufferWidth), h = static_cast<int>(pp->BackBufferHeight);
    if (!pp->Windowed) {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_DisplayMode dm;
      if (SDL_GetDesktopDisplayMode(0, &dm) == 0) w = dm.w, h = dm.h;
    }
    // A frame without alpha gets a window with an alpha channel where the display offers one
    // (the device keeps it opaque), so that the frame reads back from it in one copy. The
    // context made ahead, when it was made with the same attributes, is current on this window
    // from now on.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    for (bool alpha : {pp->BackBufferFormat != D3DFMT_A8R8G8B8, false}) {
      SetGLAttributes(alpha);
      window = SDL_CreateWindow(g_caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                w, h, flags);
      if (!window) continue;
      if (g_prepared.context && g_prepared.alpha == alpha &&
          SDL_GL_MakeCurrent(window, g_prepared.context) == 0) {
        context = g_prepared.context;
        g_prepared.context = nullptr;
      }
      if (!context) context = SDL_GL_CreateContext(window);
      if (context) break;
      SDL_DestroyWindow(window);
      window = nullptr;
    }
    DropPreparedContext();
    if (!window) return D3DERR_NOTAVAILABLE;
    KeepLibrariesLoaded();
    // Direct3D's default interval waits for the display; offscreen there is none to wait for.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    SDL_GL_SetSwapInterval(
        offscreen || pp->FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    auto* device = new d3d8::Device(window, context, *pp, ++g_generation);
    HRESULT hr = device->Setup();
    if (FAILED(hr)) {
      device->Release();
      return hr;
    }
    g_window = window;
    if (!g_probe.done) Probe();
    *out = device;
    return D3D_OK;
  }
};

}  // namespace

namespace d3d8 {
void ForgetDeviceWindow() { g_window = nullptr; }
}  // namespace d3d8

void SetAdapterDescription(std::optional<std::vector<tadapterdescription>> adapters) {
  g_adapters = std::move(adapters);
}

bool VideoInit() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return g_videoOk = g_videoTried = true;
  if (g_videoTried && !g_videoOk) {
    // A display may have been given since (tests set the driver); try again then only.
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    const char* disp = std::getenv("DISPLAY");
    const char* way = std::getenv("WAYLAND_DISPLAY");
    if (!(drv && *drv) && !(disp && *disp) && !(way && *way)) return false;
  }
  g_videoTried = true;
  const char* drv = std::getenv("SDL_VIDEODRIVER");
  const char* disp = std::getenv("DISPLAY");
  const char* way = std::getenv("WAYLAND_DISPLAY");
  // With nothing to show on, do not let SDL go looking (a console driver could take over).
  if (!(drv && *drv) && !(disp && *disp) && !(way && *way)) return g_videoOk = false;
  // Ctrl-C and kill must still end the program, so SDL keeps its hands off the signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  g_videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  return g_videoOk;
}

void PrepareDeviceContext(UINT frameWidth, UINT frameHeight) {
  if (d3d8::CurrentDevice() || !VideoInit()) return;
  const std::pair<bool, bool> kind{PowerOfTwo(frameWidth), PowerOfTwo(frameHeight)};
  if (std::find(g_prepared.compiled.begin(), g_prepared.compiled.end(), kind) !=
      g_prepared.compiled.end())
    return;
  if (!g_prepared.context) {
    // The attributes the device asks first for the dialog's modes, which have no alpha.
    for (bool alpha : {true, false}) {
      SetGLAttributes(alpha);
      g_prepared.window = SDL_CreateWindow("", 0, 0, 10, 10, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (!g_prepared.window) return;
      g_prepared.context = SDL_GL_CreateContext(g_prepared.window);
      if (g_prepared.context) {
        g_prepared.alpha = alpha;
        break;
      }
      SDL_DestroyWindow(g_prepared.window);
      g_prepared.window = nullptr;
    }
    if (!g_prepared.context) return;
    KeepLibrariesLoaded();
  }
  // Another context (the adapter's probe) may have been current since.
  if (SDL_GL_MakeCurrent(g_prepared.window, g_prepared.context) != 0) return;
  CompilePresentCopies(kind.first, kind.second);
  g_prepared.compiled.push_back(kind);
}

HWND GetDeviceWindow() { return g_window; }

void SetDeviceWindowCaption(const std::string& caption) {
  g_caption = caption;
  if (g_window) SDL_SetWindowTitle(g_window, g_caption.c_str());
}

std::string DeviceWindowCaption() {
  if (!g_window) return g_caption;
  const char* title = SDL_GetWindowTitle(g_window);
  return title ? title : "";
}

IDirect3D8* Direct3DCreate8(UINT sdk) { return sdk == D3D_SDK_VERSION ? new Direct3D : nullptr; }
