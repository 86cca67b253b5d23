// A level in play: LoadLevel of a level file as large as a level gets (every cell with every
// element and long values, creatures and items throughout), and one full frame of the world
// (world tick, cell interactions and the player step) on a busy level: spikes, timed traps,
// conveyors, crumbling floors and pads everywhere, the player walking. Figures are medians of
// repeated runs, beside a bare baseline that only walks the same tree's texts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/dinput.h"
#include "engine/xmlparser.h"
#include "platform/dinput8/testdevices.h"
#include "world/interact.h"
#include "world/level.h"
#include "world/movement.h"
#include "world/players.h"
#include "world/playlinks.h"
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

}  // namespace

int main() {
  TForm1 form;
  Form1 = &form;
  CurrentPlayer = 1;
  Players[1].Lives = 3;
  Players[1].Energy = 100;

  // The largest level: long numbers everywhere, a creature on every fourth cell.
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
  std::printf("largest level: %zu bytes of document\n", ParseBuffer.size());
  LevelTree = Parse();
  if (!LevelTree || !LevelReadable(LevelTree)) {
    std::printf("the benchmark level does not read\n");
    return 0;
  }
  volatile size_t sink = 0;
  double walk = MedianMs(201, [&] { sink = sink + Walk(LevelTree); });
  double readable = MedianMs(201, [] { LevelReadable(LevelTree); });
  double load = MedianMs(201, [] {
    ClearCreatures();
    LoadLevel();
  });
  std::printf("baseline (walk the tree's texts): %8.4f ms\n", walk);
  std::printf("LevelReadable:                    %8.4f ms\n", readable);
  std::printf("LoadLevel (goal <= 2 ms):         %8.4f ms  (%zu creatures)\n", load,
              Creatures.size());
  tnode::FreeTree(LevelTree);

  // The busiest level: every kind of moving cell, and the player walking.
  ParseBuffer = Level([](int x, int z) -> std::vector<std::string> {
    if (x == 0 || z == 0 || x == 49 || z == 49) return {"2", "-1", "-1", "0", "0", "0", "0"};
    if (z == 25) return {"1", "-1", std::to_string(x % 10), "0", "0", "0", "0"};
    static const char* kinds[6] = {"3", "12", "13", "14", "8", "9"};
    const char* e = kinds[(x + z) % 6];
    return {e, "-1", "-1", "0", std::to_string(10 + x % 20), std::to_string(z % 10), "0"};
  });
  LevelTree = Parse();
  ClearCreatures();
  if (!LoadLevel()) {
    std::printf("the busy level does not load\n");
    return 0;
  }
  tdinput input;
  bool keys = input.Init(nullptr, nullptr);
  form.Input = keys ? &input : nullptr;
  if (keys) SimulateKey(79, true);  // right arrow held
  int16_t frame = 0;
  auto oneFrame = [&] {
    WorldTick(++frame);
    input.UpdateKeyboard();
    MovePlayer();
    const int32_t cx = CellOf(PlayerX), cz = CellOf(PlayerZ);
    CellStep(cx, cz);
    ItemStep(cx, cz);
  };
  double tick = MedianMs(2001, [&] {
    oneFrame();
    if (PlayerX > 45) PlayerX = 3;  // keep walking along the row
    if (Creatures.size() > 2000) ClearCreatures();
  });
  double tickOnly = MedianMs(2001, [&] { WorldTick(++frame); });
  std::printf("one full frame (goal <= 0.3 ms):  %8.4f ms  (keys %s)\n", tick,
              keys ? "held" : "unavailable");
  std::printf("  of which the world tick:        %8.4f ms\n", tickOnly);
  ClearCreatures();
  tnode::FreeTree(LevelTree);
  LevelTree = nullptr;
  form.Input = nullptr;
  input.Release();
  Form1 = nullptr;
  return 0;
}
