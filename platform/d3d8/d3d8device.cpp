// The device: Direct3D 8's fixed-function pipeline as one GL program, its state mirror, the
// frame (in the window or off-screen), and the vertex buffers, textures and surfaces it makes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/d3d8/d3d8impl.h"
#include "platform/d3d8/window.h"
#include "platform/win32/msgbox.h"

namespace d3d8 {
// Defined elsewhere. ~Device calls it as its very last step, once the SDL window is destroyed.
void ForgetDeviceWindow();

namespace {
// The live device, or null. The Device constructor sets it and the destructor clears it; vertex
// buffers and textures reach their device through it, since they keep only a generation number and
// no pointer.
Device* g_device = nullptr;
// Both hooks belong to the program and not to a device, so they stay set when a device is
// destroyed and another is made. Present tests each before the call, so an empty one costs
// nothing.
std::function<void()> g_presentHook;
std::function<void(const std::vector<uint32_t>&, int, int)> g_windowHook;

// The fixed-function pipeline in GLSL. Each combination of vertex blending, lighting, light
// kinds and texture-stage operations is compiled once with those as constants (the prefix
// defines them), so no draw pays for branches on states it does not use.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTex;
layout(location = 3) in float aWeight;
layout(location = 4) in uvec4 aBones;
layout(location = 5) in vec4 aColor;
// Each world matrix as its first three columns (the fourth is 0, 0, 0, 1).
uniform vec4 uBones[3 * MAXW];
uniform mat4 uViewProj;
uniform vec4 uAmbient;     // ambient x material ambient + emissive; alpha: material alpha
uniform vec4 uLightPos[MAXL];      // directional: direction towards the light; point: position
uniform vec4 uLightDiffuse[MAXL];  // light diffuse x material diffuse
uniform vec4 uLightAtt[MAXL];      // attenuation 0, 1, 2, range
out vec4 vDiffuse;
out vec2 vTex;
vec3 xformPos(int b, vec4 p) {
  return vec3(dot(p, uBones[3 * b]), dot(p, uBones[3 * b + 1]), dot(p, uBones[3 * b + 2]));
}
vec3 xformDir(int b, vec3 n) {
  return vec3(dot(n, uBones[3 * b].xyz), dot(n, uBones[3 * b + 1].xyz), dot(n, uBones[3 * b + 2].xyz));
}
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 wp, wn;
#if BLEND == 0
  wp = xformPos(0, p);
  wn = xformDir(0, aNormal);
#else
#if BLEND == 1
  int b0 = int(min(aBones.x, uint(MAXW - 1))), b1 = int(min(aBones.y, uint(MAXW - 1)));
#else
  int b0 = 0, b1 = 1;
#endif
  wp = aWeight * xformPos(b0, p) + (1.0 - aWeight) * xformPos(b1, p);
  wn = aWeight * xformDir(b0, aNormal) + (1.0 - aWeight) * xformDir(b1, aNormal);
#endif
  vec4 clip = uViewProj * vec4(wp, 1.0);
  clip.z = 2.0 * clip.z - clip.w;  // Direct3D's depth 0..1 onto GL's -1..1
  gl_Position = clip;
  vTex = aTex;
#if LIGHTING
  vec3 c = uAmbient.rgb;
  for (int i = 0; i < NDIR; ++i) c += uLightDiffuse[i].rgb * max(0.0, dot(wn, uLightPos[i].xyz));
  for (int i = NDIR; i < NDIR + NPOINT; ++i) {
    vec3 d = uLightPos[i].xyz - wp;
    float dist = length(d);
    float den = uLightAtt[i].x + uLightAtt[i].y * dist + uLightAtt[i].z * dist * dist;
    float att = (dist > uLightAtt[i].w) ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);
    vec3 l = dist > 0.0 ? d / dist : vec3(0.0);
    c += uLightDiffuse[i].rgb * (att * max(0.0, dot(wn, l)));
  }
  vDiffuse = vec4(clamp(c, 0.0, 1.0), clamp(uAmbient.a, 0.0, 1.0));
#else
  vDiffuse = aColor;
#endif
}
)";

// The integers compared in arg() and op() are the raw Direct3D argument and operation values,
// which DrawKey packs and ProgramFor writes into S0, S0A, S1 and S1A. An operation that op() does
// not list acts as "take the first argument". The S1 block sits inside the S0 block because a
// disabled stage ends the chain. An alpha operation of 1 passes the incoming alpha on unchanged.
const char* kFragmentShader = R"(
in vec4 vDiffuse;
in vec2 vTex;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform vec4 uTFactor;
out vec4 fragColor;
vec4 arg(int a, vec4 cur, vec4 tex) {
  if (a == 0) return vDiffuse;
  if (a == 2) return tex;
  if (a == 3) return uTFactor;
  return cur;
}
vec4 op(int o, vec4 a1, vec4 a2) {
  if (o == 2) return a1;
  if (o == 3) return a2;
  if (o == 4) return a1 * a2;
  if (o == 7) return min(a1 + a2, vec4(1.0));
  if (o == 14) return mix(a2, a1, uTFactor.a);
  return a1;
}
vec4 stage(ivec4 st, ivec2 sa, vec4 cur, vec4 tex) {
  vec3 rgb = op(st.x, arg(st.y, cur, tex), arg(st.z, cur, tex)).rgb;
  float a = st.w == 1 ? cur.a : op(st.w, arg(sa.x, cur, tex), arg(sa.y, cur, tex)).a;
  return vec4(rgb, a);
}
void main() {
  vec4 cur = vDiffuse;
#if S0_ON
  cur = stage(S0, S0A, cur, S0_TEX ? texture(uTex0, vTex) : vec4(1.0));
#if S1_ON
  cur = stage(S1, S1A, cur, S1_TEX ? texture(uTex1, vTex) : vec4(1.0));
#endif
#endif
  fragColor = cur;
}
)";

// Sprites arrive in frame pixels with y counted from the top; the shader maps them to clip space
// and flips y. In a 640 x 480 frame the point (320, 120) gives x = 320 / 640 * 2 - 1 = 0 and y = 1
// - 120 / 480 * 2 = 0.5, halfway up the upper half.
const char* kSpriteVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTex;
layout(location = 2) in vec4 aColor;
uniform vec2 uSize;
out vec2 vTex;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0);
  vTex = aTex;
  vColor = aColor;
}
)";

// The vertex colour tints the texture, and its alpha scales the texture's alpha, which
// FlushSprites then uses as the blend factor. An untextured sprite samples the white pixel, so it
// shows its vertex colour alone.
const char* kSpriteFragmentShader = R"(#version 330 core
in vec2 vTex;
in vec4 vColor;
uniform sampler2D uTex0;
out vec4 fragColor;
void main() { fragColor = texture(uTex0, vTex) * vColor; }
)";

// Returns 0 when the source does not compile, after printing the log. GL never gives a shader the
// name 0, so callers can use it as the failure value.
GLuint Compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: shader: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Returns 0 on failure and leaves no shader or program behind in either case. Both stages are
// compiled before the test, so a fault in each is logged in one run.
GLuint Link(const char* vs, const char* fs) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader that is still attached is only marked for deletion; GL frees it together with the
  // program, so the program's owner has just one name to delete.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: program: %s\n", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Values outside the list, zero included, become GL_ALWAYS along with D3DCMP_ALWAYS, so the result
// is always a valid GL enum.
GLenum GLCompare(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// D3DBLEND_ONE has no case of its own: it and any factor not listed come out as GL_ONE.
GLenum GLBlend(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    default:
      return GL_ONE;
  }
}

// The names cross over: Direct3D's INCRSAT is GL_INCR, which stops at the top, while its INCR is
// GL_INCR_WRAP. With 8 stencil bits, 255 plus one stays 255 under the first and becomes 0 under
// the second.
GLenum GLStencilOp(DWORD o) {
  switch (o) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

D3DMATRIX Identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Plain row-by-column product. With Direct3D's row vectors (v * a * b) the left matrix acts first,
// so the view matrix has to be passed before the projection.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Takes one byte of a 0xAARRGGBB colour to 0..1: shift 24 is alpha, 16 red, 8 green and 0 blue.
// For 0xFF804000, shift 16 gives 128 / 255, about 0.502.
inline float Channel(D3DCOLOR c, int shift) { return ((c >> shift) & 0xFF) / 255.0f; }
}  // namespace

// Null before a device exists and after it is gone. A resource must also compare generations
// before it touches GL, because the device found here may be a later one than the device that made
// it.
Device* CurrentDevice() { return g_device; }

// Returns the window's picture with the top row first, each pixel as 0xAARRGGBB. It leaves
// framebuffer 0 bound for reading, so the caller has to bind its own target again; Present does so
// through BindFrame. Width and height must be above zero, and no pixel pack buffer may be bound.
std::vector<uint32_t> ReadWindow(int width, int height) {
  std::vector<uint32_t> rows(static_cast<size_t>(width) * height), picture(rows.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  // GL delivers the bottom row first, so the rows are copied in reverse: with a height of 3,
  // picture row 0 comes from row 2 and row 2 from row 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * width], width,
                &picture[static_cast<size_t>(y) * width]);
  return picture;
}

bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D16 || f == D3DFMT_D32 || f == D3DFMT_D15S1 || f == D3DFMT_D24S8 ||
         f == D3DFMT_D24X8 || f == D3DFMT_D24X4S4;
}

// ---- Vertex buffers -------------------------------------------------------------------------

VertexBuffer::VertexBuffer(UINT len, DWORD usage, DWORD fvf, D3DPOOL pool, unsigned gen)
    : length(len), usage_(usage), fvf_(fvf), pool_(pool), generation_(gen), shadow_(len) {
  // The shadow copy starts out zero-filled and is uploaded as it is, so the GL buffer holds zeros
  // until the first Unlock. The array-buffer binding is not part of a vertex array object, so
  // binding here does not alter a layout that is in use.
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, len, shadow_.data(), GL_STATIC_DRAW);
}

VertexBuffer::~VertexBuffer() {
  Device* d = CurrentDevice();
  // GL names are plain numbers within one context. If the device has been replaced, the same
  // number may belong to an object of the new one, so the names are left alone; they went away
  // with their own context.
  if (d && d->generation == generation_) {
    glDeleteBuffers(1, &buffer);
    if (vao) glDeleteVertexArrays(1, &vao);
    // GL may hand out a deleted name again. A mirror still holding the old number would take the
    // new object for already bound and skip the bind.
    d->ForgetBindings();
  }
}

// Hands out a pointer into the shadow copy, so the caller also sees what was written earlier, and
// GL sees no change until Unlock. Only one lock can be open at a time. A size of 0 means
// everything from the offset to the end.
HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  if (!data || locked_) return D3DERR_INVALIDCALL;
  if (size == 0 && offset <= length) size = length - offset;
  // The offset is tested first so that the unsigned length - offset cannot wrap, and offset + size
  // is never computed, as that sum could overflow. With a length of 100, offset 90 and size 20 are
  // refused, because 20 is more than the 10 bytes left.
  if (offset > length || size > length - offset) return D3DERR_INVALIDCALL;
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = size;
  *data = shadow_.data() + offset;
  return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  Device* d = CurrentDevice();
  // With the device gone or replaced the lock still ends normally, but the data stays in the
  // shadow copy. A lock of zero bytes, at the very end of the buffer, uploads nothing.
  if (d && d->generation == generation_ && lockSize_ > 0) {
    // Queued sprites go out before the contents change, so GL receives the work in the order the
    // program asked for it.
    d->FlushSprites();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, lockOffset_, lockSize_, shadow_.data() + lockOffset_);
  }
  return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage_, pool_, length, fvf_};
  return D3D_OK;
}

// ---- Textures -------------------------------------------------------------------------------

Texture::Texture(UINT w, UINT h, D3DFORMAT format, unsigned gen)
    : width(w), height(h), format_(format), generation_(gen) {
  // The new texture is bound on whichever unit is active, behind the back of the device's mirror;
  // CreateTexture tells the device so afterwards.
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // There is just one level. Naming it as the last keeps the texture complete, where GL's default
  // would expect a full mipmap chain under a mipmapping filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // The storage is four 8-bit channels whatever format_ says. The pixels stay undefined until an
  // upload or an unlock fills them.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
               GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

// Follows the same generation rule as the vertex buffer's destructor: the name is deleted only
// while the device that made it is the current one.
Texture::~Texture() {
  Device* d = CurrentDevice();
  if (d && d->generation == generation_) {
    glDeleteTextures(1, &name);
    d->ForgetBindings();
  }
}

// Replaces the whole image from tightly packed rows of width * 4 bytes, red first. That differs
// from LockRect, whose memory is blue first.
void Texture::UploadRGBA(const unsigned char* rgba) {
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                  GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0 || !desc) return D3DERR_INVALIDCALL;
  *desc = {
      format_, D3DRTYPE_TEXTURE, 0, D3DPOOL_MANAGED, width * height * 4, D3DMULTISAMPLE_NONE, width,
      height};
  return D3D_OK;
}

// Keeps no permanent copy: it reads the whole texture back from GL for every lock, which makes the
// processor wait for the graphics card. A null rectangle means the whole image. A second lock
// before UnlockRect is refused, as is a lock after the device has been replaced.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level != 0 || !locked || locked_) return D3DERR_INVALIDCALL;
  Device* d = CurrentDevice();
  if (!d || d->generation != generation_) return D3DERR_INVALIDCALL;
  LONG x = 0, y = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(width) ||
        rect->bottom > static_cast<LONG>(height) || rect->left > rect->right ||
        rect->top > rect->bottom)
      return D3DERR_INVALIDCALL;
    x = rect->left;
    y = rect->top;
  }
  d->FlushSprites();
  // The bind below bypasses boundTex_, so the device must stop trusting its record of what is
  // bound.
  d->ForgetBindings();
  // The whole image is fetched even for a small rectangle, because UnlockRect sends the whole
  // image back and the pixels outside the rectangle must survive that.
  shadow_.resize(static_cast<size_t>(width) * height * 4);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, shadow_.data());
  locked_ = true;
  readOnly_ = (flags & D3DLOCK_READONLY) != 0;
  locked->Pitch = static_cast<INT>(width * 4);
  // The pitch is that of the full image, so the pointer is moved to the rectangle's corner. In a
  // texture 64 wide, the corner (10, 2) lies at (2 * 64 + 10) * 4 = byte 552.
  locked->pBits = shadow_.data() + (static_cast<size_t>(y) * width + x) * 4;
  return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level != 0 || !locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  Device* d = CurrentDevice();
  // A read-only lock skips the upload, so anything written into its memory is lost.
  if (!readOnly_ && d && d->generation == generation_) {
    d->FlushSprites();
    d->ForgetBindings();
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE, shadow_.data());
  }
  // Gives the memory back at once. The pointer that LockRect handed out is invalid from here on.
  shadow_.clear();
  shadow_.shrink_to_fit();
  return D3D_OK;
}

// ---- Surfaces -------------------------------------------------------------------------------

Surface::Surface(UINT w, UINT h, D3DFORMAT f)
    : width(w), height(h), format(f), bits(static_cast<size_t>(w) * h * 4) {}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format,
           D3DRTYPE_SURFACE,
           0,
           D3DPOOL_SYSTEMMEM,
           width * height * 4,
           D3DMULTISAMPLE_NONE,
           width,
           height};
  return D3D_OK;
}

// The surface lives in ordinary memory, so the pointer leads straight to its pixels and writes
// take effect at once. No lock is recorded, and several may be open together.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (!locked) return D3DERR_INVALIDCALL;
  LONG x = 0, y = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(width) ||
        rect->bottom > static_cast<LONG>(height))
      return D3DERR_INVALIDCALL;
    x = rect->left;
    y = rect->top;
  }
  locked->Pitch = static_cast<INT>(width * 4);
  locked->pBits = bits.data() + (static_cast<size_t>(y) * width + x) * 4;
  return D3D_OK;
}

// There is nothing to send anywhere and no lock state to reset.
HRESULT Surface::UnlockRect() { return D3D_OK; }

// ---- The device -----------------------------------------------------------------------------

Device::Device(SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& pp,
               unsigned gen)
    : generation(gen),
      window_(window),
      context_(context),
      pp_(pp),
      opaque_(pp.BackBufferFormat != D3DFMT_A8R8G8B8) {
  // From here on CurrentDevice finds this object. A second device made while this one lives would
  // take its place.
  g_device = this;
  // Direct3D 8's defaults.
  rs_[D3DRS_ZENABLE] = pp.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs_[D3DRS_FILLMODE] = 3;
  rs_[D3DRS_SHADEMODE] = 2;
  rs_[D3DRS_ZWRITEENABLE] = TRUE;
  rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs_[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs_[D3DRS_STENCILFAIL] = rs_[D3DRS_STENCILZFAIL] = rs_[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs_[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs_[D3DRS_STENCILMASK] = rs_[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs_[D3DRS_LIGHTING] = TRUE;
  rs_[D3DRS_COLORVERTEX] = TRUE;
  for (int s = 0; s < D3D8_STAGE_COUNT; ++s) {
    // Stage 0 starts as texture times the incoming colour, which at stage 0 is the vertex's
    // diffuse colour. The stages after it start disabled, which ends the chain in DrawKey.
    tss_[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    tss_[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    tss_[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
    tss_[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    tss_[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    tss_[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    tss_[s][D3DTSS_ADDRESSU] = tss_[s][D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    tss_[s][D3DTSS_MAGFILTER] = tss_[s][D3DTSS_MINFILTER] = D3DTEXF_POINT;
    tss_[s][D3DTSS_MIPFILTER] = D3DTEXF_NONE;
  }
  for (auto& w : world_) w = Identity();
  for (auto& v : boneVer_) v = 1;
  view_ = proj_ = Identity();
  SDL_Window* win = window_;
  // Static because the two callbacks below run long after the constructor has returned; a local
  // variable captured by reference would be gone by then.
  static int cursorBefore = SDL_ENABLE;
  // The first callback hides the window and shows the cursor, and the second puts both back. They
  // hold a copy of the window pointer, so the destructor must remove them before the window is
  // destroyed.
  SetMessageBoxSurroundings(
      [win] {
        // SDL_QUERY reports the cursor's state without changing it. It has to be read before the
        // next line switches the cursor on, or the second callback would restore the wrong state.
        cursorBefore = SDL_ShowCursor(SDL_QUERY);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_HideWindow(win);
      },
      [win] {
        SDL_ShowWindow(win);
        SDL_ShowCursor(cursorBefore);
      });
}

// The order matters: resources are released while g_device and the context still exist, then the
// device's own GL objects go, then the context, and last the window the context was made for.
Device::~Device() {
  FlushSprites();
  for (auto& t : textures_)
    if (t) t->Release();
  if (stream_) stream_->Release();
  if (spriteTexture_) spriteTexture_->Release();
  spriteTexture_ = nullptr;
  glDeleteFramebuffers(2, fbo_);
  glDeleteBuffers(1, &frontBuffer_);
  glDeleteTextures(2, color_);
  glDeleteRenderbuffers(1, &depth_);
  for (auto& prog : programs_) glDeleteProgram(prog->name);
  glDeleteProgram(spriteProgram_);
  glDeleteVertexArrays(1, &spriteVao_);
  glDeleteBuffers(1, &spriteVbo_);
  glDeleteTextures(1, &white_);
  glDeleteSamplers(D3D8_STAGE_COUNT, samplers_);
  glDeleteSamplers(1, &spriteSampler_);
  // Cleared only after the releases above, since the resources' destructors need the current
  // device to delete their GL names. A resource the program still holds will find no device later
  // and leave its name alone; that name dies with the context.
  g_device = nullptr;
  SetMessageBoxSurroundings(nullptr, nullptr);
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  ForgetDeviceWindow();
}

// Makes every GL object the frame and the sprites need. It needs the context to be current, and
// drawing depends on its success. An early return leaves the objects made so far for the
// destructor to delete.
HRESULT Device::Setup() {
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  GLint maxRb = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
  GLsizei w = static_cast<GLsizei>(pp_.BackBufferWidth),
          h = static_cast<GLsizei>(pp_.BackBufferHeight);
  if (w > maxRb || h > maxRb || w > maxTextureSize || h > maxTextureSize) return D3DERR_INVALIDCALL;
  spriteProgram_ = Link(kSpriteVertexShader, kSpriteFragmentShader);
  // Building the program for the default state here makes a driver that rejects the shaders fail
  // at setup and not at the first draw.
  if (!spriteProgram_ || !ProgramFor(DrawKey())) return D3DERR_NOTAVAILABLE;

  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // One depth and stencil buffer serves both colour textures, so its contents carry over when
  // Present switches between them.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glGenTextures(2, color_);
  glGenFramebuffers(2, fbo_);
  // Two colour textures take turns: back_ is the one being drawn, and the other keeps the last
  // presented frame for GetFrontBuffer. Both start black, so reading the front buffer before the
  // first Present gives a defined picture.
  for (int i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, color_[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_[i], 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      return D3DERR_OUTOFVIDEOMEMORY;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (glGetError() == GL_OUT_OF_MEMORY) return D3DERR_OUTOFVIDEOMEMORY;
  back_ = 0;
  // The window's own buffers take the frame when they are as deep as the off-screen frame
  // (24-bit depth, 8-bit stencil, 8 bits a colour) and not multisampled, and the frame has no
  // alpha of its own to keep.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Asking for the size of an attachment that does not exist is a GL error, so its type is asked
  // first and a missing one counts as 0 bits.
  auto bits = [](GLenum attachment, GLenum size) {
    GLint type = GL_NONE, n = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE)
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &n);
    return n;
  };
  // A window without a back buffer has only the front one to ask about; red bits of 0 at the back
  // show that case.
  const GLenum colour =
      bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) ? GL_BACK_LEFT : GL_FRONT_LEFT;
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  windowHolds_ = bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) >= 24 &&
                 bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) >= 8 &&
                 bits(colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) >= 8 &&
                 bits(colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) >= 8 &&
                 bits(colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) >= 8 && samples == 0 && opaque_;
  // The queries above may have left errors behind. Emptying the queue lets the out-of-memory test
  // at the end judge only what follows.
  while (glGetError() != GL_NO_ERROR) {
  }
  // PlaceFrame must come first, as it sets inWindow_ and the offsets that BindFrame uses.
  PlaceFrame();
  BindFrame();

  // Stands in for a missing texture, for stages and sprites alike: multiplying by white leaves the
  // other factor as it was.
  const uint32_t whitePixel = 0xFFFFFFFF;
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &whitePixel);
  glGenSamplers(D3D8_STAGE_COUNT, samplers_);
  glGenSamplers(1, &spriteSampler_);
  glSamplerParameteri(spriteSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(spriteSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(spriteSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(spriteSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glUseProgram(spriteProgram_);
  uSpriteSize_ = glGetUniformLocation(spriteProgram_, "uSize");
  glUniform1i(glGetUniformLocation(spriteProgram_, "uTex0"), 0);
  // Uniform values stay with their program, and the frame's size does not change during the
  // device's life, so this is set only once.
  glUniform2f(uSpriteSize_, static_cast<float>(w), static_cast<float>(h));

  glGenVertexArrays(1, &spriteVao_);
  glGenBuffers(1, &spriteVbo_);
  glBindVertexArray(spriteVao_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
  glEnableVertexAttribArray(2);
  // GL_BGRA as the component count makes GL read a 0xAARRGGBB value, stored blue first in memory,
  // as red, green, blue, alpha, scaled to 0..1.
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  glBindVertexArray(0);
  // What a vertex without a normal, weight, bones or colour reads.
  glVertexAttrib3f(1, 0, 0, 0);
  glVertexAttrib2f(2, 0, 0);
  // With a weight of 1 the blend is 1 * first matrix + 0 * second, so a vertex without weights
  // simply follows its first matrix.
  glVertexAttrib1f(3, 1.0f);
  glVertexAttribI4ui(4, 0, 0, 0, 0);
  glVertexAttrib4f(5, 1, 1, 1, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Setup has bound its own program, textures and arrays, so the first draw must set everything
  // again and not rely on the mirror.
  glUnknown_ = true;
  return glGetError() == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  // Whatever is not filled in below reads as zero, so the program sees it as not supported.
  std::memset(caps, 0, sizeof *caps);
  caps->DeviceType = D3DDEVTYPE_HAL;
  caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(maxTextureSize);
  caps->MaxActiveLights = D3D8_MAX_LIGHTS;
  // The vertex shader mixes two matrices, with weights w and 1 - w. With indexed blending the
  // vertex chooses those two from the whole set of world matrices.
  caps->MaxVertexBlendMatrices = 2;
  caps->MaxVertexBlendMatrixIndex = D3D8_MAX_WORLD_MATRICES - 1;
  caps->MaxPrimitiveCount = 0xFFFFF;
  caps->MaxStreams = 1;
  return D3D_OK;
}

// Reports the back buffer's size and format and a fixed refresh rate; the monitor is not asked.
HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  mode->Width = pp_.BackBufferWidth;
  mode->Height = pp_.BackBufferHeight;
  mode->RefreshRate = 60;
  mode->Format = pp_.BackBufferFormat;
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  FlushSprites();
  return D3D_OK;
}

HRESULT Device::EndScene() {
  FlushSprites();
  return D3D_OK;
}

// Clears the chosen buffers, over the whole frame or over each rectangle. Depth and stencil
// requests are ignored when the device has no depth buffer. The write masks have to be opened
// first, because glClear obeys them.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
  FlushSprites();
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    // When the back buffer format has no alpha, the frame's alpha is set to 1 whatever the colour
    // says, and the colour mask then keeps draws from changing it.
    glClearColor(Channel(color, 16), Channel(color, 8), Channel(color, 0),
                 opaque_ ? 1.0f : Channel(color, 24));
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) && pp_.EnableAutoDepthStencil) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
    // The mask was set directly, so the mirror is told. Otherwise ApplyState could believe writing
    // was still off and skip turning it off again.
    gl_.depthMask = 1;
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_STENCIL) && pp_.EnableAutoDepthStencil) {
    // Only the low 8 bits count, the depth of the stencil buffer: 0x1FF clears to 0xFF.
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glStencilMask(0xFF);
    gl_.swmask = 0xFF;
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  rsDirty_ = true;  // the write masks may differ from the mirror now
  // Alpha is opened as well, so that the clear can set it to 1 in an opaque frame. BindFrame's
  // mask is put back before either return.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Place& p = place_;
  const bool whole = count == 0 || !rects;
  // The target is the frame: in the window, not the bars beside it.
  if (whole && !(inWindow_ && p.Bars())) {
    glClear(mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, !opaque_);
    return D3D_OK;
  }
  const LONG w = static_cast<LONG>(pp_.BackBufferWidth),
             h = static_cast<LONG>(pp_.BackBufferHeight);
  // In the window the frame starts at the placement's offset; off-screen it starts at 0, 0.
  const int x0 = inWindow_ ? p.x : 0, y0 = inWindow_ ? p.y : 0;
  glEnable(GL_SCISSOR_TEST);
  for (DWORD i = 0; i < (whole ? 1 : count); ++i) {
    const D3DRECT r = whole ? D3DRECT{0, 0, w, h} : rects[i];
    // Rectangles are clipped to the frame; rows count from the top.
    const LONG x1 = std::clamp(r.x1, LONG{0}, w), x2 = std::clamp(r.x2, LONG{0}, w);
    const LONG y1 = std::clamp(r.y1, LONG{0}, h), y2 = std::clamp(r.y2, LONG{0}, h);
    // Turns top-down rows into GL's bottom-up ones: in a frame 480 high, rows 10 to 110 become y =
    // 480 - 110 = 370 with a height of 100. A reversed rectangle gets size 0 and clears nothing,
    // where a negative size would be a GL error.
    glScissor(x0 + x1, y0 + (h - y2), std::max(LONG{0}, x2 - x1), std::max(LONG{0}, y2 - y1));
    glClear(mask);
  }
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, !opaque_);
  return D3D_OK;
}

// Works out where the frame lies in the window and whether it can be drawn there directly. A 640 x
// 480 frame in a 1920 x 1080 window would be 1440 high at full width, which is too much, so it
// becomes 1440 x 1080 with x = (1920 - 1440) / 2 = 240.
void Device::PlaceFrame() {
  Place& p = place_;
  SDL_GL_GetDrawableSize(window_, &p.windowW, &p.windowH);
  const int w = static_cast<int>(pp_.BackBufferWidth), h = static_cast<int>(pp_.BackBufferHeight);
  // Keep the frame's aspect: bars left and right or above and below.
  p.w = p.windowW;
  // The product is taken in 64 bits so that a large window times a large frame cannot overflow.
  p.h = static_cast<int>(static_cast<int64_t>(p.windowW) * h / w);
  if (p.h > p.windowH) {
    p.h = p.windowH;
    p.w = static_cast<int>(static_cast<int64_t>(p.windowH) * w / h);
  }
  p.x = (p.windowW - p.w) / 2;
  p.y = (p.windowH - p.h) / 2;
  // Drawing straight into the window needs a one-to-one fit. Any scaling goes through the
  // off-screen frame and the blit in Present.
  inWindow_ = windowHolds_ && p.w == w && p.h == h;
}

// Makes the frame the target for drawing and reading again, with its colour mask and viewport. It
// must follow whatever binds another framebuffer, or the next draw would land in the wrong place.
void Device::BindFrame() {
  const GLsizei w = static_cast<GLsizei>(pp_.BackBufferWidth),
                h = static_cast<GLsizei>(pp_.BackBufferHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, inWindow_ ? 0 : fbo_[back_]);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, !opaque_);
  if (inWindow_)
    glViewport(place_.x, place_.y, w, h);
  else
    glViewport(0, 0, w, h);
}

// Paints black the parts of the window that the frame does not cover, and leaves framebuffer 0
// bound for drawing. Present calls it every time, since the back buffer's contents are not kept
// across a swap.
void Device::ClearBars() {
  const Place& p = place_;
  if (!p.Bars()) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glClearColor(0, 0, 0, 1);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_SCISSOR_TEST);
  // The frame has no visible area here, so the whole window is cleared.
  if (p.w <= 0 || p.h <= 0) {
    glScissor(0, 0, p.windowW, p.windowH);
    glClear(GL_COLOR_BUFFER_BIT);
  } else if (p.w == p.windowW) {  // above and below
    glScissor(0, 0, p.windowW, p.y);
    glClear(GL_COLOR_BUFFER_BIT);
    // The upper bar takes whatever is left over, so an odd remainder leaves no line uncleared: a
    // window 1025 high with a frame of 960 gets y = 32 and bars of 32 and 33 rows.
    glScissor(0, p.y + p.h, p.windowW, p.windowH - p.y - p.h);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {  // left and right
    glScissor(0, 0, p.x, p.windowH);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(p.x + p.w, 0, p.windowW - p.x - p.w, p.windowH);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, !opaque_);
}

// Ends the frame: draws the pending sprites, blackens the bars, saves the picture as the front
// buffer, swaps, and places the next frame. The arguments are ignored; the whole frame is always
// shown.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  FlushSprites();
  const GLint w = static_cast<GLint>(pp_.BackBufferWidth),
              h = static_cast<GLint>(pp_.BackBufferHeight);
  const Place& p = place_;
  ClearBars();
  if (inWindow_) {
    // The swap discards the window's picture: read it back first, as the front buffer. A
    // window with an alpha channel gives it as it lies, in one copy.
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    if (!frontBuffer_) glGenBuffers(1, &frontBuffer_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, frontBuffer_);
    // Storage is made again only when the size differs, so frame after frame reuses the same
    // memory.
    if (frontBytes_ != bytes) {
      glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
      frontBytes_ = bytes;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // With a pack buffer bound, the null pointer is an offset of 0 into it. GL can then copy
    // without holding up the program; GetFrontBuffer waits for the result only if it is asked for.
    glReadPixels(p.x, p.y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Must be undone before ReadWindow runs below: with a pack buffer still bound, glReadPixels
    // would take its memory pointer for an offset into the buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    frontRead_ = true;
  } else {
    if (p.w > 0 && p.h > 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_[back_]);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // At equal size the pixels are copied exactly; otherwise linear filtering smooths the
      // scaling.
      glBlitFramebuffer(0, 0, w, h, p.x, p.y, p.x + p.w, p.y + p.h, GL_COLOR_BUFFER_BIT,
                        p.w == w && p.h == h ? GL_NEAREST : GL_LINEAR);
    }
    // The frame just drawn becomes the front buffer; the other one is drawn into next.
    back_ ^= 1;
    // Tells GetFrontBuffer to read the off-screen texture and not the pack buffer, which may hold
    // an older frame.
    frontRead_ = false;
  }
  // Comes before the swap, because afterwards the back buffer's contents are undefined. The size
  // test keeps ReadWindow from indexing into empty vectors.
  if (g_windowHook && p.windowW > 0 && p.windowH > 0)
    g_windowHook(ReadWindow(p.windowW, p.windowH), p.windowW, p.windowH);
  SDL_GL_SwapWindow(window_);
  // The window may have been resized since the last frame, so the placement, and with it the
  // choice between window and off-screen, is made anew for each frame.
  PlaceFrame();
  BindFrame();
  // Runs once the next frame's target is bound.
  if (g_presentHook) g_presentHook();
  return D3D_OK;
}

// Only stores the matrix and raises its version number. Each program remembers the versions it was
// last given, and ApplyUniforms uploads what differs at the next draw. States from 256 up are the
// world matrices, so 258 is world_[2].
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
  if (!m) return D3DERR_INVALIDCALL;
  FlushSprites();
  if (state == D3DTS_VIEW) {
    view_ = *m;
    ++viewProjVer_;
  } else if (state == D3DTS_PROJECTION) {
    proj_ = *m;
    ++viewProjVer_;
  } else if (state >= 256 && state < 256 + D3D8_MAX_WORLD_MATRICES) {
    int i = state - 256;
    world_[i] = *m;
    ++boneVer_[i];
  } else {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) {
  if (!m) return D3DERR_INVALIDCALL;
  if (state == D3DTS_VIEW)
    *m = view_;
  else if (state == D3DTS_PROJECTION)
    *m = proj_;
  else if (state >= 256 && state < 256 + D3D8_MAX_WORLD_MATRICES)
    *m = world_[state - 256];
  else
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// The flush comes before the comparison, so even setting a value that is already there ends the
// current sprite batch. An unchanged value marks nothing dirty and costs no GL call.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state < 0 || state >= D3D8_RENDERSTATE_COUNT) return D3DERR_INVALIDCALL;
  FlushSprites();
  if (rs_[state] == value) return D3D_OK;
  rs_[state] = value;
  switch (state) {
    case D3DRS_AMBIENT:
      // The ambient colour is multiplied into uAmbient together with the material, so it shares
      // the lights' version number.
      ++lightVer_;
      break;
    case D3DRS_TEXTUREFACTOR:
      ++tfVer_;
      break;
    case D3DRS_LIGHTING:
    case D3DRS_VERTEXBLEND:
    case D3DRS_INDEXEDVERTEXBLENDENABLE:
      break;  // part of the program's key, read at each draw
    default:
      rsDirty_ = true;
  }
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state < 0 || state >= D3D8_RENDERSTATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = rs_[state];
  return D3D_OK;
}

// Types from D3DTSS_ADDRESSU upwards count as sampler settings and are sent to the stage's sampler
// object by the next DrawPrimitive.
HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= D3D8_STAGE_COUNT || type < 0 || type >= D3D8_STAGESTATE_COUNT)
    return D3DERR_INVALIDCALL;
  FlushSprites();
  if (tss_[stage][type] == value) return D3D_OK;
  tss_[stage][type] = value;
  // Operations and arguments are part of the program's key, read at each draw.
  if (type >= D3DTSS_ADDRESSU) samplerDirty_ = true;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= D3D8_STAGE_COUNT || type < 0 || type >= D3D8_STAGESTATE_COUNT || !value)
    return D3DERR_INVALIDCALL;
  *value = tss_[stage][type];
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (index >= D3D8_MAX_LIGHTS || !light) return D3DERR_INVALIDCALL;
  FlushSprites();
  lights_[index] = *light;
  // Raised even if the light is off or unchanged, so each program sends its light uniforms again
  // the next time it draws. A change of type also alters the counts in DrawKey and thus the
  // program chosen.
  ++lightVer_;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
  if (index >= D3D8_MAX_LIGHTS || !light) return D3DERR_INVALIDCALL;
  *light = lights_[index];
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (index >= D3D8_MAX_LIGHTS) return D3DERR_INVALIDCALL;
  FlushSprites();
  // Any nonzero value means on. Both sides are compared as bool, so switching a light on with 1
  // and then with 2 counts as no change.
  if (lightOn_[index] != (enable != 0)) {
    lightOn_[index] = enable != 0;
    ++lightVer_;
  }
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  if (index >= D3D8_MAX_LIGHTS || !enable) return D3DERR_INVALIDCALL;
  *enable = lightOn_[index] ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  FlushSprites();
  material_ = *material;
  ++lightVer_;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = material_;
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= D3D8_STAGE_COUNT) return D3DERR_INVALIDCALL;
  FlushSprites();
  // The cast is unchecked: the pointer must be null or a texture made by this implementation.
  auto* t = static_cast<Texture*>(texture);
  if (textures_[stage] == t) return D3D_OK;
  // The device holds its own reference, so the program may release a texture that is still set.
  // The GL bind itself waits for the next draw.
  if (t) t->AddRef();
  if (textures_[stage]) textures_[stage]->Release();
  textures_[stage] = t;
  return D3D_OK;
}

// The caller receives a reference of its own and must release it. A stage without a texture gives
// null and still succeeds.
HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (stage >= D3D8_STAGE_COUNT || !texture) return D3DERR_INVALIDCALL;
  *texture = textures_[stage];
  if (textures_[stage]) textures_[stage]->AddRef();
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* vb, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  FlushSprites();
  auto* b = static_cast<VertexBuffer*>(vb);
  // The new buffer is referenced before the old one is released. Setting the same buffer again
  // would otherwise drop its last reference and destroy it while in use.
  if (b) b->AddRef();
  if (stream_) stream_->Release();
  stream_ = b;
  stride_ = stride;
  return D3D_OK;
}

// The handle is kept as a vertex format code and is not checked here; DrawPrimitive reads it as
// the layout of the vertices.
HRESULT Device::SetVertexShader(DWORD handle) {
  FlushSprites();
  fvf_ = handle;
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = fvf_;
  return D3D_OK;
}

// Works out the complete GL state the render states ask for, compares it with gl_, the mirror of
// what GL has, and sends only the differences. This is right only while gl_ matches GL, so code
// that changes these states directly must update the mirror or set glUnknown_.
void Device::ApplyState() {
  GLState want;
  bool zOn = rs_[D3DRS_ZENABLE] != D3DZB_FALSE && pp_.EnableAutoDepthStencil;
  // GL writes no depth with its test off; Direct3D neither, so the pair maps straight.
  want.depthTest = zOn;
  want.depthMask = rs_[D3DRS_ZWRITEENABLE] != 0;
  want.depthFunc = GLCompare(rs_[D3DRS_ZFUNC]);
  want.blend = rs_[D3DRS_ALPHABLENDENABLE] != 0;
  want.src = GLBlend(rs_[D3DRS_SRCBLEND]);
  want.dst = GLBlend(rs_[D3DRS_DESTBLEND]);
  want.cull = rs_[D3DRS_CULLMODE] != D3DCULL_NONE;
  // Both name the winding as seen on the screen; GL's default front face is counter-clockwise.
  want.cullFace = rs_[D3DRS_CULLMODE] == D3DCULL_CW ? GL_BACK : GL_FRONT;
  // A depth format without stencil bits has no stencil to test.
  D3DFORMAT df = pp_.AutoDepthStencilFormat;
  want.stencil = rs_[D3DRS_STENCILENABLE] != 0 && pp_.EnableAutoDepthStencil &&
                 (df == D3DFMT_D24S8 || df == D3DFMT_D15S1 || df == D3DFMT_D24X4S4);
  want.sfunc = GLCompare(rs_[D3DRS_STENCILFUNC]);
  want.sref = static_cast<GLint>(rs_[D3DRS_STENCILREF] & 0xFF);
  want.smask = rs_[D3DRS_STENCILMASK] & 0xFF;
  want.swmask = rs_[D3DRS_STENCILWRITEMASK] & 0xFF;
  want.sfail = GLStencilOp(rs_[D3DRS_STENCILFAIL]);
  want.szfail = GLStencilOp(rs_[D3DRS_STENCILZFAIL]);
  want.spass = GLStencilOp(rs_[D3DRS_STENCILPASS]);
  auto toggle = [this](GLenum cap, int on) {
    (on ? glEnable : glDisable)(cap);
    ++counters.states;
  };
  if (want.depthTest != gl_.depthTest) toggle(GL_DEPTH_TEST, want.depthTest);
  if (want.depthMask != gl_.depthMask)
    glDepthMask(want.depthMask ? GL_TRUE : GL_FALSE), ++counters.states;
  if (want.depthFunc != gl_.depthFunc) glDepthFunc(want.depthFunc), ++counters.states;
  if (want.blend != gl_.blend) toggle(GL_BLEND, want.blend);
  if (want.src != gl_.src || want.dst != gl_.dst)
    glBlendFunc(want.src, want.dst), ++counters.states;
  if (want.cull != gl_.cull) toggle(GL_CULL_FACE, want.cull);
  if (want.cullFace != gl_.cullFace) glCullFace(want.cullFace), ++counters.states;
  if (want.stencil != gl_.stencil) toggle(GL_STENCIL_TEST, want.stencil);
  // GL takes function, reference and mask in one call, so a change in any one of them sends all
  // three. The blend factors and stencil operations below follow the same pattern.
  if (want.sfunc != gl_.sfunc || want.sref != gl_.sref || want.smask != gl_.smask)
    glStencilFunc(want.sfunc, want.sref, want.smask), ++counters.states;
  if (want.swmask != gl_.swmask) glStencilMask(want.swmask), ++counters.states;
  if (want.sfail != gl_.sfail || want.szfail != gl_.szfail || want.spass != gl_.spass)
    glStencilOp(want.sfail, want.szfail, want.spass), ++counters.states;
  gl_ = want;
}

// Packs all that is compiled into a program: bits 0-1 blending, 2 lighting, 3-5 directional
// lights, 6-8 other lights, then 22 bits for each stage. Lighting with two directional lights and
// one point light begins 4 + 16 + 64 = 84. ProgramFor reads the same positions, so the two must
// change together. Two stages end at bit 53; a third would not fit in 64.
uint64_t Device::DrawKey() const {
  uint64_t key = 0;
  int bits = 0;
  auto put = [&](uint64_t v, int n) {
    key |= (v & ((uint64_t{1} << n) - 1)) << bits;
    bits += n;
  };
  bool indexed = rs_[D3DRS_INDEXEDVERTEXBLENDENABLE] != 0;
  put(rs_[D3DRS_VERTEXBLEND] == D3DVBF_DISABLE ? 0 : indexed ? 1 : 2, 2);
  bool lighting = rs_[D3DRS_LIGHTING] != 0;
  put(lighting, 1);
  int dir = 0, point = 0;
  // Lights are counted only when lighting is on, so unlit draws share a program whatever lights
  // happen to be enabled.
  if (lighting)
    for (int i = 0; i < D3D8_MAX_LIGHTS; ++i)
      if (lightOn_[i]) ++(lights_[i].Type == D3DLIGHT_DIRECTIONAL ? dir : point);
  put(static_cast<uint64_t>(dir), 3);
  put(static_cast<uint64_t>(point), 3);
  bool on = true;
  for (int st = 0; st < D3D8_STAGE_COUNT; ++st) {
    on = on && tss_[st][D3DTSS_COLOROP] != D3DTOP_DISABLE;
    if (!on) {
      put(D3DTOP_DISABLE, 5);
      // The 17 skipped bits, which with the 5 above make up the stage's 22, stay zero. Settings
      // left over on a disabled stage therefore do not lead to another copy of the same program.
      // Since "on" stays false, the stages after it are disabled too.
      bits += 17;
      continue;
    }
    put(tss_[st][D3DTSS_COLOROP], 5);
    put(tss_[st][D3DTSS_COLORARG1], 3);
    put(tss_[st][D3DTSS_COLORARG2], 3);
    put(tss_[st][D3DTSS_ALPHAOP], 5);
    put(tss_[st][D3DTSS_ALPHAARG1], 3);
    put(tss_[st][D3DTSS_ALPHAARG2], 3);
  }
  return key;
}

// Finds the program for a key or builds it. A built program is kept until the device is destroyed;
// a failure returns null and is not remembered, so the next call tries again. The vector holds
// pointers, so a Program such as current_ points to stays in place when the vector grows.
Device::Program* Device::ProgramFor(uint64_t key) {
  for (auto& prog : programs_)
    if (prog->key == key) return prog.get();
  // Takes n bits out of the key, starting at bit "at".
  auto field = [key](int at, int n) { return static_cast<int>((key >> at) & ((1u << n) - 1)); };
  char head[1024];
  int len = std::snprintf(head, sizeof head,
                          "#version 330 core\n#define MAXW %d\n#define MAXL %d\n#define BLEND %d\n"
                          "#define LIGHTING %d\n#define NDIR %d\n#define NPOINT %d\n",
                          D3D8_MAX_WORLD_MATRICES, D3D8_MAX_LIGHTS, field(0, 2), field(2, 1),
                          field(3, 3), field(6, 3));
  for (int st = 0; st < D3D8_STAGE_COUNT; ++st) {
    // The stages start after the 9 bits for blending, lighting and light counts, so stage 0 is at
    // bit 9 and stage 1 at bit 31.
    int at = 9 + st * 22;
    int cop = field(at, 5), a1 = field(at + 5, 3), a2 = field(at + 8, 3), aop = field(at + 11, 5),
        aa1 = field(at + 16, 3), aa2 = field(at + 19, 3);
    // A stage that never uses its texture is told so, and the shader then puts constant white in
    // place of the texture lookup.
    bool usesTex = a1 == D3DTA_TEXTURE || a2 == D3DTA_TEXTURE ||
                   (aop != D3DTOP_DISABLE && (aa1 == D3DTA_TEXTURE || aa2 == D3DTA_TEXTURE));
    len += std::snprintf(head + len, sizeof head - static_cast<size_t>(len),
                         "#define S%d_ON %d\n#define S%d ivec4(%d, %d, %d, %d)\n"
                         "#define S%dA ivec2(%d, %d)\n#define S%d_TEX %s\n",
                         st, cop != D3DTOP_DISABLE, st, cop, a1, a2, aop, st, aa1, aa2, st,
                         usesTex ? "true" : "false");
  }
  // The header must come first, since #version has to precede everything else in GLSL; that is why
  // these two shader strings carry no version line of their own.
  std::string vs = std::string(head) + kVertexShader, fs = std::string(head) + kFragmentShader;
  GLuint name = Link(vs.c_str(), fs.c_str());
  if (!name) return nullptr;
  auto prog = std::make_unique<Program>();
  prog->key = key;
  prog->name = name;
  // A uniform this variant does not use has location -1, which glUniform calls ignore, so unlit
  // programs need no special treatment for their lights.
  auto loc = [name](const char* n) { return glGetUniformLocation(name, n); };
  prog->uBones = loc("uBones");
  prog->uViewProj = loc("uViewProj");
  prog->uAmbient = loc("uAmbient");
  prog->uLightPos = loc("uLightPos");
  prog->uLightDiffuse = loc("uLightDiffuse");
  prog->uLightAtt = loc("uLightAtt");
  prog->uTFactor = loc("uTFactor");
  glUseProgram(name);
  // Sampler uniforms name texture units, and stage s always uses unit s, so setting them once is
  // enough.
  glUniform1i(loc("uTex0"), 0);
  glUniform1i(loc("uTex1"), 1);
  current_ = nullptr;  // whichever program the draw wants is bound again
  programs_.push_back(std::move(prog));
  return programs_.back().get();
}

// Brings the program's uniforms up to date by comparing version numbers. Uniforms belong to a
// program, so each one tracks what it has seen and catches up when it is next used. The program
// must already be bound, because glUniform writes to the bound one.
void Device::ApplyUniforms(Program& p, int blend) {
  if (p.viewProjVer != viewProjVer_) {
    D3DMATRIX vp = Multiply(view_, proj_);
    // Row-vector matrices read as GL's column-major are already the transpose GL wants.
    glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, &vp.m[0][0]);
    ++counters.states;
    p.viewProjVer = viewProjVer_;
  }
  // The world matrices this draw can use, in runs of those the program has not seen yet.
  int need = blend == 0 ? 1 : blend == 2 ? 2 : D3D8_MAX_WORLD_MATRICES;
  // Neighbouring stale matrices go out in one call. If 1, 2 and 4 of five are stale, the loop
  // sends 1 and 2 together, steps over 3 and sends 4.
  for (int i = 0; i < need;) {
    if (p.boneVer[i] == boneVer_[i]) {
      ++i;
      continue;
    }
    int j = i;
    while (j < need && p.boneVer[j] != boneVer_[j]) ++j;
    float cols[3 * D3D8_MAX_WORLD_MATRICES * 4];
    for (int k = i; k < j; ++k) {
      const D3DMATRIX& m = world_[k];
      // Each of the first three columns becomes one vec4, so that the shader gets x, y and z as
      // dot products with the position. The translation, in row 3 of the matrix, ends up in the
      // fourth component.
      for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) cols[((k - i) * 3 + c) * 4 + r] = m.m[r][c];
      p.boneVer[k] = boneVer_[k];
    }
    // A matrix takes three array elements, so matrix i starts at element 3 * i.
    glUniform4fv(p.uBones + 3 * i, 3 * (j - i), cols);
    ++counters.states;
    i = j;
  }
  if (p.lightVer != lightVer_) {
    const D3DMATERIAL8& m = material_;
    DWORD a = rs_[D3DRS_AMBIENT];
    float amb[4] = {Channel(a, 16) * m.Ambient.r + m.Emissive.r,
                    Channel(a, 8) * m.Ambient.g + m.Emissive.g,
                    Channel(a, 0) * m.Ambient.b + m.Emissive.b, m.Diffuse.a};
    glUniform4fv(p.uAmbient, 1, amb);
    float pos[4 * D3D8_MAX_LIGHTS], dif[4 * D3D8_MAX_LIGHTS], att[4 * D3D8_MAX_LIGHTS];
    int n = 0;
    // Directional lights first, then the others, as the program's loops take them.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < D3D8_MAX_LIGHTS; ++i) {
        const D3DLIGHT8& l = lights_[i];
        // The first pass takes the directional lights and the second all others, the same split
        // DrawKey counts by. The order within the arrays thus matches NDIR and NPOINT in the
        // shader.
        if (!lightOn_[i] || (l.Type == D3DLIGHT_DIRECTIONAL) != (pass == 0)) continue;
        if (pass == 0) {
          // Direct3D stores the direction the light travels in, and the shader needs the one
          // towards the light, hence the minus signs. A zero direction is left as zero and adds no
          // light.
          float x = -l.Direction.x, y = -l.Direction.y, z = -l.Direction.z;
          float len = std::sqrt(x * x + y * y + z * z);
          if (len > 0) x /= len, y /= len, z /= len;
          pos[n * 4 + 0] = x, pos[n * 4 + 1] = y, pos[n * 4 + 2] = z, pos[n * 4 + 3] = 0;
        } else {
          pos[n * 4 + 0] = l.Position.x, pos[n * 4 + 1] = l.Position.y;
          pos[n * 4 + 2] = l.Position.z, pos[n * 4 + 3] = 1;
        }
        dif[n * 4 + 0] = l.Diffuse.r * m.Diffuse.r;
        dif[n * 4 + 1] = l.Diffuse.g * m.Diffuse.g;
        dif[n * 4 + 2] = l.Diffuse.b * m.Diffuse.b;
        dif[n * 4 + 3] = 0;
        att[n * 4 + 0] = l.Attenuation0, att[n * 4 + 1] = l.Attenuation1;
        att[n * 4 + 2] = l.Attenuation2, att[n * 4 + 3] = l.Range;
        ++n;
      }
    if (n > 0) {
      // Only the first n elements are sent; the shader's loops read no further.
      glUniform4fv(p.uLightPos, n, pos);
      glUniform4fv(p.uLightDiffuse, n, dif);
      glUniform4fv(p.uLightAtt, n, att);
    }
    counters.states += 4;
    p.lightVer = lightVer_;
  }
  if (p.tfVer != tfVer_) {
    DWORD tf = rs_[D3DRS_TEXTUREFACTOR];
    glUniform4f(p.uTFactor, Channel(tf, 16), Channel(tf, 8), Channel(tf, 0), Channel(tf, 24));
    ++counters.states;
    p.tfVer = tfVer_;
  }
}

// Checks the call, then brings GL up to date in order: program, states, samplers, uniforms, vertex
// layout, textures. Each step is skipped where the mirror shows nothing has changed. Pending
// sprites are drawn first so that they stay beneath what follows.
HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
  FlushSprites();
  if (!stream_ || stride_ == 0) return D3DERR_INVALIDCALL;
  GLenum mode;
  uint64_t vertices;
  switch (type) {
    case D3DPT_TRIANGLELIST:
      // Counted in 64 bits, so a huge primitive count cannot wrap to a small number and slip past
      // the size test below. Ten triangles need 30 vertices as a list but 12 as a strip or fan.
      mode = GL_TRIANGLES, vertices = uint64_t{count} * 3;
      break;
    case D3DPT_TRIANGLESTRIP:
      mode = GL_TRIANGLE_STRIP, vertices = uint64_t{count} + 2;
      break;
    case D3DPT_TRIANGLEFAN:
      mode = GL_TRIANGLE_FAN, vertices = uint64_t{count} + 2;
      break;
    case D3DPT_LINELIST:
      mode = GL_LINES, vertices = uint64_t{count} * 2;
      break;
    case D3DPT_LINESTRIP:
      mode = GL_LINE_STRIP, vertices = uint64_t{count} + 1;
      break;
    case D3DPT_POINTLIST:
      mode = GL_POINTS, vertices = count;
      break;
    default:
      return D3DERR_INVALIDCALL;
  }
  if (count == 0) return D3D_OK;
  // The last vertex must lie inside the buffer: with 1200 bytes and a stride of 32, start 30 and 9
  // vertices need 39 * 32 = 1248 bytes and are refused.
  if ((uint64_t{start} + vertices) * stride_ > stream_->length) return D3DERR_INVALIDCALL;

  uint64_t key = DrawKey();
  // Consecutive draws mostly share their key, so the current program is tried before the search.
  Program* prog = current_ && current_->key == key ? current_ : ProgramFor(key);
  if (!prog) return D3DERR_INVALIDCALL;
  if (glUnknown_ || prog != current_) {
    glUseProgram(prog->name);
    current_ = prog;
    ++counters.states;
  }
  // Setup or a sprite batch has changed GL directly, so the whole mirror is reset and every group
  // of state is marked to be sent again.
  if (glUnknown_) {
    boundVao_ = 0;
    boundTex_[0] = boundTex_[1] = 0;
    gl_ = GLState{};
    rsDirty_ = true;
    samplerDirty_ = true;
    // FlushSprites leaves its own sampler on unit 0, which would override this stage's filter and
    // wrap settings.
    for (int s = 0; s < D3D8_STAGE_COUNT; ++s) glBindSampler(s, samplers_[s]);
    counters.states += 3;
    glUnknown_ = false;
  }
  if (rsDirty_) {
    ApplyState();
    rsDirty_ = false;
  }
  if (samplerDirty_) {
    for (int s = 0; s < D3D8_STAGE_COUNT; ++s) {
      // Any filter other than linear becomes nearest, and any address mode other than clamp
      // becomes repeat. The mip filter is not used, as textures have a single level.
      auto filter = [](DWORD f) { return f == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; };
      auto wrap = [](DWORD a) { return a == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
      glSamplerParameteri(samplers_[s], GL_TEXTURE_MAG_FILTER, filter(tss_[s][D3DTSS_MAGFILTER]));
      glSamplerParameteri(samplers_[s], GL_TEXTURE_MIN_FILTER, filter(tss_[s][D3DTSS_MINFILTER]));
      glSamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_S, wrap(tss_[s][D3DTSS_ADDRESSU]));
      glSamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_T, wrap(tss_[s][D3DTSS_ADDRESSV]));
      counters.states += 4;
    }
    samplerDirty_ = false;
  }
  // The lowest two bits of the key are the blend mode, which decides how many world matrices have
  // to be current.
  ApplyUniforms(*prog, static_cast<int>(key & 3));

  // Vertex layout: bind the buffer's VAO, remade when the buffer is used with another format.
  VertexBuffer* vb = stream_;
  // Each buffer has one vertex array object, which remembers the format and stride it was built
  // for. Using one buffer with two formats in turn rebuilds the layout at every change.
  if (vb->vaoFvf != fvf_ || vb->vaoStride != stride_) {
    if (!vb->vao) glGenVertexArrays(1, &vb->vao);
    glBindVertexArray(vb->vao);
    glBindBuffer(GL_ARRAY_BUFFER, vb->buffer);
    // Arrays enabled for the earlier format would otherwise stay on and read at wrong offsets.
    for (GLuint i = 0; i < 6; ++i) glDisableVertexAttribArray(i);
    GLsizei stride = static_cast<GLsizei>(stride_);
    // Runs through the vertex in the fixed order of a Direct3D format. Position, one weight,
    // packed indices, normal and one texture coordinate pair lie at 0, 12, 16, 20 and 32, which
    // makes 40 bytes.
    uintptr_t off = 0;
    auto at = [&off] { return reinterpret_cast<const void*>(off); };
    DWORD pos = fvf_ & D3DFVF_POSITION_MASK;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at());
    off += 12;
    int betas = pos == D3DFVF_XYZB1 ? 1 : pos == D3DFVF_XYZB2 ? 2 : 0;
    bool ubyte4 = (fvf_ & D3DFVF_LASTBETA_UBYTE4) != 0;
    // With D3DFVF_LASTBETA_UBYTE4 the last blend value holds four matrix indices and is no weight,
    // so XYZB2 then means one weight and one set of indices.
    int weights = betas - (ubyte4 && betas > 0 ? 1 : 0);
    if (weights > 0) {
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, at());
    }
    off += 4 * weights;
    if (ubyte4 && betas > 0) {
      glEnableVertexAttribArray(4);
      // The integer variant of the call is needed because the shader declares a uvec4; the
      // ordinary one would convert the bytes to floats.
      glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, at());
      off += 4;
    }
    if (fvf_ & D3DFVF_NORMAL) {
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at());
      off += 12;
    }
    if (fvf_ & D3DFVF_DIFFUSE) {
      glEnableVertexAttribArray(5);
      glVertexAttribPointer(5, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at());
      off += 4;
    }
    // Only the first pair of coordinates is read, whatever number the format has, and both texture
    // stages sample with it.
    if ((fvf_ & D3DFVF_TEXCOUNT_MASK) >= D3DFVF_TEX1) {
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at());
    }
    vb->vaoFvf = fvf_;
    vb->vaoStride = stride_;
    boundVao_ = vb->vao;
    counters.states += 8;
  } else if (boundVao_ != vb->vao) {
    glBindVertexArray(vb->vao);
    boundVao_ = vb->vao;
    ++counters.states;
  }
  for (int s = 0; s < D3D8_STAGE_COUNT; ++s) {
    GLuint t = textures_[s] ? textures_[s]->name : white_;
    if (boundTex_[s] != t) {
      glActiveTexture(GL_TEXTURE0 + s);
      glBindTexture(GL_TEXTURE_2D, t);
      boundTex_[s] = t;
      ++counters.states;
    }
  }
  // Leaves unit 0 active, which code that binds a texture without choosing a unit, such as the
  // texture constructor, then works on.
  glActiveTexture(GL_TEXTURE0);
  glDrawArrays(mode, static_cast<GLint>(start), static_cast<GLsizei>(vertices));
  ++counters.draws;
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The limit is 256 MiB. An empty buffer is refused too.
  if (length == 0 || length > (1u << 28)) return D3DERR_INVALIDCALL;
  FlushSprites();
  auto* vb = new VertexBuffer(length, usage, fvf, pool, generation);
  if (glGetError() == GL_OUT_OF_MEMORY) {
    vb->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  boundVao_ = 0;
  *out = vb;
  return D3D_OK;
}

// Only 32-bit colour formats with a single level are made. A level count of 0, which in Direct3D
// asks for a full chain, is accepted and also gives one level. The usage and pool arguments are
// ignored.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD, D3DFORMAT format,
                              D3DPOOL, IDirect3DTexture8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (width == 0 || height == 0 || levels > 1 ||
      (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))
    return D3DERR_INVALIDCALL;
  if (width > static_cast<UINT>(maxTextureSize) || height > static_cast<UINT>(maxTextureSize))
    return D3DERR_INVALIDCALL;
  FlushSprites();
  auto* t = new Texture(width, height, format, generation);
  ForgetBindings();  // creation bound it to unit 0
  if (glGetError() == GL_OUT_OF_MEMORY) {
    t->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = t;
  return D3D_OK;
}

// Makes a surface in ordinary memory and touches no GL state, so pending sprites can stay queued.
HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                   IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || format != D3DFMT_A8R8G8B8)
    return D3DERR_INVALIDCALL;
  *out = new Surface(width, height, format);
  return D3D_OK;
}

// Copies the last presented frame, not the one being drawn, into a surface of exactly the back
// buffer's size. Depending on how that frame was shown, it comes from the pack buffer Present
// filled or from the off-screen texture that is not being drawn into.
HRESULT Device::GetFrontBuffer(IDirect3DSurface8* dest) {
  auto* s = static_cast<Surface*>(dest);
  if (!s || s->width != pp_.BackBufferWidth || s->height != pp_.BackBufferHeight ||
      s->format != D3DFMT_A8R8G8B8)
    return D3DERR_INVALIDCALL;
  FlushSprites();
  GLsizei w = static_cast<GLsizei>(s->width), h = static_cast<GLsizei>(s->height);
  std::vector<BYTE> rows;
  const BYTE* front = nullptr;
  if (frontRead_) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, frontBuffer_);
    // Mapping waits until GL has finished the copy that Present started.
    front = static_cast<const BYTE*>(glMapBufferRange(
        GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(frontBytes_), GL_MAP_READ_BIT));
    if (!front) {
      glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
      return D3DERR_INVALIDCALL;
    }
  } else {
    rows.resize(static_cast<size_t>(w) * h * 4);
    // Present has already switched back_ to the next frame, so the other index is the frame last
    // shown.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_[back_ ^ 1]);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    BindFrame();
    front = rows.data();
  }
  // GL's rows run bottom up; the surface's top down. Alpha is opaque everywhere.
  size_t pitch = static_cast<size_t>(w) * 4;
  for (GLsizei y = 0; y < h; ++y) {
    BYTE* dst = s->bits.data() + static_cast<size_t>(y) * pitch;
    std::memcpy(dst, front + static_cast<size_t>(h - 1 - y) * pitch, pitch);
    for (GLsizei x = 0; x < w; ++x) dst[x * 4 + 3] = 255;
  }
  if (frontRead_) {
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    // No pack buffer may stay bound, or the next read into ordinary memory would go wrong.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
  return D3D_OK;
}

// ---- Sprite batches -------------------------------------------------------------------------

void Device::QueueSprite(Texture* texture, const SpriteVertex quad[6]) {
  if (texture != spriteTexture_) {
    FlushSprites();
    // The batch holds a reference, so the program may release the texture before the sprites are
    // drawn. FlushSprites gives it back.
    if (texture) texture->AddRef();
    spriteTexture_ = texture;
  }
  spriteQuads_.insert(spriteQuads_.end(), quad, quad + 6);
}

// Draws the batch and empties it. Methods that draw, change state or read the frame call this
// first, so sprites appear in the order they were queued. With nothing queued it makes no draw and
// just lets go of a texture that is still held.
void Device::FlushSprites() {
  if (spriteQuads_.empty()) {
    if (spriteTexture_) spriteTexture_->Release();
    spriteTexture_ = nullptr;
    return;
  }
  glUseProgram(spriteProgram_);
  glBindVertexArray(spriteVao_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  // Giving the buffer new storage for each batch lets GL go on reading the old data for earlier
  // draws without a wait.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteQuads_.size() * sizeof(SpriteVertex)),
               spriteQuads_.data(), GL_STREAM_DRAW);
  // Sprites lie on top of what is there, in the order they were queued. With the depth test off GL
  // writes no depth either, so they leave the scene's depth untouched.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  // These calls bypass the mirror on purpose; setting glUnknown_ at the end makes up for all of
  // them together.
  glBindTexture(GL_TEXTURE_2D, spriteTexture_ ? spriteTexture_->name : white_);
  glBindSampler(0, spriteSampler_);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(spriteQuads_.size()));
  ++counters.draws;
  counters.states += 10;
  spriteQuads_.clear();
  if (spriteTexture_) spriteTexture_->Release();
  spriteTexture_ = nullptr;
  // The 3D path sets its program, layout, textures and states again at its next draw.
  glUnknown_ = true;
}

}  // namespace d3d8

// Replaces any earlier hook; an empty function turns it off. Present calls it at its end, after
// the swap.
void SetPresentHook(std::function<void()> hook) { d3d8::g_presentHook = std::move(hook); }

// The hook receives the window's picture with its bars, top row first, followed by width and
// height. While it is set, every Present reads the window back and waits for it, which slows each
// frame.
void SetWindowPictureHook(std::function<void(const std::vector<uint32_t>&, int, int)> hook) {
  d3d8::g_windowHook = std::move(hook);
}
