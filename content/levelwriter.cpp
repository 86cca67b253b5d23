/*
 * Turns the text descriptions of the built-in levels into LevelData, has the sets checked, and
 * writes the level files. ParseLevelDescription maps each map character through a legend to words,
 * and ApplyEntry turns those words into a cell, taking its variants from the area's row in Areas.
 * GenerateLevels drives the whole run: it parses and checks the levels, then checks the views and
 * the looks on the same parsed levels, and writes files once no fault is left. Malformed
 * descriptions throw at once, while faults found by the checkers are collected and reported
 * together. Areas is the shared state: parsing, file writing and the look check read the same row,
 * so the colours measured are those of the light written.
 */
#include "levelwriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/sharedvalues.h"
#include "engine/xmlparser.h"
#include "flow/chooselevel.h"
#include "generator.h"
#include "models/build.h"
#include "platform/win32/files.h"
#include "world/world.h"

namespace content {

namespace {

// The look and sound of each area: floor, wall and pillar variants, decorations, the two
// songs (first half and second half of the area), the sun and the ambient light.
struct AreaLook {
  // ApplyEntry copies these into a cell's O. WallAlt is used for more than "alt" walls: doors and
  // breakable walls take it by default, so changing it changes them too.
  int Floor, FloorAlt, Wall, WallAlt, Pillar;
  // Used when "deco" comes without a number. Which of the two a cell gets depends on whether x + z
  // is even or odd.
  int Deco[2];  // decoration items 1..7
  // Indexed by the half of the area, so both slots must be filled; an area with one song names it
  // twice.
  const char* Song[2];
  int SunR, SunG, SunB;
  // Kept as text because LevelFileText copies it unchanged into the file, with no rounding from a
  // number format. AreaLight converts it with strtod, so it must stay a plain decimal number.
  const char *SunX, *SunY, *SunZ;
  int SunPercent;
  int AmbR, AmbG, AmbB, AmbPercent;
};

// One table for the whole set, so a look or a song is changed in one place.
const AreaLook Areas[8] = {
    // 1 Lost Valley: moss and earth, mossy stone; warm sun.
    {0,
     1,
     1,
     0,
     0,
     {1, 2},
     {"Level2.ogg", "Level3.ogg"},
     255,
     236,
     200,
     "0.4",
     "-1",
     "0.6",
     90,
     120,
     130,
     100,
     60},
    // 2 Ancient Ruins: ochre and pale limestone; low afternoon sun.
    {3,
     4,
     2,
     3,
     2,
     {3, 1},
     {"Level4.ogg", "Level5.ogg"},
     255,
     210,
     160,
     "1",
     "-0.5",
     "0.3",
     100,
     110,
     100,
     90,
     65},
    // 3 Quatzalcoatl's Treasury: jade and gold inlay, serpent statues; cool and bright.
    {5,
     6,
     4,
     5,
     1,
     {4, 5},
     {"Level6.ogg", "Level6.ogg"},
     220,
     255,
     240,
     "-0.3",
     "-1",
     "0.4",
     95,
     100,
     130,
     120,
     65},
    // 4 Highlands: blue-grey granite and snow; pale, high ambient.
    {7,
     8,
     6,
     7,
     3,
     {6, 3},
     {"Level7.ogg", "Level8.ogg"},
     220,
     230,
     255,
     "0.2",
     "-1",
     "0.2",
     70,
     150,
     160,
     180,
     80},
    // 5 Montalbo's Gold: terracotta and pale limestone (whitewash's floor is the crumbling
    // floor's now); hot yellow sun.
    {9,
     4,
     8,
     9,
     4,
     {5, 7},
     {"Level9.ogg", "Level9.ogg"},
     255,
     230,
     140,
     "-0.5",
     "-1",
     "0.3",
     100,
     140,
     120,
     80,
     60},
    // 6 Underworld: basalt with glowing seams and obsidian (grey stone's floor is the plates'
    // now); a low red key light over a purple ambient.
    {11,
     12,
     10,
     0,
     3,
     {7, 6},
     {"Level10.ogg", "Level11.ogg"},
     255,
     160,
     115,
     "0.6",
     "-0.6",
     "0.5",
     110,
     100,
     70,
     120,
     70},
    // 7 Temple of Huitzilopochtl: obsidian and blood red; harsh and contrasty.
    {12,
     11,
     11,
     10,
     2,
     {6, 4},
     {"Level12.ogg", "Level12.ogg"},
     255,
     250,
     240,
     "-0.8",
     "-0.7",
     "0.3",
     110,
     100,
     70,
     70,
     60},
    // 8 Heritage of the Kings: white limestone, gold and turquoise; bright and regal.
    {4,
     6,
     3,
     5,
     1,
     {2, 5},
     {"Level13.ogg", "Level13.ogg"},
     255,
     250,
     230,
     "0.3",
     "-1",
     "0.5",
     100,
     150,
     140,
     120,
     75},
};

// The legend every description shares; a description may add or override characters.
const std::map<char, std::string>& DefaultLegend() {
  // Built once and shared by all levels. ParseLevelDescription works on a copy, so a character
  // redefined in one description does not carry over to the next.
  static const std::map<char, std::string> legend = {
      {'#', "wall"},      {'%', "wall alt"},  {'.', "floor"},      {',', "floor alt"},
      {'_', "hole"},      {'S', "start"},     {'G', "goal"},       {'*', "spikes"},
      {'=', "crumble"},   {'o', "pad"},       {'B', "breakable"},  {'I', "pillar"},
      {'>', "belt +x"},   {'<', "belt -x"},   {'^', "belt +z"},    {'v', "belt -z"},
      {'$', "treasure1"}, {'&', "treasure2"}, {'@', "treasure3"},  {'h', "health"},
      {'l', "life"},      {'s', "speed"},     {'b', "bless"},      {'i', "invincible"},
      {'n', "invisible"}, {'k', "killall"},   {'d', "floor deco"}, {'D', "wall deco"},
      {'z', "zombie"},    {'w', "warrior"},   {'g', "ghost"},      {'x', "blob"},
  };
  return legend;
}

// Being noreturn, it lets functions with a result, such as ToInt, end on a call to it. The buffer
// holds even the longest int: 11 characters, ".txt" and the terminator make 16.
[[noreturn]] void Bad(int number, const std::string& what) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d.txt", number);
  throw std::runtime_error(std::string("level description ") + name + ": " + what);
}

// The whole word must be a number. For "12x" stoll stops after 2 of 3 characters, and the
// exception thrown for that lands in the same handler as one for no digits or for overflow, so all
// three give the same message with the full entry.
int64_t ToInt(const std::string& s, int number, const std::string& entry) {
  try {
    size_t used = 0;
    long long v = std::stoll(s, &used);
    if (used != s.size()) throw std::invalid_argument(s);
    return v;
  } catch (const std::exception&) {
    Bad(number, "not a number in \"" + entry + "\"");
  }
}

// Applies one legend entry to a cell at (x, z). Words: a base kind (with its numbers), then
// modifiers: alt, variant N, an item, a creature.
void ApplyEntry(const std::string& entry, LevelCell& cell, bool& isStart, int x, int z,
                const AreaLook& look, int number) {
  std::istringstream in(entry);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  if (w.empty()) Bad(number, "empty legend entry");
  // A fresh LevelCell is a wall without creature or item, so the type has to be set to floor here
  // for entries that begin with an item or a creature.
  cell = LevelCell{};
  cell.E = ElFloor;
  size_t i = 0;
  // Takes the word at i and moves past it, so successive calls read successive numbers. The
  // branches below must step over the base word before calling it.
  auto arg = [&]() -> int64_t {
    if (i >= w.size()) Bad(number, "missing number in \"" + entry + "\"");
    return ToInt(w[i++], number, entry);
  };
  bool wallFamily = false, pillar = false;
  // A lone item or creature stands on plain floor.
  const std::string& base = w[0];
  // "start" is stored as plain floor. The file keeps the start position in SX and SY, so the cell
  // itself carries no mark and isStart has to tell the caller.
  static const std::map<std::string, int64_t> simple = {
      {"hole", ElHole},           {"floor", ElFloor},     {"wall", ElWall}, {"spikes", ElSpikes},
      {"breakable", ElBreakable}, {"crumble", ElCrumble}, {"pad", ElPad},   {"pillar", ElPillar},
      {"goal", ElGoal},           {"start", ElFloor}};
  static const std::map<std::string, int64_t> channelled = {
      {"plate", ElPlate},          {"door", ElDoor},          {"hidden", ElHidden},
      {"arrowtrap", ElPlateArrow}, {"rocktrap", ElPlateRock}, {"teleport", ElTeleport}};
  // If no branch of this chain matches, i stays 0 and the first word is read again as a modifier.
  // That is how "zombie" becomes floor with a zombie on it, and how a misspelt base word ends up
  // as an unknown word.
  if (auto s = simple.find(base); s != simple.end()) {
    cell.E = s->second;
    isStart = base == "start";
    ++i;
  } else if (auto c = channelled.find(base); c != channelled.end()) {
    cell.E = c->second;
    ++i;
    cell.C = arg();
  } else if (base == "timedrock" || base == "timedarrow") {
    cell.E = base == "timedrock" ? ElTimedRock : ElTimedArrow;
    ++i;
    cell.F = arg();
    // The counter start is optional and recognised by its leading digit: "timedrock 90 30" gives F
    // = 90 and X = 30, while "timedrock 90 alt" gives X = 0 and leaves "alt" to the modifier loop.
    cell.X = i < w.size() && std::isdigit(static_cast<unsigned char>(w[i][0])) ? arg() : 0;
  } else if (base == "belt") {
    cell.E = ElConveyor;
    ++i;
    if (i >= w.size()) Bad(number, "belt without a direction");
    // The file's belt codes for z run opposite to RouteStep::Dir: here 2 is -z and 3 is +z, there
    // 2 is +Z and 3 is -Z. Don't pass one for the other without converting.
    static const std::map<std::string, int64_t> dirs = {{"+x", 0}, {"-x", 1}, {"-z", 2}, {"+z", 3}};
    auto d = dirs.find(w[i++]);
    if (d == dirs.end()) Bad(number, "unknown belt direction in \"" + entry + "\"");
    cell.O = d->second;
  }
  wallFamily = cell.E == ElWall || cell.E == ElDoor || cell.E == ElBreakable;
  pillar = cell.E == ElPillar;
  // Hidden walls belong here, so they take the area's floor variant. Types in none of the three
  // families, such as holes, goals, traps and teleports, keep O = 0 unless "variant" sets it; a
  // belt keeps its direction there.
  const bool floorFamily = cell.E == ElFloor || cell.E == ElSpikes || cell.E == ElPlate ||
                           cell.E == ElHidden || cell.E == ElCrumble || cell.E == ElPad;
  if (floorFamily) cell.O = look.Floor;
  // This and the next line must follow the floorFamily line, which has just given plates and
  // crumbling floors the area's floor variant.
  if (cell.E == ElPlate) cell.O = PlateVariant;  // the mechanics look the same everywhere
  if (cell.E == ElCrumble) cell.O = CrumbleVariant;
  if (wallFamily) cell.O = cell.E == ElWall ? look.Wall : look.WallAlt;
  if (pillar) cell.O = look.Pillar;
  static const std::map<std::string, int64_t> items = {
      {"treasure1", ItTreasure1}, {"treasure2", ItTreasure2},
      {"treasure3", ItTreasure3}, {"health", ItHealth},
      {"life", ItLife},           {"speed", ItSpeed},
      {"bless", ItBless},         {"invincible", ItInvincible},
      {"invisible", ItInvisible}, {"killall", ItKillAll}};
  static const std::map<std::string, int64_t> creatures = {
      {"zombie", MonZombie}, {"warrior", MonWarrior}, {"ghost", MonGhost}, {"blob", MonBlob}};
  // Modifiers apply from left to right and the last one wins: "wall variant 3 alt" ends with the
  // area's WallAlt. Items and decorations share the field I, so a cell holds one or the other, but
  // a creature can stand on either.
  for (; i < w.size();) {
    const std::string& m = w[i++];
    if (m == "alt") {
      // "alt" leaves plates and crumbling floors alone, so they keep the variant that marks them
      // in every area.
      if (floorFamily && cell.E != ElPlate && cell.E != ElCrumble) cell.O = look.FloorAlt;
      if (wallFamily) cell.O = look.WallAlt;
    } else if (m == "variant") {
      cell.O = arg();
    } else if (m == "deco") {
      // A decoration by number, or the area's pair alternating over the map.
      int64_t d = i < w.size() && std::isdigit(static_cast<unsigned char>(w[i][0]))
                      ? arg()
                      : look.Deco[(x + z) % 2];
      if (d < 1 || d > 7) Bad(number, "decoration number outside 1..7");
      // Decoration 1 becomes item code 10 and decoration 7 becomes 16, which is ItDecoLast; the
      // range check above keeps the result off the other item codes.
      cell.I = ItDecoFirst + d - 1;
    } else if (auto it = items.find(m); it != items.end()) {
      cell.I = it->second;
    } else if (auto cr = creatures.find(m); cr != creatures.end()) {
      cell.M = cr->second;
    } else {
      Bad(number, "unknown word \"" + m + "\" in \"" + entry + "\"");
    }
  }
}

std::string Digits2(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

}  // namespace

// Built from the path the compiler recorded for this source file, so the descriptions are found
// only while the source tree is still at that path.
std::string LevelSourceFolder() {
  return (std::filesystem::path(__FILE__).parent_path() / "levels").string();
}

// Title, intent and legend lines may come in any order but must precede "map:". The map runs to
// the first empty line or the end of the text, and nothing after it is read.
LevelData ParseLevelDescription(const std::string& text, int number) {
  if (number < 1 || number > LevelCount) Bad(number, "no such built-in level");
  // Ten levels make an area: number 37 gives 36 / 10 = 3, the fourth row. Areas has eight rows, so
  // LevelCount must not exceed 80.
  const AreaLook& look = Areas[(number - 1) / 10];
  LevelData level;
  level.Id = std::string(OfficialLevelIds[size_t(number - 1)]);
  level.Ag = level.Id;
  level.Creator = "Tarnwick";
  // Levels 1 to 5 of an area get the first song, 6 to 10 the second. Number 37 gives 36 % 10 = 6
  // and so the second.
  level.Music = look.Song[(number - 1) % 10 < 5 ? 0 : 1];
  std::map<char, std::string> legend = DefaultLegend();
  std::vector<std::string> rows;
  std::istringstream in(text);
  bool inMap = false, intent = false;
  for (std::string line; std::getline(in, line);) {
    // ReadText reads in binary mode, so lines of a CRLF file still end in '\r'. Left in, it would
    // count as a map column and keep an empty line from ending the map.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inMap) {
      if (line.empty()) break;
      rows.push_back(line);
      continue;
    }
    if (line.empty()) continue;
    if (line == "map:") {
      inMap = true;
    } else if (line.rfind("title: ", 0) == 0) {
      level.Title = line.substr(7);
    } else if (line.rfind("intent: ", 0) == 0) {
      // The intent text is not stored; a description merely has to have one. The prefix is 8
      // characters long, so a longer line has some text after it.
      intent = line.size() > 8;
    } else if (line.size() >= 4 && line[1] == ' ' && line[2] == '=' && line[3] == ' ') {
      legend[line[0]] = line.substr(4);
    } else {
      Bad(number, "cannot read the line \"" + line + "\"");
    }
  }
  if (level.Title.empty()) Bad(number, "no title");
  if (!intent) Bad(number, "no intent");
  if (rows.empty()) Bad(number, "no map");
  size_t width = 0;
  for (auto& r : rows) width = std::max(width, r.size());
  // The limit leaves at least one ring of wall cells around the map on the 50 by 50 grid. It also
  // keeps the unsigned subtractions below from wrapping.
  if (width > 48 || rows.size() > 48) Bad(number, "map larger than 48 by 48");
  // Centre the map; everything around it is wall.
  const int x0 = int(50 - width) / 2;
  // Row 0 of the text is the top of the map and z grows upwards, so rows count down from here.
  // With 20 rows zTop is 49 - 15 = 34 and the last row lies at z = 15.
  const int zTop = 49 - int(50 - rows.size()) / 2;
  for (int x = 0; x < 50; ++x)
    for (int z = 0; z < 50; ++z) {
      LevelCell& c = level.Cells[x][z];
      c = LevelCell{};
      // The default cell is already a wall; only its look has to come from the area.
      c.O = look.Wall;
    }
  bool started = false;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t k = 0; k < width; ++k) {
      // Short rows are filled up with '#', which still goes through the legend. A description that
      // redefines '#' therefore changes this filling too, but not the surrounding wall set above.
      const char ch = k < rows[r].size() ? rows[r][k] : '#';
      auto it = legend.find(ch);
      if (it == legend.end()) Bad(number, std::string("no legend entry for '") + ch + "'");
      const int x = x0 + int(k), z = zTop - int(r);
      bool isStart = false;
      ApplyEntry(it->second, level.Cells[x][z], isStart, x, z, look, number);
      if (isStart) {
        if (started) Bad(number, "more than one start");
        started = true;
        level.SX = x;
        // The file counts rows from the top, so z is flipped: a start at z = 34 is stored as SY =
        // 15.
        level.SY = 49 - z;
      }
    }
  if (!started) Bad(number, "no start");
  return level;
}

// The header leaves Lv and Hd open and the body closes them, so the two lines form one document
// only when joined, with the second unscrambled.
std::string LevelFileText(const LevelData& level, int number) {
  const AreaLook& a = Areas[(number - 1) / 10];
  auto el = [](const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
  };
  auto num = [&](const char* name, int64_t v) { return el(name, std::to_string(v)); };
  // Line 1 stays plain: the level list reads the title and the Id from it.
  std::string header = "<Lv><Hd>" + el("Na", level.Title) + el("Id", level.Id);
  std::string body = el("Ag", level.Ag) + el("Cr", level.Creator);
  body += "<Li><Pr>" + num("R", a.SunR) + num("G", a.SunG) + num("B", a.SunB) + el("X", a.SunX) +
          el("Y", a.SunY) + el("Z", a.SunZ) + num("I", a.SunPercent) + "</Pr><Se>" +
          num("R", a.AmbR) + num("G", a.AmbG) + num("B", a.AmbB) + num("I", a.AmbPercent) +
          "</Se></Li>";
  body += el("Mu", level.Music) + num("SX", level.SX) + num("SY", level.SY) + "</Hd><Da>";
  // The tags of one cell alone take 56 characters, so this is a close estimate that saves
  // regrowing the string; a longer body still fits.
  body.reserve(body.size() + 2500 * 64);
  // Seven 64-bit numbers of at most 20 characters plus 56 for the tags make 196, so snprintf never
  // cuts a cell short and n is the true length.
  char cell[256];
  // Cells carry no coordinates; their place in the list is their position. Cell 0 is (0, 49), cell
  // 50 is (0, 48), so a reader must walk in this same order.
  for (int z = 49; z >= 0; --z)
    for (int x = 0; x < 50; ++x) {
      const LevelCell& c = level.Cells[x][z];
      const int n = std::snprintf(
          cell, sizeof cell,
          "<c><E>%lld</E><M>%lld</M><I>%lld</I><C>%lld</C><F>%lld</F><X>%lld</X><O>%lld</O></c>",
          (long long)c.E, (long long)c.M, (long long)c.I, (long long)c.C, (long long)c.F,
          (long long)c.X, (long long)c.O);
      body.append(cell, size_t(n));
    }
  body += "</Da></Lv>";
  // Must come after the last append to body and before the line break is added, so that header and
  // line ends stay plain.
  Scramble(body);
  return header + "\r\n" + body + "\r\n";
}

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

// Reports are in level order, so index i belongs to level i + 1. A description that cannot be read
// or parsed throws here, before any level is checked.
std::vector<CheckReport> CheckAllDescriptions(std::vector<LevelData>* out) {
  std::vector<LevelData> levels;
  for (int n = 1; n <= LevelCount; ++n)
    levels.push_back(
        ParseLevelDescription(ReadText(LevelSourceFolder() + "/" + Digits2(n) + ".txt"), n));
  std::vector<CheckReport> reports;
  // Runs on over the areas without a reset, because AreaCanArm expects the sum from the first area
  // on. All ten levels of an area are added before its armed flag is worked out, and that flag
  // then holds for all ten.
  int rounds = 0;
  for (int area = 0; area < 8; ++area) {
    for (int n = area * 10; n < area * 10 + 10; ++n) rounds += RoundsNeeded(levels[size_t(n)]);
    const bool armed = AreaCanArm(area, rounds);
    for (int n = area * 10; n < area * 10 + 10; ++n)
      reports.push_back(CheckLevel(levels[size_t(n)], armed));
  }
  // The levels are moved out, so this has to stay after the last CheckLevel call.
  if (out) *out = std::move(levels);
  return reports;
}

ViewSummary CheckAllViews(const std::vector<LevelData>& levels, const ModelBoxes& boxes) {
  ViewSummary s;
  auto line = [](const std::string& what, int hidden, int walkable) {
    char b[160];
    std::snprintf(b, sizeof b, "%s: %d of %d walkable cells hidden (%.1f %%)", what.c_str(), hidden,
                  walkable, walkable ? 100.0 * hidden / walkable : 0.0);
    return std::string(b);
  };
  for (size_t area = 0; area * 10 < levels.size(); ++area) {
    int walkable = 0, hidden = 0;
    // The min allows a list that ends inside an area: with 25 levels the third area covers indices
    // 20 to 24.
    for (size_t n = area * 10; n < std::min(levels.size(), area * 10 + 10); ++n) {
      ViewReport r = CheckView(levels[n], boxes);
      walkable += r.Walkable;
      hidden += r.Hidden;
      for (auto& f : r.Faults) s.Faults.push_back("level " + Digits2(int(n) + 1) + ": " + f);
    }
    s.Lines.push_back(line(area < AreaNames.size() ? AreaNames[area] : "Area", hidden, walkable));
    s.Walkable += walkable;
    s.Hidden += hidden;
  }
  s.Lines.push_back(line("All levels", s.Hidden, s.Walkable));
  // The limit applies to the total, so one area may exceed it if others make up for it. With 10000
  // walkable cells, 1000 hidden ones pass and 1001 are a fault.
  if (s.Hidden > MaxHiddenShare * s.Walkable)
    s.Faults.push_back("more than " + std::to_string(int(MaxHiddenShare * 100 + 0.5)) +
                       " % of the walkable cells are hidden from the camera");
  return s;
}

// An area number outside 0..7 gets the nearest valid row instead of an error.
levellight AreaLight(int area) {
  const AreaLook& a = Areas[std::clamp(area, 0, 7)];
  return {a.SunR,
          a.SunG,
          a.SunB,
          std::strtod(a.SunX, nullptr),
          std::strtod(a.SunY, nullptr),
          std::strtod(a.SunZ, nullptr),
          a.SunPercent,
          a.AmbR,
          a.AmbG,
          a.AmbB,
          a.AmbPercent};
}

AreaVariants AreaLookVariants(int area) {
  const AreaLook& a = Areas[std::clamp(area, 0, 7)];
  return {a.Floor, a.FloorAlt, a.Wall, a.WallAlt, a.Pillar};
}

// Compares colours as drawn under each area's own light: plates and crumbling floors against a
// nearby plain floor, walls against the empty cell. The Lines give the smallest differences even
// when nothing fails, so a shrinking margin shows early.
LookSummary CheckAllLooks(const std::vector<LevelData>& levels) {
  LookSummary s;
  for (size_t area = 0; area * 10 < levels.size(); ++area) {
    const levellight light = AreaLight(int(area));
    // Remembers the drawn look per floor variant, so it is computed once instead of for each cell.
    // It must not outlive the area, because the light is part of the result.
    std::map<int, drawnlook> floors;
    auto floor = [&](int v) {
      auto it = floors.find(v);
      if (it == floors.end()) it = floors.emplace(v, DrawnFloorTop(v, light)).first;
      return it->second;
    };
    // 1e9 stands for "none measured"; figure below prints "none" for anything above 1e8.
    double least[2] = {1e9, 1e9};  // plates, crumbling floors
    std::set<int> walls;           // the wall variants its levels use
    for (size_t n = area * 10; n < std::min(levels.size(), area * 10 + 10); ++n) {
      const LevelData& level = levels[n];
      for (int x = 0; x < 50; ++x)
        for (int z = 0; z < 50; ++z) {
          const LevelCell& c = level.Cells[x][z];
          // Doors and breakable walls hold a wall variant in O, so they are judged with the walls.
          if (c.E == ElWall || c.E == ElDoor || c.E == ElBreakable) walls.insert(int(c.O));
          if (c.E != ElPlate && c.E != ElCrumble) continue;
          int fx = -1, fz = -1;
          ForCellsNear(x, z, [&](int a, int b) {
            if (level.Cells[a][b].E != ElFloor) return false;
            fx = a;
            fz = b;
            return true;
          });
          // Without a plain floor cell to compare with, the plate or crumbling floor is left out
          // of the figures and gives no fault.
          if (fx < 0) continue;
          const double d = DeltaE(floor(int(c.O)), floor(int(level.Cells[fx][fz].O)));
          const int k = c.E == ElPlate ? 0 : 1;
          least[k] = std::min(least[k], d);
          if (d < MinMechanicDeltaE) {
            char b[200];
            std::snprintf(b, sizeof b,
                          "level %s: the %s at (%d,%d) differs from the floor at (%d,%d) by only "
                          "%.1f (delta E)",
                          Digits2(int(n) + 1).c_str(), k ? "crumbling floor" : "plate", x, z, fx,
                          fz, d);
            s.Faults.push_back(b);
          }
        }
    }
    const drawnlook empty = DrawnEmptyCell(light);
    double leastContrast = 1e9;
    // The variant with the lowest contrast so far. It stays -1 if the area's levels have no walls,
    // and no fault follows because leastContrast is then still 1e9.
    int darkest = -1;
    for (int v : walls) {
      const double c = ContrastRatio(DrawnWallTopAndSides(v, light).Luminance, empty.Luminance);
      if (c < leastContrast) leastContrast = c, darkest = v;
    }
    const std::string name = area < AreaNames.size() ? AreaNames[area] : "Area";
    if (leastContrast < MinWallContrast) {
      char b[160];
      std::snprintf(b, sizeof b, "%s: wall variant %d stands against the void at only %.2f : 1",
                    name.c_str(), darkest, leastContrast);
      s.Faults.push_back(b);
    }
    auto figure = [](double v) {
      char b[16];
      std::snprintf(b, sizeof b, "%.1f", v);
      return v > 1e8 ? std::string("none") : std::string(b);
    };
    char b[240];
    std::snprintf(b, sizeof b,
                  "%s: plates differ from their floor by %s, crumbling floors by %s (least delta "
                  "E); walls stand against the void at %.2f : 1 (least, wall variant %d)",
                  name.c_str(), figure(least[0]).c_str(), figure(least[1]).c_str(), leastContrast,
                  darkest);
    s.Lines.push_back(b);
  }
  return s;
}

// Everything is checked before the first file is written, so a fault in one level stops the output
// of all of them and leaves existing files as they were.
void GenerateLevels(const std::string& gameDir) {
  std::vector<LevelData> levels;
  std::vector<CheckReport> reports = CheckAllDescriptions(&levels);
  std::string faults;
  for (size_t i = 0; i < reports.size(); ++i)
    if (!reports[i].Faults.empty()) {
      for (auto& f : reports[i].Faults) faults += "\n  level " + Digits2(int(i) + 1) + ": " + f;
      // The sketch follows the faults of its level, so the message shows how far the search got.
      for (auto& row : reports[i].Sketch) faults += "\n    " + row;
    }
  const ViewSummary view = CheckAllViews(levels, BuiltModelBoxes());
  for (auto& l : view.Lines) std::printf("  %s\n", l.c_str());
  const LookSummary looks = CheckAllLooks(levels);
  for (auto& l : looks.Lines) std::printf("  %s\n", l.c_str());
  std::vector<std::string> more = view.Faults;
  more.insert(more.end(), looks.Faults.begin(), looks.Faults.end());
  // Only view and look faults are capped, as they can come one per cell: 55 of them print 40 lines
  // and "and 15 more". The solvability faults above are listed in full.
  for (size_t i = 0; i < more.size() && i < 40; ++i) faults += "\n  " + more[i];
  if (more.size() > 40) faults += "\n  and " + std::to_string(more.size() - 40) + " more";
  if (!faults.empty()) throw std::runtime_error("levels failed the checker:" + faults);
  std::filesystem::create_directories(gameDir + "/lvl");
  for (int n = 1; n <= LevelCount; ++n)
    WriteFileAtomic(gameDir + "/lvl/" + Digits2(n) + ".dat",
                    LevelFileText(levels[size_t(n - 1)], n));
}

TARNWICK_GENERATOR("lvl", GenerateLevels);

}  // namespace content
