// Time to generate the 80 built-in levels (parse, check, write) and to read them back and
// check them as the content tests do; and the time and peak memory of a search that runs up
// to the checker's cap. Prints figures; never fails.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "levelcheck.h"
#include "levelwriter.h"

namespace {

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// An open hall of 28 plates, each sinking a door of its own in the wall before the goal's
// row: every set of plates pressed is a place of its own, so the search runs into its cap.
content::LevelData EndlessLevel() {
  content::LevelData l;
  l.Title = "Endless";
  l.Id = l.Ag = "10000000000000000000001";
  l.Creator = "bench";
  l.Music = "Level2.ogg";
  l.SX = 3;
  l.SY = 49 - 45;
  for (int x = 3; x <= 46; ++x) {
    for (int z = 15; z <= 45; ++z) l.Cells[x][z].E = content::ElFloor;
    l.Cells[x][13].E = content::ElFloor;
  }
  l.Cells[46][13].E = content::ElGoal;
  int channel = 0;
  for (int x = 3; x <= 46 && channel < 28; x += 3)
    for (int z = 20; z <= 44 && channel < 28; z += 6) {
      l.Cells[x][z].E = content::ElPlate;
      l.Cells[x][z].C = ++channel;
    }
  for (int c = 1; c <= channel; ++c) {
    l.Cells[3 + c][14].E = content::ElDoor;
    l.Cells[3 + c][14].C = c;
  }
  return l;
}

}  // namespace

int main() {
  using clock = std::chrono::steady_clock;
  {
    const long before = PeakKb();
    const content::LevelData l = EndlessLevel();
    auto t0 = clock::now();
    const content::CheckReport r = content::CheckLevel(l, false);
    auto t1 = clock::now();
    std::printf("a search up to the cap: %d nodes, %.2f s, peak memory +%.0f MB (%s)\n",
                r.StatesVisited, std::chrono::duration<double>(t1 - t0).count(),
                (PeakKb() - before) / 1024.0, r.Faults.empty() ? "solved" : r.Faults[0].c_str());
  }
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tarnwick-bench-levels-" + std::to_string(::getpid()));
  const int runs = 3;
  double generate = 1e9, check = 1e9;
  long states = 0;
  for (int run = 0; run < runs; ++run) {
    std::filesystem::remove_all(dir);
    auto t0 = clock::now();
    content::GenerateLevels(dir.string());
    auto t1 = clock::now();
    std::vector<content::LevelData> levels(content::LevelCount);
    states = 0;
    int rounds = 0;
    for (int n = 1; n <= content::LevelCount; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d.dat", n);
      std::string reason;
      if (!content::ReadLevelFile((dir / "lvl" / name).string(), levels[size_t(n - 1)], reason))
        std::printf("level %d unreadable: %s\n", n, reason.c_str());
    }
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
