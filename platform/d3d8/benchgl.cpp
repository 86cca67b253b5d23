// The bare GL side of the graphics benchmark (the device's side is the game's own code).
#include "platform/d3d8/benchgl.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/d3d8/d3d8impl.h"

void BenchFinishGL() { glFinish(); }

// Both results are 0 when no device is live.
void BenchTakeDeviceCounters(unsigned* draws, unsigned* states) {
  d3d8::Device* d = d3d8::CurrentDevice();
  *draws = d ? d->counters.draws : 0;
  *states = d ? d->counters.states : 0;
  if (d) d->counters = {};
}

namespace {
const char* kVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTex;
layout(location = 3) in float aWeight;
layout(location = 4) in uvec4 aBones;
uniform mat4 uBones[32];
uniform mat4 uViewProj;
uniform vec3 uLightDir;
out vec3 vColor;
out vec2 vTex;
void main() {
#if SKINNED
  mat4 m = aWeight * uBones[aBones.x] + (1.0 - aWeight) * uBones[aBones.y];
#else
  mat4 m = uBones[0];
#endif
  vec4 wp = m * vec4(aPos, 1.0);
  vec3 n = mat3(m) * aNormal;
  gl_Position = uViewProj * wp;
  vColor = clamp(vec3(0.3) + vec3(0.8) * max(0.0, dot(n, uLightDir)), 0.0, 1.0);
  vTex = aTex;
}
)";
const char* kFS = R"(#version 330 core
in vec3 vColor;
in vec2 vTex;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vTex) * vec4(vColor, 1.0); }
)";

GLuint Shader(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}
}  // namespace

// The GL names of one renderer. first and count run parallel and are indexed by mesh; textures is
// indexed by BenchDraw::texture.
struct BenchBareGL::Impl {
  GLuint fbo = 0, color = 0, depth = 0, vao = 0, vbo = 0;
  GLuint programs[2] = {0, 0};  // rigid, skinned
  std::vector<GLuint> textures;
  std::vector<GLint> first, count;
  // Indexed like programs, since a uniform's location belongs to the program it was asked from.
  GLint uBones[2], uViewProj[2], uLightDir[2];
  int width, height;
};

BenchBareGL::BenchBareGL(int width, int height, const std::vector<BenchMesh>& meshes,
                         const std::vector<std::vector<uint32_t>>& tex, int size)
    : impl_(new Impl) {
  Impl& m = *impl_;
  m.width = width;
  m.height = height;
  glGenFramebuffers(1, &m.fbo);
  glGenTextures(1, &m.color);
  glBindTexture(GL_TEXTURE_2D, m.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenRenderbuffers(1, &m.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m.depth);
  for (int k = 0; k < 2; ++k) {
    std::string vsrc = std::string("#version 330 core\n#define SKINNED ") + (k ? "1" : "0") + kVS;
    GLuint p = glCreateProgram();
    GLuint vs = Shader(GL_VERTEX_SHADER, vsrc.c_str()), fs = Shader(GL_FRAGMENT_SHADER, kFS);
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes away with its program, so the
    // destructor need not know of it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    m.programs[k] = p;
    m.uBones[k] = glGetUniformLocation(p, "uBones");
    m.uViewProj[k] = glGetUniformLocation(p, "uViewProj");
    m.uLightDir[k] = glGetUniformLocation(p, "uLightDir");
  }
  std::vector<BenchVertex> all;
  for (const BenchMesh& mesh : meshes) {
    // Each mesh becomes a range of the one shared buffer: meshes of 36 and 60 vertices get first 0
    // and 36, count 36 and 60.
    m.first.push_back(static_cast<GLint>(all.size()));
    m.count.push_back(static_cast<GLint>(mesh.vertices.size()));
    all.insert(all.end(), mesh.vertices.begin(), mesh.vertices.end());
  }
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  // The buffer must be bound before the attribute pointers are set, because each pointer records
  // the buffer bound at that moment. The vertex array keeps them all, so DrawFrame binds nothing
  // else for its vertices.
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(BenchVertex)),
               all.data(), GL_STATIC_DRAW);
  GLsizei st = sizeof(BenchVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, nullptr);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(BenchVertex, weight)));
  glEnableVertexAttribArray(4);
  // The integer form hands the bytes to the shader's uvec4 as whole numbers; the plain call would
  // convert them to floats.
  glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, st,
                         reinterpret_cast<void*>(offsetof(BenchVertex, bones)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(BenchVertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(BenchVertex, u)));
  glBindVertexArray(0);
  for (const auto& t : tex) {
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded, so the mipmap range ends there and the filters use no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A 0xAARRGGBB value lies in little-endian memory as B, G, R, A, which is why the source
    // format is GL_BGRA. Each texture must hold at least size * size values.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, t.data());
    m.textures.push_back(name);
  }
  // The bindings above were changed directly on the device's context, so a live device is told;
  // the destructor and DrawFrame end the same way.
  if (d3d8::Device* d = d3d8::CurrentDevice()) d->ForgetGL();
}

// Needs the same context current as the constructor did, since the names mean nothing elsewhere.
// impl_ goes last because m refers to it.
BenchBareGL::~BenchBareGL() {
  Impl& m = *impl_;
  glDeleteFramebuffers(1, &m.fbo);
  glDeleteTextures(1, &m.color);
  glDeleteRenderbuffers(1, &m.depth);
  glDeleteProgram(m.programs[0]);
  glDeleteProgram(m.programs[1]);
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteTextures(static_cast<GLsizei>(m.textures.size()), m.textures.data());
  if (d3d8::Device* d = d3d8::CurrentDevice()) d->ForgetGL();
  delete impl_;
}

// Sets the state it relies on itself, as the device may have left other values in the shared
// context. draws and states add up over calls and are not reset here.
void BenchBareGL::DrawFrame(const float* viewProj, const std::vector<BenchDraw>& list) {
  Impl& m = *impl_;
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glViewport(0, 0, m.width, m.height);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Must come before the clear, which leaves the depth buffer untouched while depth writes are
  // off.
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  // With GL's default winding this drops counter-clockwise triangles and keeps clockwise ones, as
  // Direct3D does by default.
  glCullFace(GL_FRONT);
  // A sampler object left on unit 0 would override the filters set on the textures.
  glBindSampler(0, 0);
  glClearColor(0.4f, 0.4f, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindVertexArray(m.vao);
  // Uniform values are stored per program, so both programs need the frame's camera and light.
  // viewProj goes in untransposed and so must have the same row-vector layout as the bone
  // matrices.
  for (int k = 0; k < 2; ++k) {
    glUseProgram(m.programs[k]);
    glUniformMatrix4fv(m.uViewProj[k], 1, GL_FALSE, viewProj);
    glUniform3f(m.uLightDir[k], 0.267f, 0.802f, -0.535f);
  }
  glActiveTexture(GL_TEXTURE0);
  states += 17;
  int boundTex = -1, skinned = -1;
  for (const BenchDraw& d : list) {
    if ((d.bones > 1) != (skinned == 1)) {
      skinned = d.bones > 1;
      glUseProgram(m.programs[skinned]);
      ++states;
    }
    // Binds only on a change from the previous draw: textures 3, 3, 5, 3 cost three binds, so the
    // order of the list affects the state count.
    if (d.texture != boundTex) {
      glBindTexture(GL_TEXTURE_2D, m.textures[static_cast<size_t>(d.texture)]);
      boundTex = d.texture;
      ++states;
    }
    // Row-vector matrices read column-major are the transposes GL multiplies with.
    glUniformMatrix4fv(m.uBones[skinned], d.bones, GL_FALSE, d.matrices);
    ++states;
    // The mesh and texture indexes are used unchecked and must lie within the lists given to the
    // constructor.
    glDrawArrays(GL_TRIANGLES, m.first[static_cast<size_t>(d.mesh)],
                 m.count[static_cast<size_t>(d.mesh)]);
    ++draws;
  }
  if (d3d8::Device* d = d3d8::CurrentDevice()) d->ForgetGL();
}
