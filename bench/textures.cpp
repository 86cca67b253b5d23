// Texture loading: the game's whole picture set (the gfx1024 atlas, then the gfx2048 atlas,
// the menu screens, the story pages and the font) loaded through the texture cache onto an
// offscreen device, as the game loads them: read, decoded, uploaded. Each round starts from an
// empty cache; GL is finished before the clock is read. Prints the median and the fastest
// round and each file's median; never fails.
//
//   bench_textures [game folder] [rounds]     (default: ../game beside this program, 15 rounds)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "platform/d3d8/benchgl.h"
#include "platform/win32/msgbox.h"
#include "bench/benchtools.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;

const char* const kPictures[] = {
    "gfx1024\\textures.png",    "gfx2048\\textures.png", "gfx\\mainmenu.jpg",
    "gfx\\choosecharacter.jpg", "gfx\\shopping.jpg",     "gfx\\chooselevel.jpg",
    "gfx\\funeral.jpg",         "gfx\\escape.jpg",       "gfx\\completed.jpg",
    "gfx\\intro1.png",          "gfx\\intro2.png",       "gfx\\intro3.png",
    "gfx\\intro4.png",          "gfx\\testfont.png",
};
constexpr size_t kCount = sizeof kPictures / sizeof kPictures[0];

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const int rounds = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 15;
  if (!bench::EnterGameFolder(argc, argv, "textures")) return 0;
  SetMessageBoxHook([](const MessageBoxRecord& r) { std::printf("box: %s\n", r.text.c_str()); });

  TDGraphics graphics;
  if (!bench::OpenDevice(graphics, 1024, 768)) return 0;

  std::vector<double> total;
  std::vector<std::vector<double>> each(kCount);
  bool complete = true;
  // One warm-up round first, so the files are in the page cache and GL has its textures sized.
  for (int round = -1; round < rounds; ++round) {
    delete TextureCache;
    TextureCache = new ttextures;
    BenchFinishGL();
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    for (size_t i = 0; i < kCount; ++i) {
      const ttexture* t = TextureCache->Get(kPictures[i]);
      BenchFinishGL();
      const Clock::time_point now = Clock::now();
      if (round >= 0) each[i].push_back(Ms(now - last));
      if (!t->Texture) complete = false;
      last = now;
    }
    if (round >= 0) total.push_back(Ms(last - start));
  }
  std::printf("textures: %zu pictures, %d rounds%s\n", kCount, rounds,
              complete ? "" : " (some failed to load: figures are not comparable)");
  std::printf("  whole set: median %.1f ms, fastest %.1f ms\n", Median(total),
              *std::min_element(total.begin(), total.end()));
  for (size_t i = 0; i < kCount; ++i)
    std::printf("  %-24s median %7.2f ms\n", kPictures[i], Median(each[i]));
  FreeObjectCaches();
  return 0;
}
