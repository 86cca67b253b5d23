// Peak memory of reading each saved file at its size cap and at the parser's limits, and the
// shape of the largest real files. Each reading runs in a child process of its own; the figure
// is that child's peak resident set (getrusage), beside a child that reads nothing. Goal: no
// input takes a reader above 256 MB.
//
//   bench_savedfiles [game folder]   (the game folder's lvl/ gives the built-in levels' figures)
#include <malloc.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "flow/highscores.h"
#include "flow/levels.h"
#include "flow/setupfile.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "tests/memorylimit.h"
#include "world/players.h"

namespace fs = std::filesystem;

namespace {
std::string Folder;

void Write(const std::string& name, const std::string& bytes) {
  std::ofstream(Folder + "/" + name, std::ios::binary) << bytes;
}

std::string ScrambledLine(std::string doc) {
  Scramble(doc);
  return doc + "\r\n";
}

// The cheapest documents for the parser, filling size bytes of text.
std::string Nested(size_t size) {
  std::string s;
  s.reserve(size);
  while (s.size() + 3 <= size) s += "<a>";
  return s;
}
std::string Flat(size_t size) {
  std::string s;
  s.reserve(size);
  while (s.size() + 5 <= size) s += "<></>";
  return s;
}
// Elements with 40-byte names and texts: each costs heap blocks besides the node.
std::string Wordy(size_t size) {
  const std::string w(40, 'w');
  std::string s;
  s.reserve(size);
  while (s.size() + 3 + 2 * w.size() + 3 <= size) s += "<" + w + ">" + w + "</>";
  return s;
}
// Exactly MaxParseNodes elements, the most a parse builds.
std::string AtNodeLimit() {
  std::string s;
  for (int i = 0; i < MaxParseNodes; ++i) s += "<a></a>";
  return s;
}

// Elements and depth of a tree.
void Shape(const tnode* root, size_t& nodes, int& depth) {
  nodes = 0;
  depth = 0;
  std::vector<std::pair<const tnode*, int>> todo{{root, 0}};
  while (!todo.empty()) {
    auto [n, d] = todo.back();
    todo.pop_back();
    if (d > depth) depth = d;
    for (const tnode* c : n->Children) {
      ++nodes;
      todo.push_back({c, d + 1});
    }
  }
}

// A player file with every slot in use and `levels` level Ids of idLength bytes passed in each.
std::string PlayerFile(int levels, size_t idLength) {
  ResetPlayers();
  for (int n = 1; n <= MaxPlayers; ++n) {
    tplayer& p = Players[n];
    p.Name = "ABCDEFGHIJ";
    NewPlayer(n);
    p.Score = p.Money = p.Energy = -2147483647;
    p.AmmoAll = p.AmmoCurrent = {0, -2147483647, -2147483647, -2147483647};
    for (int l = 0; l < levels; ++l) {
      std::string id = std::to_string(l);
      p.Levels.push_back(std::string(idLength - id.size(), '9') + id);
    }
  }
  HighestLevelPassed = 100;
  StorageFolder = Folder + "/";
  SavePlayers();
  std::ifstream f(Folder + "/players.dat", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void PrintShape(const char* what, const std::string& path, bool header) {
  tnode* root =
      header ? LoadHeaderAndScrambled(path, LevelFileCap) : LoadScrambled(path, PlayerFileCap);
  size_t nodes = 0;
  int depth = 0;
  if (root) Shape(root, nodes, depth);
  tnode::FreeTree(root);
  std::printf("  %-52s %9ju bytes %7zu elements, depth %d\n", what, uintmax_t(fs::file_size(path)),
              nodes, depth);
}
}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "tarnwick-bench-XXXXXX").string();
  Folder = mkdtemp(pattern.data());
  SetMessageBoxHook([](const MessageBoxRecord&) {});
  std::printf(
      "parser limits: depth %d, elements %d; caps: setup.xml %zu, players.dat %zu, "
      "highscore.dat %zu, .tim %zu, level %zu (its header line %zu)\n",
      MaxParseDepth, MaxParseNodes, SetupFileCap, PlayerFileCap, HighScoreFileCap, TimesFileCap,
      LevelFileCap, LevelHeaderLineCap);

  std::printf("\nreal files\n");
  Write("full80.dat", PlayerFile(80, 23));
  PrintShape("players.dat, 10 slots x 80 built-in levels", Folder + "/full80.dat", false);
  Write("full10k.dat", PlayerFile(10080, 64));
  PrintShape("players.dat, 10 slots x 10,080 levels, 64-byte Ids", Folder + "/full10k.dat", false);
  if (argc > 1) {
    std::string largest;
    for (const auto& e : fs::directory_iterator(std::string(argv[1]) + "/lvl"))
      if (largest.empty() || e.file_size() > fs::file_size(largest)) largest = e.path().string();
    if (!largest.empty()) PrintShape("largest built-in level file", largest, true);
  }

  // The inputs: a document of each shape filling a file to its cap (line break included).
  struct Input {
    std::string name;
    std::function<std::string(size_t)> make;
  };
  const Input inputs[] = {
      {"nested <a> to the cap", [](size_t cap) { return Nested(cap - 2); }},
      {"flat <></> to the cap", [](size_t cap) { return Flat(cap - 2); }},
      {"40-byte names and texts to the cap", [](size_t cap) { return Wordy(cap - 2); }},
      {"exactly the element limit", [](size_t) { return AtNodeLimit(); }},
  };
  struct Reader {
    const char* file;
    size_t cap;
    bool scrambled;
    std::function<std::string()> read;
  };
  auto quiet = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const EInOutError& e) {
      return std::string("refused: ") + e.what();
    }
    return std::string("read");
  };
  const std::string storage = Folder + "/";
  const Reader readers[] = {
      {"players.dat", PlayerFileCap, true,
       [&] {
         StorageFolder = storage;
         ResetPlayers();
         LoadPlayers();
         return std::string(Players[1].Name == "PLAYER 1" ? "empty slots" : "slots filled");
       }},
      {"highscore.dat", HighScoreFileCap, true,
       [&] {
         StorageFolder = storage;
         LoadHighScores();
         return std::string("tables");
       }},
      {"t.tim", TimesFileCap, true,
       [&] {
         tlvl level;
         level.TimesFile = storage + "t.tim";
         LoadTimes(level);
         return std::string("rows");
       }},
      {"setup.xml", SetupFileCap, false,
       [&] { return quiet([&] { LoadSetup(storage + "setup.xml"); }); }},
      {"u.dat", LevelFileCap, false,
       [&] {
         return quiet(
             [&] { tnode::FreeTree(LoadHeaderAndScrambled(storage + "u.dat", LevelFileCap)); });
       }},
  };

  ResetPlayers();
  malloc_trim(0);
  const childrun base = RunInChild([] { return std::string("nothing"); });
  std::printf("\npeak resident set per reading (a child reading nothing: %.1f MB)\n", base.PeakMb);
  std::printf("  %-14s %-36s %10s %9s  %s\n", "file", "input", "peak MB", "ms", "outcome");
  double worst = 0;
  for (const Reader& r : readers) {
    const bool header = std::string(r.file) == "u.dat";
    const size_t room = header ? r.cap - 2 : r.cap;  // an empty header line comes first
    for (size_t k = 0; k <= std::size(inputs); ++k) {
      const bool sparse = k == std::size(inputs);
      const std::string path = storage + r.file;
      if (sparse) {
        Write(r.file, "");
        fs::resize_file(path, uint64_t(64) << 30);
      } else {
        std::string doc = inputs[k].make(room);
        if (r.scrambled)
          Write(r.file, ScrambledLine(doc));
        else if (header)
          Write(r.file, "\r\n" + ScrambledLine(doc));
        else
          Write(r.file, doc + "\r\n");
      }
      malloc_trim(0);
      const childrun run = RunInChild(r.read);
      if (run.PeakMb > worst) worst = run.PeakMb;
      std::string outcome = run.Said.substr(0, 70);
      std::printf("  %-14s %-36s %10.1f %9.1f  %s\n", r.file,
                  sparse ? "sparse 64 GB" : inputs[k].name.c_str(), run.PeakMb, run.Ms,
                  outcome.c_str());
      fs::remove(path);
      fs::remove(path + ".damaged");
    }
  }
  // The large real player file, for comparison.
  fs::copy_file(Folder + "/full10k.dat", storage + "players.dat");
  const childrun real = RunInChild(readers[0].read);
  std::printf("  %-14s %-36s %10.1f %9.1f  %s\n", "players.dat", "10 slots x 10,080 levels",
              real.PeakMb, real.Ms, real.Said.c_str());
  std::printf("\nworst peak %.1f MB (goal: at most 256 MB)\n", worst);
  fs::remove_all(Folder);
  return 0;
}
