#pragma once
// Contact sheets of the menu screens as the player sees them at 1024 x 768: every frame of
// ScreenFrames over its picture, its texts drawn by the game's own text routines with the
// generated font, and an overview of each picture's text regions and painted captions. Written
// beside the game folder (build/.../contact/) for a reviewer; not part of the game's data.
#include <map>
#include <string>
#include <vector>

#include "screentexts.h"

namespace content {

// Reads gfx/testfont.png and the screen pictures from gameDir and writes
// <gameDir>/../contact/screens.png and one <gameDir>/../contact/screens/<frame>.png per frame.
// captions: each picture's painted captions (by file name), outlined on the overview.
void WriteScreenContactSheets(const std::string& gameDir,
                              const std::map<std::string, std::vector<paintedcaption>>& captions);

}  // namespace content
