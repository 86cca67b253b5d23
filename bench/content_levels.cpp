// Time to generate the 80 built-in levels (parse, check, write) and to read them back and
// check them as the content tests do. Prints figures; never fails.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "levelcheck.h"
#include "levelwriter.h"

// Generates the built-in levels into a temporary folder, reads them back and checks them, three
// times over, and keeps the fastest time of each half. The halves share only the files on disk, so
// reading must follow generating within a run.
int main() {
  using clock = std::chrono::steady_clock;
  // The process id keeps two benchmarks running at once out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tarnwick-bench-levels-" + std::to_string(::getpid()));
  const int runs = 3;
  double generate = 1e9, check = 1e9;
  long states = 0;
  for (int run = 0; run < runs; ++run) {
    // Each run starts without old files, and the removal is not timed.
    std::filesystem::remove_all(dir);
    auto t0 = clock::now();
    content::GenerateLevels(dir.string());
    auto t1 = clock::now();
    std::vector<content::LevelData> levels(content::LevelCount);
    // Reset so the printed count covers one run, not three.
    states = 0;
    int rounds = 0;
    for (int n = 1; n <= content::LevelCount; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d.dat", n);
      std::string reason;
      if (!content::ReadLevelFile((dir / "lvl" / name).string(), levels[size_t(n - 1)], reason))
        std::printf("level %d unreadable: %s\n", n, reason.c_str());
    }
    // rounds carries over from area to area, so AreaCanArm sees the total of this area and all
    // earlier ones. An area's rounds must be added before its levels are checked.
    for (int area = 0; area < 8; ++area) {
      for (int n = area * 10; n < area * 10 + 10; ++n)
        rounds += content::RoundsNeeded(levels[size_t(n)]);
      const bool armed = content::AreaCanArm(area, rounds);
      for (int n = area * 10; n < area * 10 + 10; ++n)
        states += content::CheckLevel(levels[size_t(n)], armed).StatesVisited;
    }
    auto t2 = clock::now();
    generate = std::min(generate, std::chrono::duration<double>(t1 - t0).count());
    check = std::min(check, std::chrono::duration<double>(t2 - t1).count());
  }
  std::filesystem::remove_all(dir);
  std::printf("80 levels, best of %d runs:\n", runs);
  std::printf("  generate (parse, check, write): %.3f s\n", generate);
  std::printf("  read back and check:            %.3f s (%ld search states)\n", check, states);
  std::printf("  together:                       %.3f s (goal <= 5 s)\n", generate + check);
  return 0;
}
