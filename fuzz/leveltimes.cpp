// A user level's header line and its fastest-times file on any bytes: the list either refuses
// the level or takes it with an Id that keeps its times file in the level's folder and can
// stand in a saved file, and the times read save into a file that reads back the same. The
// input is the level file, then a NUL, then the times document.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "flow/levels.h"
#include "flow/savetext.h"
#include "fuzztemp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string levelFile = input.substr(0, cut);
  std::string times = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  const std::string folder = FuzzFolder() + "/customlvl/";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  FuzzFile("customlvl/u.dat", reinterpret_cast<const uint8_t*>(levelFile.data()), levelFile.size());
  // The times file under the Id the header names, when that is a plain name.
  const std::string id = Between(levelFile, "<Id>", "</");
  if (!id.empty() && id.size() < 100 && id.find_first_of("/\\") == std::string::npos && id != "." &&
      id != "..") {
    Scramble(times);
    std::FILE* f = std::fopen((folder + id + ".tim").c_str(), "wb");
    if (f) {
      std::fwrite(times.data(), 1, times.size(), f);
      std::fclose(f);
    }
  }
  LevelList.assign(size_t(OfficialLevelCount), tlvl{});
  if (!AddLevel(folder + "u.dat", folder)) {
    if (LevelList.size() != size_t(OfficialLevelCount)) abort();
    return 0;
  }
  const tlvl level = LevelList.back();
  if (level.Id.empty() || level.Id.size() > 64 || level.Id.find("..") != std::string::npos) abort();
  for (unsigned char c : level.Id)
    if (c < 32 || c > 126 || c == '/' || c == '\\' || c == '<') abort();
  if (level.TimesFile != folder + level.Id + ".tim") abort();
  SaveScrambled(level.TimesFile, TimesDocument(level));
  tlvl again;
  again.TimesFile = level.TimesFile;
  LoadTimes(again);
  for (int k = 1; k <= LevelTimeRows; ++k)
    if (again.Times[size_t(k)].Name != SaveText(level.Times[size_t(k)].Name) ||
        again.Times[size_t(k)].Value != level.Times[size_t(k)].Value)
      abort();
  return 0;
}
