// What the benchmark programs share: the clock, a median, the game folder they read and the
// offscreen device they draw on.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/dgraphics.h"
#include "engine/object3d.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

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

}  // namespace bench
