// The "gfx" generator: every picture of gfx/ (screens, font, story pages).
#include <filesystem>

#include "font.h"
#include "generator.h"
#include "screens.h"
#include "screensheet.h"
#include "story.h"

namespace content {

static void GeneratePictures(const std::string& gameDir) {
  std::string dir = gameDir + "/gfx";
  std::filesystem::create_directories(dir);
  WriteFontPicture(dir + "/testfont.png");
  std::map<std::string, std::vector<paintedcaption>> captions;
  WriteScreens(dir, &captions);
  WriteStoryPages(dir);
  WriteScreenContactSheets(gameDir, captions);
}
TARNWICK_GENERATOR("gfx", GeneratePictures);

}  // namespace content
