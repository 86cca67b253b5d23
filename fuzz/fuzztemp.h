#pragma once
// A scratch folder for one fuzzing process, in memory when /dev/shm is there.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzFolder() {
  // Never destroyed, so the clean-up at exit can still read it.
  static const std::string* folder = [] {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          std::string("/tarnwick-fuzz-XXXXXX");
    if (!mkdtemp(pattern.data())) abort();
    auto* made = new std::string(pattern);
    return made;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*folder, ec);
    });
    return true;
  }();
  (void)cleanup;
  return *folder;
}

// Writes bytes to name in the scratch folder and returns its path.
inline std::string FuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = FuzzFolder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  return path;
}
