// Reading and writing a level-sized document in the header-plus-scrambled form: 2500 cells
// of 7 children each. Figures are medians of repeated runs, beside a bare baseline (reading
// or writing the same bytes with no parsing or scrambling). Parse time at 1x, 4x and 16x the
// size shows whether the parser stays linear.
#include "engine/xmlparser.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/files.h"

namespace {
using Clock = std::chrono::steady_clock;

double MedianMs(int runs, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto a = Clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

const std::string kHeader =
    "<Level><Na>Benchmark Hall</Na><Id>12345678901234567890123</Id><Cr>bench</Cr>";

// The scrambled body's plain text: `cells` cells, each with 7 children.
std::string Body(int cells) {
  std::string s = "<Cells>";
  for (int i = 0; i < cells; ++i) {
    s += "<Cell><Model>" + std::to_string(i % 37) + "</Model><Floor>" + std::to_string(i % 5) +
         "</Floor><Height>" + std::to_string(i % 3) + ".25</Height><Item>" +
         std::to_string(i % 11) + "</Item><Link>" + std::to_string(i % 7) +
         "</Link><Creature>0</Creature><Light>1</Light></Cell>";
  }
  return s + "</Cells></Level>";
}

// The whole file as the level writer makes it: plain header line, scrambled body line.
std::string LevelFile(int cells) {
  std::string body = Body(cells);
  Scramble(body);
  return kHeader + "\r\n" + body + "\r\n";
}

void WriteLevel(const std::string& path, int cells) { WriteFileAtomic(path, LevelFile(cells)); }
}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-bench-XXXXXX").string();
  const std::string dir = mkdtemp(pattern.data());
  const int runs = 51;
  std::printf("level document: 2500 cells x 7 children, %zu bytes on disk\n",
              LevelFile(2500).size());

  std::printf("\n%-8s %8s %12s %14s %12s\n", "size", "nodes", "parse ms", "baseline ms", "ns/node");
  double base_ns = 0;
  for (int scale : {1, 4, 16}) {
    const int cells = 2500 * scale;
    const std::string path = dir + "/level" + std::to_string(scale) + ".dat";
    WriteLevel(path, cells);
    size_t nodes = 0;
    double parse = MedianMs(runs, [&] {
      // The larger sizes go past the level-file cap; linearity is measured all the same.
      tnode* root = LoadHeaderAndScrambled(path, size_t(64) << 20);
      if (!root) std::abort();
      nodes = 1 + 3 + 1 + size_t(cells) * 8;
      tnode::FreeTree(root);
    });
    double baseline = MedianMs(runs, [&] {
      std::ifstream f(path, std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      if (s.str().empty()) std::abort();
    });
    double ns = parse * 1e6 / double(nodes);
    if (scale == 1) base_ns = ns;
    std::printf("%-8s %8zu %12.3f %14.3f %12.1f  (x%.2f per node vs 1x)\n",
                (std::to_string(scale) + "x").c_str(), nodes, parse, baseline, ns, ns / base_ns);
  }

  const std::string path = dir + "/written.dat";
  double build = MedianMs(runs, [&] {
    std::string f = LevelFile(2500);
    if (f.empty()) std::abort();
  });
  double write = MedianMs(runs, [&] { WriteLevel(path, 2500); });
  const std::string bytes = LevelFile(2500);
  double baseline =
      MedianMs(runs, [&] { std::ofstream(dir + "/plain.dat", std::ios::binary) << bytes; });
  // The same bytes written and synced with no temporary file: the disk's own share.
  double synced = MedianMs(runs, [&] {
    FILE* f = std::fopen((dir + "/synced.dat").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
  });
  std::printf(
      "\nwrite 1x: build+scramble %.3f ms; with atomic save (temp, fsync, rename) %.3f ms\n", build,
      write);
  std::printf("baseline: plain write %.3f ms, plain write + fsync %.3f ms\n", baseline, synced);
  std::filesystem::remove_all(dir);
  return 0;
}
