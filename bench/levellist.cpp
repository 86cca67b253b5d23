// Building the level list and saving the fastest-times files with many user levels: 80
// built-in levels and 100, 1,000 and 10,000 user levels (or the counts given on the command
// line), in a fresh folder on the temporary file system. For each count:
//   list, no .tim     - the first start: no level has a fastest-times file yet
//   first quit        - every .tim is new and written (each write is synced, so this is
//                       mostly the disk)
//   list, every .tim  - a later start
//   quit, unchanged   - a later quit with no time changed
//   quit, one changed - the same with one user level's time improved
// Figures are medians of a few runs (-r N sets how many; the first quit runs once); us/level
// shows whether the cost grows linearly with the number of levels.
// Usage: bench_levellist [-r RUNS] [COUNT...]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "flow/levels.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

double Ms(const std::function<void()>& f) {
  auto a = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

double MedianMs(int runs, const std::function<void()>& before, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    before();
    t.push_back(Ms(f));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Header(const std::string& title, const std::string& id) {
  return "<Lv><Hd><Na>" + title + "</Na><Id>" + id + "</Id>\r\nbody\r\n";
}

void Relist() {
  LevelList.clear();
  ListLevels();
}

void Report(const char* what, double ms, size_t levels) {
  std::printf("  %-18s %10.2f ms %9.2f us/level\n", what, ms, ms * 1000.0 / double(levels));
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-r" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      counts.push_back(std::atoi(argv[i]));
  }
  if (counts.empty()) counts = {100, 1000, 10000};

  std::string pattern = (fs::temp_directory_path() / "tarnwick-bench-XXXXXX").string();
  const fs::path root = mkdtemp(pattern.data());
  const fs::path program = root / "program";
  fs::create_directories(program / "lvl");
  for (int n = 1; n <= OfficialLevelCount; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.dat", n);
    Write(program / "lvl" / name, Header("Level", std::string(OfficialLevelIds[size_t(n - 1)])));
  }
  fs::current_path(program);

  for (int count : counts) {
    const fs::path storage = root / ("storage" + std::to_string(count));
    fs::create_directories(storage / "customlvl");
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "user%05d.dat", i);
      Write(storage / "customlvl" / name,
            Header("User level " + std::to_string(i), "9000000" + std::to_string(100000 + i)));
    }
    StorageFolder = storage.string() + "\\";
    const size_t levels = size_t(OfficialLevelCount + count);
    std::printf("%d user levels (%zu in the list):\n", count, levels);

    const double listBare = MedianMs(
        runs, [] {}, Relist);
    Report("list, no .tim", listBare, levels);
    const double firstQuit = Ms([] { SaveTimes(StorageFolder + "lvl\\"); });
    Report("first quit", firstQuit, levels);
    const double listTimes = MedianMs(
        runs, [] {}, Relist);
    Report("list, every .tim", listTimes, levels);
    const double quitSame = MedianMs(
        runs, [] {}, [] { SaveTimes(StorageFolder + "lvl\\"); });
    Report("quit, unchanged", quitSame, levels);
    int64_t t = 100000;
    const double quitOne = MedianMs(
        runs,
        [&t] {
          LevelList.back().Times[1] = {"BENCH", "", --t};
        },
        [] { SaveTimes(StorageFolder + "lvl\\"); });
    Report("quit, one changed", quitOne, levels);
    std::fflush(stdout);
    std::error_code ec;
    fs::remove_all(storage, ec);
  }
  fs::current_path(root.parent_path());
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
