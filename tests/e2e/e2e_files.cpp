// The end-to-end tests' file helper, through the game's own readers and writers:
//   e2e_files level <description> <level file> <Id>   writes a user level from a level
//                                                      description (the built-in levels' form)
//   e2e_files show <saved file>                        prints a scrambled saved file's text
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/xmlparser.h"
#include "levelwriter.h"
#include "platform/win32/files.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

int Usage() {
  std::fprintf(stderr,
               "usage: e2e_files level <description> <level file> <Id>\n"
               "       e2e_files show <saved file>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "level" && argc == 5) {
      // Read as the description of a level of the first area (its look and songs); a user
      // level carries an Id of its own, which its identity check (Ag) repeats.
      content::LevelData level = content::ParseLevelDescription(ReadAll(argv[2]), 1);
      level.Id = level.Ag = argv[4];
      level.Creator = "e2e";
      WriteFileAtomic(argv[3], content::LevelFileText(level, 1));
      return 0;
    }
    if (what == "show" && argc == 3) {
      std::string line = ReadAll(argv[2]);
      line = line.substr(0, line.find_first_of("\r\n"));
      Unscramble(line);
      std::printf("%s\n", line.c_str());
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_files: %s\n", e.what());
    return 1;
  }
}
