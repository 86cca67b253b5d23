// A level in play: LoadLevel of the largest level, and one full frame of the world (world
// tick, cell interactions and the player step, the player walking) on the busiest one.
// Usage: bench_play [folder of level files]. With a folder (the generated game's lvl/), its
// largest file and its busiest level (most cells that the tick drives) are measured; without
// one, two made-up levels stand in: every cell with every element and long values, and a
// level full of spikes, timed traps, conveyors and plates. Figures are medians of repeated
// runs, beside a bare baseline that only walks the same tree's texts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/dinput.h"
#include "engine/xmlparser.h"
#include "platform/dinput8/testdevices.h"
#include "world/creatures.h"
#include "world/interact.h"
#include "world/level.h"
#include "world/movement.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"
#include "world/worldtick.h"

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

std::string Element(const std::string& n, const std::string& v) {
  return "<" + n + ">" + v + "</" + n + ">";
}

// cell(x, z) gives the seven values E, M, I, C, F, X, O of each cell.
std::string Level(const std::function<std::vector<std::string>(int, int)>& cell) {
  std::string s = "<Lv><Hd><Na>Bench</Na>" + Element("Id", "12345678901234567") +
                  Element("Ag", "12345678901234567") + Element("Cr", "A Level Maker Of Note") +
                  "<Li><Pr>" + Element("R", "255") + Element("G", "240") + Element("B", "200") +
                  Element("X", "0.3333333333") + Element("Y", "-1.0000000000") +
                  Element("Z", "0.6666666666") + Element("I", "100") + "</Pr><Se>" +
                  Element("R", "100") + Element("G", "110") + Element("B", "120") +
                  Element("I", "35") + "</Se></Li>" + Element("Mu", "") + Element("SX", "25") +
                  Element("SY", "24") + "</Hd><Da>";
  static const char* names[7] = {"E", "M", "I", "C", "F", "X", "O"};
  for (int k = 0; k < 2500; k++) {
    auto v = cell(k % 50, 49 - k / 50);
    s += "<Cell>";
    for (int i = 0; i < 7; i++) s += Element(names[i], v[size_t(i)]);
    s += "</Cell>";
  }
  return s + "</Da></Lv>";
}

size_t Walk(const tnode* n) {
  size_t sum = n->Text.size();
  for (const tnode* c : n->Children) sum += Walk(c);
  return sum;
}

// Cells the world tick drives, and creatures: how busy a loaded level is.
int Busy() {
  int n = int(Creatures.size());
  for (auto& column : World)
    for (auto& c : column)
      n += c.Kind == 3 || c.Kind == 4 || c.Kind == 5 || c.Kind == 6 || c.Kind == 7 ||
           c.Kind == 10 || c.Model == ModelConveyor;
  return n;
}

void TimeLoad(const char* what) {
  volatile size_t sink = 0;
  double walk = MedianMs(201, [&] { sink = sink + Walk(LevelTree); });
  double readable = MedianMs(201, [] { LevelReadable(LevelTree); });
  double load = MedianMs(201, [] {
    ClearCreatures();
    LoadLevel();
  });
  std::printf("%s\n", what);
  std::printf("  baseline (walk the tree's texts): %8.4f ms\n", walk);
  std::printf("  LevelReadable:                    %8.4f ms\n", readable);
  std::printf("  LoadLevel (goal <= 2 ms):         %8.4f ms  (%zu creatures)\n", load,
              Creatures.size());
}

void TimeFrame(const char* what) {
  ClearCreatures();
  LoadLevel();
  const float startX = PlayerX, startZ = PlayerZ;
  tdinput input;
  bool keys = input.Init(nullptr, nullptr);
  Form1->Input = keys ? &input : nullptr;
  int16_t frame = 0;
  int step = 0;
  auto oneFrame = [&] {
    // Walk a square around the start: a few frames each way, then back to the start.
    static const int usb[4] = {79, 82, 80, 81};  // right, up, left, down
    if (keys && step % 12 == 0) {
      for (int k : usb) SimulateKey(k, false);
      SimulateKey(usb[(step / 12) % 4], true);
    }
    if (++step % 480 == 0) {
      PlayerX = startX;
      PlayerZ = startZ;
      PlayerY = PlayerVY = 0;
    }
    WorldTick(++frame);
    input.UpdateKeyboard();
    MovePlayer();
    const int32_t cx = CellOf(PlayerX), cz = CellOf(PlayerZ);
    CellStep(cx, cz);
    ItemStep(cx, cz);
    if (MoveDir >= 1 && MoveDir <= 8) PlayerDir = MoveDir;
    if (Creatures.size() > 2000) ClearCreatures();
    if (Particles.size() > 2000) Particles.clear();
  };
  double tick = MedianMs(2001, oneFrame);
  double tickOnly = MedianMs(2001, [&] { WorldTick(++frame); });
  std::printf("%s\n", what);
  std::printf("  one full frame (goal <= 0.3 ms):  %8.4f ms  (keys %s)\n", tick,
              keys ? "held" : "unavailable");
  std::printf("  of which the world tick:          %8.4f ms\n", tickOnly);
  Form1->Input = nullptr;
  input.Release();
}

}  // namespace

int main(int argc, char** argv) {
  // The model numbers as the asset loading gives them (no effects: there is no sound here).
  for (int32_t i = 0; i < ManifestModelCount; i++)
    if (ManifestModels[i].Global) *ManifestModels[i].Global = i;
  TForm1 form;
  Form1 = &form;
  CurrentPlayer = 1;
  Players[1].Lives = 3;
  Players[1].Energy = 100;

  if (argc > 1) {
    std::string largest, busiest;
    uintmax_t largestSize = 0;
    int busiestCount = -1, files = 0, refused = 0;
    for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
      if (e.path().extension() != ".dat") continue;
      files++;
      tnode* tree = nullptr;
      try {
        tree = LoadHeaderAndScrambled(e.path().string(), LevelFileCap);
      } catch (const std::exception&) {
      }
      LevelTree = tree;
      if (!tree || !LevelReadable(tree) || (ClearCreatures(), !LoadLevel())) {
        refused++;
      } else {
        if (e.file_size() > largestSize) largestSize = e.file_size(), largest = e.path().string();
        if (int b = Busy(); b > busiestCount) busiestCount = b, busiest = e.path().string();
      }
      tnode::FreeTree(tree);
      LevelTree = nullptr;
    }
    std::printf("%d level files, %d refused\n", files, refused);
    if (largest.empty()) return 0;
    LevelTree = LoadHeaderAndScrambled(largest, LevelFileCap);
    TimeLoad(("largest: " + largest + " (" + std::to_string(largestSize) + " bytes)").c_str());
    tnode::FreeTree(LevelTree);
    LevelTree = LoadHeaderAndScrambled(busiest, LevelFileCap);
    TimeFrame(("busiest: " + busiest + " (" + std::to_string(busiestCount) +
               " driven cells and creatures)")
                  .c_str());
  } else {
    // Long numbers everywhere, a creature on every fourth cell.
    ParseBuffer = Level([](int x, int z) -> std::vector<std::string> {
      int e = (x * 7 + z * 3) % 18;
      if (x == 25 && z == 25) e = 1;
      int o = e == 14 ? (x + z) % 4 : (e == 1 || e == 3 || e == 8) ? (x * z) % 13 : 0;
      if (e == 2 || e == 5 || e == 7) o = (x + z) % 12;
      if (e == 16) o = (x + z) % 5;
      return {std::to_string(e),
              (x + z) % 4 == 0 ? "0" : "-100000",
              std::to_string((x * 13 + z) % 18),
              std::to_string(1000000 + x * 50 + z),
              std::to_string(100000 + x),
              std::to_string(1000 + z),
              std::to_string(o)};
    });
    const size_t bytes = ParseBuffer.size();
    LevelTree = Parse();
    if (!LevelTree || !LevelReadable(LevelTree)) return 0;
    TimeLoad(("made-up largest level (" + std::to_string(bytes) + " bytes of document)").c_str());
    tnode::FreeTree(LevelTree);
    // Every kind of moving cell; the player walks along an open row.
    ParseBuffer = Level([](int x, int z) -> std::vector<std::string> {
      if (x == 0 || z == 0 || x == 49 || z == 49) return {"2", "-1", "-1", "0", "0", "0", "0"};
      if (z == 25 || x == 25) return {"1", "-1", std::to_string(x % 10), "0", "0", "0", "0"};
      static const char* kinds[6] = {"3", "12", "13", "14", "8", "9"};
      const char* e = kinds[(x + z) % 6];
      return {e, "-1", "-1", "0", std::to_string(10 + x % 20), std::to_string(z % 10), "0"};
    });
    LevelTree = Parse();
    TimeFrame("made-up busiest level");
  }
  ClearCreatures();
  Particles.clear();
  tnode::FreeTree(LevelTree);
  LevelTree = nullptr;
  Form1 = nullptr;
  return 0;
}
