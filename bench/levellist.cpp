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
// Then the header lines: 1,000 user levels of a built-in level's size (165 KB, a short header
// line and a long scrambled body) listed beside 1,000 tiny ones, and the header line of each
// read by ReadFirstLine beside one read of 64 KiB per file (the reader's former first read),
// both giving the same lines.
// Usage: bench_levellist [-r RUNS] [COUNT...]
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchtools.h"
#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "flow/levels.h"
#include "platform/win32/files.h"

namespace fs = std::filesystem;

namespace {
double Ms(const std::function<void()>& f) {
  auto a = bench::Clock::now();
  f();
  return bench::Ms(bench::Clock::now() - a);
}

double MedianMs(int runs, const std::function<void()>& before, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    before();
    t.push_back(Ms(f));
  }
  return bench::Median(t);
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A user level's file: its header line, then a body of bodySize bytes.
std::string Level(const std::string& title, const std::string& id, size_t bodySize = 4) {
  return "<Lv><Hd><Na>" + title + "</Na><Id>" + id + "</Id>\r\n" + std::string(bodySize, 'b') +
         "\r\n";
}

void WriteUserLevels(const fs::path& storage, int count, size_t bodySize) {
  fs::create_directories(storage / "customlvl");
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "user%05d.dat", i);
    Write(storage / "customlvl" / name, Level("User level " + std::to_string(i),
                                              "9000000" + std::to_string(100000 + i), bodySize));
  }
}

// The header line as one read of 64 KiB at the file's start gives it.
std::string FirstLineOfOneRead(const std::string& path) {
  std::string data(size_t(64) << 10, '\0');
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t n = fd < 0 ? 0 : read(fd, data.data(), data.size());
  if (fd >= 0) close(fd);
  data.resize(n > 0 ? size_t(n) : 0);
  std::string line = data.substr(0, data.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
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
    Write(program / "lvl" / name, Level("Level", std::string(OfficialLevelIds[size_t(n - 1)])));
  }
  fs::current_path(program);

  for (int count : counts) {
    const fs::path storage = root / ("storage" + std::to_string(count));
    WriteUserLevels(storage, count, 4);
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
  // Header lines: tiny user levels against ones of a built-in level's size.
  const int headers = 1000;
  const size_t realBody = 165000;
  std::printf("header lines of %d user levels:\n", headers);
  for (size_t body : {size_t(4), realBody}) {
    const fs::path storage = root / ("headers" + std::to_string(body));
    WriteUserLevels(storage, headers, body);
    StorageFolder = storage.string() + "\\";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(storage / "customlvl"))
      if (e.path().extension() == ".dat") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::printf(" %s files (%zu bytes each):\n", body == realBody ? "real-sized" : "tiny",
                size_t(fs::file_size(files[0])));
    const double list = MedianMs(
        runs, [] {}, Relist);
    Report("list, no .tim", list, size_t(OfficialLevelCount + headers));
    SaveTimes(StorageFolder + "lvl\\");
    const double listTimes = MedianMs(
        runs, [] {}, Relist);
    Report("list, every .tim", listTimes, size_t(OfficialLevelCount + headers));
    size_t same = 0;
    for (const std::string& f : files)
      same += ReadFirstLine(f, LevelHeaderLineCap) == FirstLineOfOneRead(f);
    const double first = MedianMs(
        runs, [] {},
        [&] {
          for (const std::string& f : files) (void)ReadFirstLine(f, LevelHeaderLineCap);
        });
    const double bare = MedianMs(
        runs, [] {},
        [&] {
          for (const std::string& f : files) (void)FirstLineOfOneRead(f);
        });
    std::printf("  %-18s %10.2f ms %9.2f us/file\n", "ReadFirstLine", first,
                first * 1000.0 / double(headers));
    std::printf("  %-18s %10.2f ms %9.2f us/file%s\n", "one 64 KiB read", bare,
                bare * 1000.0 / double(headers),
                same == files.size() ? "" : "  (lines differ: no comparison)");
    std::fflush(stdout);
    std::error_code ec;
    fs::remove_all(storage, ec);
  }

  fs::current_path(root.parent_path());
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
