// The bare GL side of the benchmarks (the device's side is the game's own code).
#include "platform/d3d8/benchgl.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/d3d8/d3d8impl.h"
#include "platform/d3d8/window.h"

// Blocks until the GPU has carried out every command issued so far, so a clock read after it
// includes the drawing itself and not just the time to queue it.
void BenchFinishGL() { glFinish(); }

// Reading also clears the counters, so each call gives what the device counted since the call
// before. With no device both results are 0.
void BenchTakeDeviceCounters(unsigned* draws, unsigned* states) {
  d3d8::Device* d = d3d8::CurrentDevice();
  *draws = d ? d->counters.draws : 0;
  *states = d ? d->counters.states : 0;
  if (d) d->counters = {};
}

namespace {
// The query now running, or 0 for none. Begin and End share this one name, so sample counts can't
// be nested.
GLuint g_query = 0;
}  // namespace

void BenchBeginSamples() {
  if (!g_query) glGenQueries(1, &g_query);
  glBeginQuery(GL_SAMPLES_PASSED, g_query);
}

// Returns the samples that passed the depth and stencil tests since BenchBeginSamples, or 0 when
// no query was begun. Asking for GL_QUERY_RESULT waits for the GPU to finish those draws, so this
// call stalls and belongs outside a timed stretch.
uint64_t BenchEndSamples() {
  if (!g_query) return 0;
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint64 n = 0;
  glGetQueryObjectui64v(g_query, GL_QUERY_RESULT, &n);
  glDeleteQueries(1, &g_query);
  g_query = 0;
  return n;
}

namespace {
// Kinds: 0 rigid, 1 skinned, 2 screen. Lit draws map Direct3D's clip depth 0..1 onto GL's
// -1..1 as the device does, so that both clip and break depth ties alike.
const char* kVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTex;
layout(location = 3) in float aWeight;
layout(location = 4) in uvec4 aBones;
layout(location = 5) in vec4 aColor;
uniform mat4 uBones[32];
uniform mat4 uViewProj;
uniform vec3 uLightDir, uDiffuse, uAmbient;
uniform vec2 uSize;
out vec4 vColor;
out vec2 vTex;
void main() {
  vTex = aTex;
#if KIND == 2
  gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0);
  vColor = aColor;
#else
#if KIND == 1
  mat4 m = aWeight * uBones[aBones.x] + (1.0 - aWeight) * uBones[aBones.y];
#else
  mat4 m = uBones[0];
#endif
  vec4 wp = m * vec4(aPos, 1.0);
  vec3 n = mat3(m) * aNormal;
  vec4 clip = uViewProj * wp;
  clip.z = 2.0 * clip.z - clip.w;
  gl_Position = clip;
  vColor = vec4(clamp(uAmbient + uDiffuse * max(0.0, dot(n, uLightDir)), 0.0, 1.0), 1.0);
#endif
}
)";
// Shared by all three kinds. It carries its own #version line because, unlike the vertex source,
// it is compiled with nothing put before it.
const char* kFS = R"(#version 330 core
in vec4 vColor;
in vec2 vTex;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vTex) * vColor; }
)";

GLuint Shader(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// Direct3D numbers its compare functions from 1 in the order of this table, so 4
// (D3DCMP_LESSEQUAL) reads gl[3], GL_LEQUAL. A value outside 1..8 lets everything pass.
GLenum Compare(DWORD f) {
  static const GLenum gl[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                              GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f >= 1 && f <= 8 ? gl[f - 1] : GL_ALWAYS;
}

// Same scheme for blend factors: 5 (D3DBLEND_SRCALPHA) reads gl[4], GL_SRC_ALPHA. Values beyond
// the ten listed become GL_ONE.
GLenum Factor(DWORD b) {
  static const GLenum gl[] = {GL_ZERO,      GL_ONE,
                              GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                              GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                              GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                              GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
  return b >= 1 && b <= 10 ? gl[b - 1] : GL_ONE;
}

// Direct3D's 4 and 5 saturate, which is what GL_INCR and GL_DECR do; its 7 and 8 wrap around and
// so need the _WRAP forms.
GLenum StencilOp(DWORD o) {
  static const GLenum gl[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                              GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return o >= 1 && o <= 8 ? gl[o - 1] : GL_KEEP;
}
}  // namespace

// The program and uniform arrays are indexed by kind. A BenchDraw's mesh number indexes first and
// count, and its texture number indexes textures, so both follow the order of the constructor's
// lists.
struct BenchBareGL::Impl {
  GLuint vao = 0, vbo = 0, samplers[2] = {0, 0};  // wrap, clamp
  GLuint programs[3] = {0, 0, 0};                 // rigid, skinned, screen
  GLint uBones[3], uViewProj[3], uLightDir[3], uDiffuse[3], uAmbient[3];
  std::vector<GLuint> textures;
  std::vector<GLint> first, count;
  int width, height;
};

BenchBareGL::BenchBareGL(int width, int height, const std::vector<BenchMesh>& meshes,
                         const std::vector<BenchTexture>& tex)
    : impl_(new Impl) {
  Impl& m = *impl_;
  m.width = width;
  m.height = height;
  for (int k = 0; k < 3; ++k) {
    // #version must come before everything else in the source, so it and KIND are put in front
    // here. kVS opens with a line break, which ends the #define line.
    std::string vsrc = "#version 330 core\n#define KIND " + std::to_string(k) + kVS;
    GLuint p = glCreateProgram();
    GLuint vs = Shader(GL_VERTEX_SHADER, vsrc.c_str()), fs = Shader(GL_FRAGMENT_SHADER, kFS);
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and lives on until its program is deleted, so
    // nothing else has to keep these names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    m.programs[k] = p;
    // A uniform that a kind doesn't use gives location -1, and GL ignores writes to -1. That is
    // why DrawFrame can set the light on all three programs, the screen one included.
    m.uBones[k] = glGetUniformLocation(p, "uBones");
    m.uViewProj[k] = glGetUniformLocation(p, "uViewProj");
    m.uLightDir[k] = glGetUniformLocation(p, "uLightDir");
    m.uDiffuse[k] = glGetUniformLocation(p, "uDiffuse");
    m.uAmbient[k] = glGetUniformLocation(p, "uAmbient");
    glUseProgram(p);
    // glUniform* writes to the program in use, hence the glUseProgram before it. The screen kind
    // divides pixel positions by this size: at width 800, x = 400 gives 400 / 800 * 2 - 1 = 0, the
    // middle, and y = 0 gives 1, the top edge.
    glUniform2f(glGetUniformLocation(p, "uSize"), float(width), float(height));
    glUniform1i(glGetUniformLocation(p, "uTex"), 0);
  }
  // All meshes go end to end into one buffer, so changing mesh needs no new binding. Meshes of 36
  // and 24 vertices get first 0 and 36, count 36 and 24.
  std::vector<BenchVertex> all;
  for (const BenchMesh& mesh : meshes) {
    m.first.push_back(static_cast<GLint>(all.size()));
    m.count.push_back(static_cast<GLint>(mesh.vertices.size()));
    all.insert(all.end(), mesh.vertices.begin(), mesh.vertices.end());
  }
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  // Must be bound before the attribute pointers are set: each pointer call records the buffer
  // bound at that moment in the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(BenchVertex)),
               all.data(), GL_STATIC_DRAW);
  GLsizei st = sizeof(BenchVertex);
  auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, nullptr);
  glEnableVertexAttribArray(3);
  // One weight serves two bones: bones.x gets it and bones.y the rest, so 0.75 blends them 0.75 to
  // 0.25.
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, st, at(offsetof(BenchVertex, weight)));
  glEnableVertexAttribArray(4);
  glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, st, at(offsetof(BenchVertex, bones)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st, at(offsetof(BenchVertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st, at(offsetof(BenchVertex, u)));
  glEnableVertexAttribArray(5);
  // GL_BGRA matches the byte order of a 0xAARRGGBB colour in little-endian memory. GL accepts it
  // only with normalized set, which also scales the bytes to 0..1.
  glVertexAttribPointer(5, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, st,
                        at(offsetof(BenchVertex, color)));
  glBindVertexArray(0);
  for (const BenchTexture& t : tex) {
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded, so the level range ends there.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 t.texels.data());
    m.textures.push_back(name);
  }
  // A bound sampler object overrides the texture's own filter and wrap settings, so one texture
  // can repeat on a mesh and clamp in a screen draw.
  glGenSamplers(2, m.samplers);
  for (int k = 0; k < 2; ++k) {
    GLint wrap = k ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glSamplerParameteri(m.samplers[k], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m.samplers[k], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m.samplers[k], GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(m.samplers[k], GL_TEXTURE_WRAP_T, wrap);
  }
  if (d3d8::Device* d = d3d8::CurrentDevice()) d->ForgetGL();
}

BenchBareGL::~BenchBareGL() {
  Impl& m = *impl_;
  for (GLuint p : m.programs) glDeleteProgram(p);
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteSamplers(2, m.samplers);
  glDeleteTextures(static_cast<GLsizei>(m.textures.size()), m.textures.data());
  if (d3d8::Device* d = d3d8::CurrentDevice()) d->ForgetGL();
  delete impl_;
}

void BenchBareGL::DrawFrame(uint32_t clearColor, const float* viewProj, const BenchLight& light,
                            const std::vector<BenchDraw>& list) {
  Impl& m = *impl_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, m.width, m.height);
  // glClear obeys the scissor test and the write masks. Whatever earlier drawing left in them is
  // reset first, or parts of the old frame could survive the clear.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // Red sits in bits 16..23, so 0xFF336699 clears to 0.2, 0.4, 0.6. The top byte is ignored and
  // alpha is 1.
  glClearColor(((clearColor >> 16) & 0xFF) / 255.0f, ((clearColor >> 8) & 0xFF) / 255.0f,
               (clearColor & 0xFF) / 255.0f, 1);
  glClearDepth(1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_FRONT);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glBindVertexArray(m.vao);
  for (int k = 0; k < 3; ++k) {
    glUseProgram(m.programs[k]);
    glUniformMatrix4fv(m.uViewProj[k], 1, GL_FALSE, viewProj);
    glUniform3fv(m.uLightDir[k], 1, light.dir);
    glUniform3fv(m.uDiffuse[k], 1, light.diffuse);
    glUniform3fv(m.uAmbient[k], 1, light.ambient);
  }
  glActiveTexture(GL_TEXTURE0);
  states += 25;
  // What GL holds now; -1 (or null) is unknown, so the first draw sets everything.
  int program = -1, boundTex = -1, sampler = -1, blend = -1, depthTest = -1, depthWrite = -1,
      stencil = -1, cull = -1;
  DWORD src = 0, dst = 0, sfunc = 0, spass = 0;
  // Uniforms belong to a program, so the matrix last sent is remembered per kind; the loop above
  // gave all three the frame's. Addresses are compared, not contents.
  const float* vp[3] = {viewProj, viewProj, viewProj};
  // Calls GL and counts a state only when the setting changes. The starting -1 equals neither 0
  // nor 1, so the first draw gets through.
  auto toggle = [this](GLenum cap, bool on, int& now) {
    if (now == int(on)) return;
    (on ? glEnable : glDisable)(cap);
    now = on;
    ++states;
  };
  for (const BenchDraw& d : list) {
    // screen wins over the bone count; a draw with one bone is rigid.
    const int kind = d.screen ? 2 : d.bones > 1 ? 1 : 0;
    if (kind != program) {
      glUseProgram(m.programs[kind]);
      program = kind;
      ++states;
    }
    if (d.texture != boundTex) {
      glBindTexture(GL_TEXTURE_2D, m.textures[static_cast<size_t>(d.texture)]);
      boundTex = d.texture;
      ++states;
    }
    if (int(d.screen) != sampler) {
      glBindSampler(0, m.samplers[d.screen]);
      sampler = d.screen;
      ++states;
    }
    const bool blendOn = d.screen || d.blend;
    toggle(GL_BLEND, blendOn, blend);
    const DWORD s = d.screen ? DWORD{D3DBLEND_SRCALPHA} : d.src,
                t = d.screen ? DWORD{D3DBLEND_INVSRCALPHA} : d.dst;
    // Factors matter only while blending is on, so they are left alone otherwise. src and dst
    // start at 0, which is no Direct3D blend factor.
    if (blendOn && (s != src || t != dst)) {
      glBlendFunc(Factor(s), Factor(t));
      src = s, dst = t;
      ++states;
    }
    toggle(GL_DEPTH_TEST, !d.screen && d.depthTest, depthTest);
    // With the depth test off GL writes no depth either, so the mask can stay as it is until a
    // tested draw needs it.
    if (!d.screen && d.depthTest && int(d.depthWrite) != depthWrite) {
      glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
      depthWrite = d.depthWrite;
      ++states;
    }
    toggle(GL_CULL_FACE, !d.screen, cull);
    toggle(GL_STENCIL_TEST, !d.screen && d.stencil, stencil);
    if (!d.screen && d.stencil && (d.stencilFunc != sfunc || d.stencilPass != spass)) {
      // The reference is 0, the value the buffer was cleared to. With func 3 (equal) and pass 4
      // (increment), the first fragment at a pixel passes and raises it to 1, and later ones there
      // fail, so overlaps draw once.
      glStencilFunc(Compare(d.stencilFunc), 0, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, StencilOp(d.stencilPass));
      sfunc = d.stencilFunc, spass = d.stencilPass;
      states += 2;
    }
    if (kind != 2) {
      // A draw without a matrix of its own falls back to the frame's.
      const float* want = d.viewProj ? d.viewProj : viewProj;
      if (want != vp[kind]) {
        glUniformMatrix4fv(m.uViewProj[kind], 1, GL_FALSE, want);
        vp[kind] = want;
        ++states;
      }
      // Row-vector matrices read column-major are the transposes GL multiplies with.
      glUniformMatrix4fv(m.uBones[kind], d.bones, GL_FALSE, d.matrices);
      ++states;
    }
    glDrawArrays(GL_TRIANGLES, m.first[static_cast<size_t>(d.mesh)],
                 m.count[static_cast<size_t>(d.mesh)]);
    ++draws;
  }
  // The calls above went straight to GL, past the device, so it is told after the last of them.
  if (d3d8::Device* d = d3d8::CurrentDevice()) d->ForgetGL();
}

// The back buffer is undefined after a swap; DrawFrame begins with a full clear and so doesn't
// rely on it.
void BenchBareGL::Present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(GetDeviceWindow())); }

std::vector<uint32_t> BenchBareGL::ReadFrame() {
  std::vector<uint32_t> out = d3d8::ReadWindow(impl_->width, impl_->height);
  if (d3d8::Device* d = d3d8::CurrentDevice()) d->ForgetGL();
  return out;
}
