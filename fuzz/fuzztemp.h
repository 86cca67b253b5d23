#pragma once
// A scratch folder for one fuzzing process, in memory when /dev/shm is there.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          std::string("/tarnwick-fuzz-XXXXXX");
    const char* made = mkdtemp(pattern.data());
    if (!made) abort();
    return std::string(made);
  }();
  return folder;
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
