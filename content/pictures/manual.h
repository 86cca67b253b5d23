#pragma once
#include <string>

namespace content {

// Writes the player's manual (A4 PDF) to path.
void WriteManual(const std::string& path);

}  // namespace content
