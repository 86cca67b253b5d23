// The data generator's entry: tarnwick_content <game folder> [generator names...]
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>

#include "generator.h"

// Runs the generators in the order Generators() lists them, stopping at the first exception; exit
// code 2 means no folder was given, 1 a failed generator.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <game folder> [generator...]\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  // With only the folder given, both pointers coincide and the set stays empty, which selects
  // every generator.
  std::set<std::string> only(argv + 2, argv + argc);
  // Also creates the game folder itself if absent.
  std::filesystem::create_directories(dir + "/screenshots");
  try {
    for (auto& [name, fn] : content::Generators()) {
      if (!only.empty() && !only.count(name)) continue;
      std::printf("generating %s\n", name.c_str());
      fn(dir);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "data generation failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
