#pragma once
#include <string>

namespace content {

// Writes <gameDir>/../contact/pictures.png from the pictures found in the game folder.
void WriteContactSheet(const std::string& gameDir);

}  // namespace content
