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

// Reads, checks and writes all 80 levels into <gameDir>/lvl/, printing the camera's view per
// area; throws when a description is invalid, a level fails the checker or the view check
// fails (before anything is written).
void GenerateLevels(const std::string& gameDir);

// The camera's view of all 80 levels (CheckView of each): a line per area and one for the set
// with the hidden walkable cells, and the faults (a cell that must show is hidden, or more
// than MaxHiddenShare of the set's walkable cells are).
struct ViewSummary {
  std::vector<std::string> Lines, Faults;
  int Walkable = 0, Hidden = 0;
};
ViewSummary CheckAllViews(const std::vector<LevelData>& levels, const ModelBoxes& boxes);

// Parses all 80 descriptions and checks each; the reports in level order.
std::vector<CheckReport> CheckAllDescriptions(std::vector<LevelData>* levels = nullptr);

}  // namespace content
