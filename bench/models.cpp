// Models: loading a manifest-sized set of .exp files (90 rigid of ~500 triangles, 11 skinned
// of ~2,000) written through the writer, and posing and drawing 20 skinned models per frame.
// Prints figures; never fails.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchtools.h"
#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "platform/d3d8/benchgl.h"
#include "platform/win32/msgbox.h"

namespace {

using bench::Clock;
using bench::Ms;

// Small triangles on a body-sized cylinder, as a character's mesh is made.
tskinvertex Vertex(int i, int bones) {
  // Three successive values of i share one k, so k numbers the triangle and corner its vertex: i =
  // 7 gives k = 2 and corner = 1.
  const int k = i / 3, corner = i % 3;
  // The angle grows 0.1 radian per triangle, about 63 triangles to a turn, while the height climbs
  // from 0 to 1.596 and starts again every 400 triangles.
  const float a = k * 0.1f, h = (k % 400) * 0.004f;
  tskinvertex v{};
  v.x = 0.3f * std::cos(a) + (corner == 1 ? 0.04f : 0.0f);
  v.y = h + (corner == 2 ? 0.04f : 0.0f);
  v.z = 0.3f * std::sin(a);
  v.Weight = (k % 5) / 4.0f;
  // The remainders keep both bone numbers below bones, which must be at least 1; with a single
  // bone both are 0.
  v.Bones[0] = static_cast<uint8_t>(k % bones);
  v.Bones[1] = static_cast<uint8_t>((k / 3) % bones);
  v.nx = std::cos(a);
  v.nz = std::sin(a);
  v.u = v.x;
  v.v = v.y;
  return v;
}

texpfile Model(int triangles, int bones, int poses) {
  texpfile f;
  f.TextureName = "textures.png";
  for (int i = 0; i < 3 * triangles; ++i) f.Vertices.push_back(Vertex(i, bones));
  // The first value is -1 for bone 0 and the previous bone's number for the others, so the bones
  // form one chain.
  for (int b = 0; b < bones; ++b)
    f.Bones.push_back(tbone{b - 1, 0.02f * b, 0.1f, 0.15f, 0.01f * b, 0, 0});
  // Zero poses leaves Poses empty, as for the rigid model; otherwise each pose gets exactly one
  // rotation per bone.
  for (int p = 0; p < poses; ++p) {
    tskeleton k;
    k.Name = "pose" + std::to_string(p);
    for (int b = 0; b < bones; ++b) k.Rotations.push_back({0.05f * p, 0.02f * b, -0.03f * p});
    f.Poses.push_back(k);
  }
  return f;
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SetMessageBoxHook([](const MessageBoxRecord& r) { std::printf("box: %s\n", r.text.c_str()); });
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("tarnwick-bench-models-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string folder = dir.string() + "\\";

  const texpfile rigid = Model(500, 1, 0), skinned = Model(2000, 16, 24);
  for (int i = 0; i < 90; ++i) SaveExp((dir / ("r" + std::to_string(i) + ".exp")).string(), rigid);
  for (int i = 0; i < 11; ++i)
    SaveExp((dir / ("s" + std::to_string(i) + ".exp")).string(), skinned);

  // Posing alone: a blend of two key poses and the skeleton, as every creature does per frame.
  const int frames = 500;
  t3dobject model(nullptr);
  model.AssignExp(skinned, true);
  t3dobject* m = &model;
  const auto p0 = Clock::now();
  for (int f = 0; f < frames; ++f)
    for (int k = 0; k < 20; ++k) {
      m->BlendPoses(0, -1, f % 24, (f + 1) % 24, (k % 10) / 10.0f);
      m->PoseSkeleton(false, k * 0.5f, 0, 1, 0, 0.1f * k, 0, 1.0f);
    }
  const double pose = Ms(Clock::now() - p0) * 1000.0 / (frames * 20.0);
  std::printf("posing (blend + 16 bone matrices): %.2f us per model per frame (goal <= 20 us)\n",
              pose);

  TDGraphics graphics;
  if (!bench::OpenDevice(graphics, 1024, 768)) return 0;
  // The atlas is one shared entry, loaded once in the game too; keep picture decoding out.
  ttexture* atlas = new ttexture;
  atlas->Name = folder + "textures.png";
  graphics.Device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas->Texture);
  TextureCache->Items.push_back(atlas);

  // Reading and checking the files alone, without the device.
  const auto r0 = Clock::now();
  size_t vertices = 0;
  for (int i = 0; i < 101; ++i) {
    const std::string name =
        folder + (i < 90 ? "r" + std::to_string(i) : "s" + std::to_string(i - 90)) + ".exp";
    const std::vector<uint8_t> bytes = LoadFileBytes(name);
    vertices += DecodeExp(bytes.data(), bytes.size(), i >= 90).Vertices.size();
  }
  std::printf("read and check the same files: %.1f ms (%zu vertices)\n", Ms(Clock::now() - r0),
              vertices);

  const auto t0 = Clock::now();
  for (int i = 0; i < 90; ++i)
    Objects3D->LoadRigid(graphics.Device, folder + "r" + std::to_string(i) + ".exp");
  std::vector<int32_t> skins;
  for (int i = 0; i < 11; ++i)
    skins.push_back(
        Objects3D->LoadSkinned(graphics.Device, folder + "s" + std::to_string(i) + ".exp"));
  const double load = Ms(Clock::now() - t0);
  std::printf(
      "load 90 rigid (500 triangles) + 11 skinned (2000 triangles, 16 bones): %.1f ms "
      "(goal <= 100 ms)\n",
      load);

  // Pose and draw 20 skinned models a frame.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  graphics.SetCamera(0, 5, -10, 0, 0, 0, 0.5f, 100);
  double drawMs = 0;
  for (int f = 0; f < 200; ++f) {
    const auto d0 = Clock::now();
    graphics.Clear(0, 0, 0);
    graphics.BeginScene(0.8f, 0.4f);
    graphics.SetAmbient(80, 80, 80);
    graphics.SetDirectionalLight(0, 0, -1, 1, 255, 255, 255);
    for (int k = 0; k < 20; ++k) {
      t3dobject* s = Objects3D->Items[static_cast<size_t>(skins[static_cast<size_t>(k % 11)])];
      s->BlendPoses(0, -1, f % 24, (f + 1) % 24, 0.5f);
      s->Draw(false, (k % 5) - 2.0f, 0, k / 5.0f, 0, 0.1f * k, 0, 1.0f);
    }
    graphics.EndSceneAndPresent();
    BenchFinishGL();  // GL draws behind the calls: the frame is done only when it has finished
    if (f >= 20) drawMs += Ms(Clock::now() - d0);
  }
  std::printf(
      "pose and draw 20 skinned models: %.2f ms per frame (presented and finished, 1024x768)\n",
      drawMs / 180);

  FreeObjectCaches();
  std::filesystem::remove_all(dir);
  return 0;
}
