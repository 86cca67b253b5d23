// The data generator's entry: tarnwick_content <game folder> [generator names...]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "generator.h"

namespace {
// Sums user and system time over all threads of the process, so with parallel work the figure can
// exceed the wall time.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <game folder> [generator...]\n", argv[0]);
    return 2;
  }
  const auto began = std::chrono::steady_clock::now();
  std::string dir = argv[1];
  // With no names given both pointers are equal and the set is empty, which selects every
  // generator below.
  std::set<std::string> only(argv + 2, argv + argc);
  // Creates the game folder too when it is absent; existing folders are no error.
  std::filesystem::create_directories(dir + "/screenshots");
  std::vector<std::string> names;
  for (auto& [name, fn] : content::Generators())
    if (only.empty() || only.count(name)) names.push_back(name);
  std::string list;
  for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
  std::printf("generating %s\n", list.c_str());
  // Piped output is buffered, so without the flush this line could appear only after the run.
  std::fflush(stdout);
  const auto failures = content::RunGenerators(dir, names);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - began;
  std::printf("generated in %.1f s, %.1f s of CPU\n", wall.count(), CpuSeconds());
  for (const auto& [name, why] : failures)
    std::fprintf(stderr, "data generation failed: %s: %s\n", name.c_str(), why.c_str());
  // A failed generator gives 1, distinct from 2 for wrong usage.
  return failures.empty() ? 0 : 1;
}
