#pragma once
// The game's home page (HomePageFile in the program folder): what the game is, its version,
// the controls with the default keys, and a link to the manual.
#include <string>

namespace content {

// The whole page, the same on every build of one version.
std::string HomePageText();

// Writes the page into gameDir.
void GenerateHomePage(const std::string& gameDir);

}  // namespace content
