#pragma once
// The built-in levels: their descriptions (content/levels/NN.txt, an ASCII map with a legend),
// the look of each area, and the writer of lvl/NN.dat.
#include <string>
#include <vector>

#include "levelcheck.h"
#include "models/look.h"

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

// The lights the writer gives the levels of an area (0-based), and the variants its levels
// are built of.
levellight AreaLight(int area);
struct AreaVariants {
  int Floor, FloorAlt, Wall, WallAlt, Pillar;
};
AreaVariants AreaLookVariants(int area);

// How the mechanics and the walls read from the camera in the 80 levels (models/look.h), each
// level under its own lights: a line per area with the smallest difference (CIE76) between a
// plate or a crumbling floor and the plain floor nearest to it, and the smallest contrast of
// a wall against the void (an unseen cell; the black around the level is darker still), and
// the faults where a figure falls below its floor.
constexpr double MinMechanicDeltaE = 15, MinWallContrast = 3;
struct LookSummary {
  std::vector<std::string> Lines, Faults;
};
LookSummary CheckAllLooks(const std::vector<LevelData>& levels);

// Parses all 80 descriptions and checks each; the reports in level order.
std::vector<CheckReport> CheckAllDescriptions(std::vector<LevelData>* levels = nullptr);

}  // namespace content
