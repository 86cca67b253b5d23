#pragma once
// The built-in levels: their descriptions (content/levels/NN.txt, an ASCII map with a legend),
// the look of each area, and the writer of lvl/NN.dat.
#include <string>
#include <vector>

#include "levelcheck.h"

namespace content {

constexpr int LevelCount = 80;

// The folder of the level descriptions in the source tree.
std::string LevelSourceFolder();

// Turns description text of built-in level number (1..80) into the level; throws
// std::runtime_error naming the line when the text is not a valid description.
LevelData ParseLevelDescription(const std::string& text, int number);

// The two lines of the level file (plain header, scrambled body), each ending in CR LF.
std::string LevelFileText(const LevelData& level, int number);

// Reads, checks and writes all 80 levels into <gameDir>/lvl/; throws when a description is
// invalid or a level fails the checker (before anything is written).
void GenerateLevels(const std::string& gameDir);

// Parses all 80 descriptions and checks each; the reports in level order.
std::vector<CheckReport> CheckAllDescriptions(std::vector<LevelData>* levels = nullptr);

}  // namespace content
