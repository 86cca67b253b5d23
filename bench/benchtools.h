// What the benchmark programs share: the clock, a median, the game folder they read, the
// offscreen device they draw on, and the check that a baseline drew the game's picture.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/dgraphics.h"
#include "engine/object3d.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The middle value; for an even count the mean of the two middle ones; 0 for none.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? 0
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Moves into the game folder named by argv[1], else the built one (../game beside this
// program). False, with a line saying so, when there is none.
inline bool EnterGameFolder(int argc, char** argv, const char* name) {
  const std::filesystem::path game =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "game";
  std::error_code ec;
  std::filesystem::current_path(game, ec);
  if (ec) std::printf("%s: no game folder %s\n", name, game.string().c_str());
  return !ec;
}

// A device of width x height with the object caches on it, as the game makes them. False,
// with a line saying so, when none can be made.
inline bool OpenDevice(TDGraphics& graphics, int width, int height) {
  graphics.Init(nullptr);
  if (!graphics.CreateDevice(0, width, height, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8)) {
    std::printf("no device: nothing measured\n");
    return false;
  }
  CreateObjectCaches();
  SetDevice(graphics.Device, 1);
  return true;
}

// The frame presented last (the front buffer): ARGB, top row first; empty when unreadable.
inline std::vector<uint32_t> ReadFront(IDirect3DDevice8* device, int width, int height) {
  std::vector<uint32_t> out;
  IDirect3DSurface8* s = nullptr;
  if (FAILED(device->CreateImageSurface(UINT(width), UINT(height), D3DFMT_A8R8G8B8, &s)))
    return out;
  D3DLOCKED_RECT r;
  if (SUCCEEDED(device->GetFrontBuffer(s)) &&
      SUCCEEDED(s->LockRect(&r, nullptr, D3DLOCK_READONLY))) {
    out.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(&out[size_t(y) * width], static_cast<BYTE*>(r.pBits) + y * r.Pitch,
                  size_t(width) * 4);
    s->UnlockRect();
  }
  s->Release();
  return out;
}

// The pixels of a frame not of the colour it was cleared to (alpha left out).
inline size_t Covered(const std::vector<uint32_t>& frame, uint32_t clear) {
  return size_t(std::count_if(frame.begin(), frame.end(),
                              [clear](uint32_t p) { return ((p ^ clear) & 0xFFFFFF) != 0; }));
}

// When TARNWICK_BENCH_FRAMES names a folder, writes the frame there as <name>.ppm, to be looked
// at when the check below fails.
inline void KeepFrame(const std::string& name, const std::vector<uint32_t>& frame, int width) {
  const char* folder = std::getenv("TARNWICK_BENCH_FRAMES");
  if (!folder || !*folder || width <= 0) return;
  std::ofstream f(std::filesystem::path(folder) / (name + ".ppm"), std::ios::binary);
  f << "P6\n" << width << " " << frame.size() / size_t(width) << "\n255\n";
  for (uint32_t p : frame) {
    const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
    f.write(rgb, 3);
  }
}

// Whether a baseline did the game's work: the same covered pixels within 0.5 % and the same
// samples passed within 1 %. Prints both pairs.
inline bool SameWork(size_t coveredGame, size_t coveredBare, uint64_t samplesGame,
                     uint64_t samplesBare) {
  auto apart = [](double a, double b) {
    return a > 0 ? std::abs(a - b) / a * 100 : b > 0 ? 100 : 0;
  };
  const double pixels = apart(double(coveredGame), double(coveredBare));
  const double samples = apart(double(samplesGame), double(samplesBare));
  const bool same = pixels <= 0.5 && samples <= 1.0;
  std::printf(
      "  pixel check: covered %zu (game) / %zu (bare GL), %.2f %% apart; samples passed %llu / "
      "%llu, %.2f %% apart: %s\n",
      coveredGame, coveredBare, pixels, static_cast<unsigned long long>(samplesGame),
      static_cast<unsigned long long>(samplesBare), samples,
      same ? "the same work" : "NOT the same work, no ratio");
  return same;
}

}  // namespace bench
