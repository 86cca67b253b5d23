// The built-in levels: every written lvl/NN.dat is read back as the game reads it and proven
// sound and solvable; the checker itself is shown to refuse broken levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/sharedvalues.h"
#include "levelcheck.h"
#include "levelwriter.h"
#include "models/build.h"
#include "tempfolder.h"
#include "world/unit1.h"

namespace {

using namespace content;

// Pads to two digits as the file names need: 7 gives "07" and 80 gives "80".
std::string Two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Generates the levels once into a scratch folder for the whole suite.
class BuiltInLevels : public ::testing::Test {
 protected:
  // An exception is kept as text instead of leaving the suite's set-up, so SetUp can report the
  // reason in each test.
  static void SetUpTestSuite() {
    Folder = new TempFolder;
    Dir = new std::filesystem::path(Folder->Path);
    try {
      GenerateLevels(Dir->string());
    } catch (const std::exception& e) {
      Failure = new std::string(e.what());
    }
  }
  static void TearDownTestSuite() {
    delete Dir;
    delete Folder;
    delete Failure;
    Failure = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, which would otherwise read files
    // that were not written.
    if (Failure) FAIL() << *Failure;
  }
  // Takes the level number counted from 1, while the vectors in the tests hold level n at index n
  // - 1.
  static std::string File(int n) { return (*Dir / "lvl" / (Two(n) + ".dat")).string(); }
  static TempFolder* Folder;
  static std::filesystem::path* Dir;
  static std::string* Failure;
};
TempFolder* BuiltInLevels::Folder = nullptr;
std::filesystem::path* BuiltInLevels::Dir = nullptr;
std::string* BuiltInLevels::Failure = nullptr;

TEST_F(BuiltInLevels, EveryFileReadsBackSoundAndSolvable) {
  std::vector<LevelData> levels(LevelCount);
  for (int n = 1; n <= LevelCount; ++n) {
    std::string reason, title, id;
    // Asserted rather than expected: the checks below, and those over whole areas, need each level
    // to have been read.
    ASSERT_TRUE(ReadLevelFile(File(n), levels[size_t(n - 1)], reason, &title, &id))
        << "level " << n << ": " << reason;
    const LevelData& l = levels[size_t(n - 1)];
    // The level list's view of line 1 agrees with the document, and the official check holds.
    EXPECT_EQ(title, l.Title) << n;
    EXPECT_FALSE(title.empty()) << n;
    EXPECT_EQ(id, OfficialLevelIds[size_t(n - 1)]) << n;
    EXPECT_EQ(l.Id, id) << n;
    EXPECT_EQ(l.Ag, l.Id) << n;
    // A search from the end limited to position 0 can match at the very start alone, so this tests
    // for a prefix.
    EXPECT_EQ(l.Music.rfind("Level", 0), 0u) << n;
  }
  // Never reset between areas: at the third area it holds the rounds needed by levels 1 to 30, so
  // each area is judged by the needs of all levels up to its end.
  int rounds = 0;
  for (int area = 0; area < 8; ++area) {
    for (int n = area * 10; n < area * 10 + 10; ++n) rounds += RoundsNeeded(levels[size_t(n)]);
    const bool armed = AreaCanArm(area, rounds);
    // The first area is expected to be played without a gun and each later one with it.
    EXPECT_EQ(armed, area > 0) << "area " << area + 1;
    for (int n = area * 10; n < area * 10 + 10; ++n) {
      CheckReport r = CheckLevel(levels[size_t(n)], armed);
      // Faults are gathered into one text, so a failing level shows its whole list at once.
      std::string faults;
      for (auto& f : r.Faults) faults += "\n  " + f;
      EXPECT_TRUE(r.Faults.empty()) << "level " << n + 1 << ":" << faults;
    }
  }
}

// The camera keeps the player in view on the written levels, read as the game reads them,
// with the bounds of the models the generator built.
TEST_F(BuiltInLevels, TheCameraSeesThePlayerAlmostEverywhere) {
  std::vector<LevelData> levels(LevelCount);
  for (int n = 1; n <= LevelCount; ++n) {
    std::string reason;
    ASSERT_TRUE(ReadLevelFile(File(n), levels[size_t(n - 1)], reason)) << reason;
  }
  const ViewSummary view = CheckAllViews(levels, BuiltModelBoxes());
  std::string faults;
  for (auto& f : view.Faults) faults += "\n  " + f;
  EXPECT_TRUE(view.Faults.empty()) << faults;
  // Keeps the share below from passing on next to no cells: with nothing walkable, 0 hidden of 0
  // would satisfy it.
  EXPECT_GT(view.Walkable, 5000);
  EXPECT_LE(view.Hidden, MaxHiddenShare * view.Walkable);
  ASSERT_EQ(view.Lines.size(), 9u);  // eight areas and the set
  EXPECT_EQ(view.Lines[0].rfind("Area 1: Lost Valley: ", 0), 0u) << view.Lines[0];
}

TEST(OfficialLevelIds, DistinctAndWellFormed) {
  // A set drops duplicates, so two equal ids would make it smaller than the count.
  std::set<std::string_view> ids(OfficialLevelIds.begin(), OfficialLevelIds.end());
  EXPECT_EQ(ids.size(), size_t(OfficialLevelCount));
  for (auto id : OfficialLevelIds) {
    EXPECT_EQ(id.size(), 23u);
    // Finding no character outside the digits means that the id consists of digits alone.
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string_view::npos);
  }
}

TEST_F(BuiltInLevels, GenerationIsByteIdenticalAndMatchesTheBuiltData) {
  // The second run gets a subfolder of its own, so the first run's files stay in place to be
  // compared.
  const auto again = *Dir / "again";
  GenerateLevels(again.string());
  const char* game = std::getenv("TARNWICK_GAME_DIR");
  // The built folder is optional. Without the variable, or without a first level in the folder,
  // the test still compares the two runs with each other.
  const bool built = game && std::filesystem::exists(std::filesystem::path(game) / "lvl/01.dat");
  for (int n = 1; n <= LevelCount; ++n) {
    const std::string a = ReadBytes(File(n));
    EXPECT_EQ(a, ReadBytes((again / "lvl" / (Two(n) + ".dat")).string())) << n;
    if (built) {
      EXPECT_EQ(a, ReadBytes((std::filesystem::path(game) / "lvl" / (Two(n) + ".dat")).string()))
          << n;
    }
  }
}

// The set is a game: every cell kind, creature and item of the file format appears somewhere,
// and titles are distinct.
TEST_F(BuiltInLevels, EveryKindAppears) {
  // Gathered over all levels together, so a kind has to appear somewhere in the set and not in
  // each level.
  std::set<int64_t> elements, creatures, items;
  std::set<std::string> titles;
  for (int n = 1; n <= LevelCount; ++n) {
    LevelData l;
    std::string reason;
    ASSERT_TRUE(ReadLevelFile(File(n), l, reason)) << reason;
    titles.insert(l.Title);
    for (auto& column : l.Cells)
      for (const LevelCell& c : column) {
        elements.insert(c.E);
        creatures.insert(c.M);
        items.insert(c.I);
      }
  }
  // Equal titles fall together in the set, so this also proves them distinct.
  EXPECT_EQ(titles.size(), size_t(LevelCount));
  // Both number ranges include their ends: 18 elements here and 17 items below. Zero is among
  // them, so it has to occur too.
  for (int64_t e = 0; e <= 17; ++e) EXPECT_TRUE(elements.count(e)) << "element " << e;
  for (int64_t m : {MonZombie, MonWarrior, MonGhost, MonBlob}) EXPECT_TRUE(creatures.count(m)) << m;
  for (int64_t i = 0; i <= 16; ++i) EXPECT_TRUE(items.count(i)) << "item " << i;
}

// A level about a move cannot be solved without it.
TEST_F(BuiltInLevels, LevelsNeedTheMoveTheyAreAbout) {
  // A level about two moves is listed once for each, as 73 is for teleports and plates, because a
  // run takes away one move at a time.
  struct Need {
    int level;
    const char* move;
  } needs[] = {
      {2, "jumps"},      {3, "jumps"},      {4, "jumps"},      {7, "jumps"},      {11, "plates"},
      {12, "plates"},    {14, "plates"},    {17, "plates"},    {18, "plates"},    {19, "plates"},
      {20, "plates"},    {21, "crumbles"},  {22, "crumbles"},  {25, "crumbles"},  {28, "crumbles"},
      {33, "teleports"}, {34, "teleports"}, {37, "teleports"}, {39, "teleports"}, {40, "teleports"},
      {42, "crossings"}, {48, "crossings"}, {64, "crossings"}, {66, "teleports"}, {69, "teleports"},
      {73, "teleports"}, {73, "plates"},    {80, "plates"},
  };
  for (const Need& n : needs) {
    LevelData l;
    std::string reason;
    ASSERT_TRUE(ReadLevelFile(File(n.level), l, reason)) << reason;
    CheckMoves moves;
    const std::string move = n.move;
    // Each flag stays true unless its move is the one named: "plates" clears Plates and leaves the
    // other four set. A misspelt name would clear none, and the level would then be reported as
    // solved without it.
    moves.Jumps = move != "jumps";
    moves.Plates = move != "plates";
    moves.Crumbles = move != "crumbles";
    moves.Teleports = move != "teleports";
    moves.Crossings = move != "crossings";
    // The same split as by area: levels 1 to 10 without a gun, the later ones with it.
    const bool armed = n.level > 10;
    // The level has to pass with its moves left alone first, so that the failure expected below
    // can be put down to the missing move.
    EXPECT_TRUE(CheckLevel(l, armed).Faults.empty()) << n.level;
    // Just the goal counts. Taking a move away may also put a treasure out of reach, and that
    // fault alone would not make the level unsolved.
    bool solved = true;
    for (auto& f : CheckLevel(l, armed, moves).Faults)
      solved = solved && f.find("goal cannot be reached") == std::string::npos;
    EXPECT_FALSE(solved) << "level " << n.level << " is solved without " << n.move;
  }
}

// --- the checker refuses what it must ------------------------------------------------------

std::vector<std::string> Faults(const std::string& text, bool armed = false) {
  return CheckLevel(ParseLevelDescription(text, 1), armed).Faults;
}
// True when the checker finds no fault of any kind, so a map expected to pass must be sound as
// well as solvable, with a plate for each door. The legend goes before "map:" and its lines need
// their own line ends.
bool Solvable(const std::string& map, bool armed = false, const std::string& legend = "") {
  return Faults("title: T\nintent: test\n" + legend + "map:\n" + map, armed).empty();
}

// A table of small maps and whether the checker must find each solvable.
struct SolvableCase {
  const char* what;
  const char* legend;
  const char* map;
  bool armed, solvable;
};
template <size_t N>
void ExpectSolvable(const SolvableCase (&cases)[N]) {
  for (const SolvableCase& c : cases)
    EXPECT_EQ(Solvable(c.map, c.armed, c.legend), c.solvable) << c.what;
}

TEST(LevelChecker, MovementRules) {
  const SolvableCase cases[] = {
      {"a plain walk", "", "#####\n#S.G#\n#####\n", false, true},
      {"a wall in the way", "", "#####\n#S#G#\n#####\n", false, false},
      {"a jump over two holes", "", "#######\n#S__.G#\n#######\n", false, true},
      {"three holes are too far", "", "########\n#S___.G#\n########\n", false, false},
      {"no diagonal jumps", "", "#####\n#S__#\n#_#_#\n#_.G#\n#####\n", false, false},
      {"a door opens by its plate", "a = plate 1\nD = door 1\n", "#######\n#Sa.DG#\n#######\n",
       false, true},
      {"a door stays shut without its plate reached", "a = plate 1\nD = door 1\n",
       "#######\n#S.DGa#\n#######\n", false, false},
      {"a hidden wall rises behind its plate", "a = plate 1\nH = hidden 1\n",
       "######\n#SHaG#\n######\n", false, true},
      {"a hidden wall cuts the way", "a = plate 1\nH = hidden 1\n",
       "########\n#S__aHG#\n########\n", false, false},
      {"a crumbling floor can be crossed once", "", "######\n#S==G#\n######\n", false, true},
      {"a crumbling floor cannot be used twice", "a = plate 1\nD = door 1\n",
       "#########\n#GD.S####\n####=####\n####_####\n####_####\n####=####\n####a####\n"
       "#########\n",
       false, false},
      {"crumbled cells are leapfrogged on the way back", "a = plate 1\nD = door 1\n",
       "##########\n#GDS===a##\n##########\n", false, true},
      {"a zombie blocks the player without a gun", "", "#####\n#SzG#\n#####\n", false, false},
      {"a zombie is shot with a gun", "", "#####\n#SzG#\n#####\n", true, true},
      {"a blob always blocks", "", "#####\n#SxG#\n#####\n", true, false},
      {"a breakable wall needs a gun", "", "#####\n#SBG#\n#####\n", false, false},
      {"a teleport carries over a wall", "t = teleport 1\n", "########\n#St#.tG#\n########\n",
       false, true},
      {"a staircase of six spike cells is too long", "",
       "#######\n#S*####\n##**###\n###**##\n####*G#\n#######\n", false, false},
      {"three spike cells are survived", "", "#######\n#S***G#\n#######\n", false, true},
      {"a rock lane is crossed at right angles", "r = timedrock 80\n",
       "#######\n###r###\n#S...G#\n###.###\n#######\n", false, true},
      {"a fast rock trap cannot be crossed", "r = timedrock 30\n",
       "#######\n###r###\n#S...G#\n###.###\n#######\n", false, false},
      {"stones from two traps close the gaps between them", "r = timedrock 80\n",
       "#######\n###r###\n#S...G#\n###r###\n#######\n", false, false},
      {"two slow traps leave room to cross", "r = timedrock 130\n",
       "#######\n###r###\n#S...G#\n###r###\n#######\n", false, true},
      {"a goal in a rock lane cannot be reached", "r = timedrock 80\n",
       "########\n#r....G#\n#####.##\n#S....##\n########\n", false, false},
      {"a belt is walked along", "", "#######\n#S>>>G#\n#######\n", false, true},
      {"belts toward holes are not walked across", "",
       "#########\n#S.vvv.G#\n###___###\n#########\n", false, false},
  };
  ExpectSolvable(cases);
}

// What the real game charges for: every arrow trap feeding a cell, a warrior's blow of up to
// 36, a ghost that closes in as time passes; and what it spares while a potion lasts.
TEST(LevelChecker, RulesChargeForTime) {
  const SolvableCase cases[] = {
      // Along a lane: walked into, then a jump and a step (jumps clear arrows in the air).
      {"a lane of one trap", "r = timedarrow 40\n",
       "#########\n##S######\nr.......#\n######G##\n#########\n", false, true},
      {"a lane of two traps", "r = timedarrow 40\n",
       "#########\n##S######\nr.......r\n######G##\n#########\n", false, false},
      {"two warriors shot on the way", "", "#########\n#S.w.w.G#\n#########\n", true, true},
      {"three warriors strike before they fall", "", "###########\n#S.w.w.w.G#\n###########\n",
       true, false},
      {"five zombies", "", "###############\n#S.z.z.z.z.z.G#\n###############\n", true, true},
      {"six zombies", "", "#################\n#S.z.z.z.z.z.z.G#\n#################\n", true, false},
      {"unseen past the warriors", "", "#############\n#S.n.w.w.w.G#\n#############\n", true, true},
      {"a ghost passed soon after it wakes", "",
       "########\n#S....G#\n#______#\n#______#\n#____g_#\n########\n", false, true},
      {"the same ghost passed late", "",
       "#####################\n#S.................G#\n#___________________#\n"
       "#___________________#\n#________________g__#\n#####################\n",
       false, false},
  };
  ExpectSolvable(cases);
}

// The route the checker keeps: the moves from the start to the goal, each ending where the
// next begins, with the waits the real game needs.
TEST(LevelChecker, TheRouteLeadsToTheGoal) {
  LevelData l;
  auto check = [&l](const std::string& legend, const std::string& map) {
    l = ParseLevelDescription("title: T\nintent: test\n" + legend + "map:\n" + map, 1);
    return CheckLevel(l, false);
  };
  {
    const CheckReport r = check("", "#######\n#S__.G#\n#######\n");
    ASSERT_TRUE(r.Faults.empty());
    ASSERT_EQ(r.Route.size(), 2u);
    EXPECT_EQ(r.Route[0].What, RouteStep::Jump);
    EXPECT_EQ(r.Route[0].Over, 2);
    EXPECT_EQ(r.Route[0].X, int(l.SX) + 3);
    EXPECT_EQ(r.Route[1].What, RouteStep::Walk);
    EXPECT_EQ(l.Cells[r.Route[1].X][r.Route[1].Z].E, ElGoal);
    EXPECT_EQ(r.RouteDamage, 0);
    EXPECT_GE(r.RouteFrames, 21 + 6);
  }
  {
    // Walking is quicker and surer than jumping where both lead on.
    const CheckReport r = check("", "#######\n#S...G#\n#######\n");
    ASSERT_EQ(r.Route.size(), 4u);
    for (const RouteStep& st : r.Route) EXPECT_EQ(st.What, RouteStep::Walk);
  }
  {
    // A door sinks for 20 frames after its plate: the player waits beside it.
    const CheckReport r = check("a = plate 1\nD = door 1\n", "#######\n#Sa.DG#\n#######\n");
    ASSERT_TRUE(r.Faults.empty());
    auto door = std::find_if(r.Route.begin(), r.Route.end(),
                             [&](const RouteStep& st) { return l.Cells[st.X][st.Z].E == ElDoor; });
    ASSERT_NE(door, r.Route.end());
    ASSERT_NE(door, r.Route.begin());
    EXPECT_EQ((door - 1)->What, RouteStep::Wait);
    EXPECT_GE((door - 1)->Frames, 21 - 6);
  }
  {
    // A plate's stones roll down their whole lane: the player lets them pass before he steps
    // into it or jumps over it, however far the lane lies from the plate.
    const CheckReport r =
        check("a = plate 1\nQ = rocktrap 1\n", "#######\n#S#Q###\n#.#.###\n#a..G##\n#######\n");
    ASSERT_TRUE(r.Faults.empty());
    EXPECT_TRUE(std::any_of(r.Route.begin(), r.Route.end(),
                            [](const RouteStep& st) { return st.What == RouteStep::Wait; }));
  }
  {
    // A teleport sends only a player who stands on it.
    const CheckReport r = check("t = teleport 1\n", "########\n#St#.tG#\n########\n");
    ASSERT_TRUE(r.Faults.empty());
    ASSERT_EQ(r.Route.size(), 3u);
    EXPECT_EQ(r.Route[1].What, RouteStep::Teleport);
    EXPECT_GE(r.Route[1].Frames, 10);
  }
}

TEST(LevelChecker, SoundnessFaults) {
  struct Case {
    const char* what;
    const char* legend;
    const char* map;
    // Part of the message to look for; further faults in the same map do not matter.
    const char* fault;
  } cases[] = {
      {"door without plate", "D = door 1\n", "#####\n#SDG#\n#####\n", "no plate for channel 1"},
      {"plate without target", "a = plate 1\n", "#####\n#SaG#\n#####\n", "plate acts on nothing"},
      {"lone teleport", "t = teleport 3\n", "#####\n#StG#\n#####\n", "teleport without a partner"},
      {"floor variant too big", "f = floor variant 13\n", "#####\n#SfG#\n#####\n",
       "variant out of range"},
      {"wall variant too big", "W = wall variant 12\n", "#####\n#S.G#\n##W##\n",
       "variant out of range"},
      {"treasure beyond reach", "", "#######\n#S.G#$#\n#######\n", "treasure out of reach"},
      {"a zombie that reaches an unarmed player", "", "#######\n#S.G..#\n##...z#\n#######\n",
       "a creature can reach the player"},
      {"a fast timed trap", "r = timedarrow 5\n", "#####\n#S.G#\n##r##\n",
       "timed trap period too short"},
  };
  for (const Case& c : cases) {
    // Joined before the search, so the place of the expected fault in the list is not fixed. The
    // player is unarmed in all of these cases, which the zombie case depends on.
    std::string all;
    for (auto& f : Faults(std::string("title: T\nintent: test\n") + c.legend + "map:\n" + c.map))
      all += f + "\n";
    EXPECT_NE(all.find(c.fault), std::string::npos) << c.what << ": " << all;
  }
}

// Plates and crumbling floors keep looks of their own, and nothing that takes the variant of
// its nearest floor may take theirs. Each map breaks one rule (or, with no fault, keeps to
// them where it nearly breaks one).
TEST(LevelChecker, MechanicsKeepTheirOwnLooks) {
  struct Case {
    const char* what;
    const char* legend;
    const char* map;
    const char* fault;  // nullptr: no fault of the looks
  } cases[] = {
      {"a plate on the area's floor", "a = plate 1 variant 0\nD = door 1\n",
       "#######\n#Sa.DG#\n#######\n", "a plate not on the plates' floor variant at (23,25)"},
      {"a crumbling floor on the area's floor", "c = crumble variant 1\n", "#####\n#ScG#\n#####\n",
       "a crumbling floor not on the crumbling floors' variant"},
      {"a floor dressed as a plate", "f = floor variant 2\n", "#####\n#SfG#\n#####\n",
       "a floor that looks like a plate"},
      {"spikes dressed as a crumbling floor", "k = spikes variant 10\n", "#####\n#SkG#\n#####\n",
       "a floor that looks like a crumbling floor"},
      {"a door that opens onto its plate's look", "a = plate 1\nD = door 1\n",
       "#######\n#S.aDG#\n#######\n",
       "the door at (25,25) would sink into the look of the plate at (24,25)"},
      {"a door beside a crumbling floor", "a = plate 1\nD = door 1\n",
       "########\n#Sa.=DG#\n########\n", "would sink into the look of the crumbling floor"},
      {"a breakable wall beside a plate", "a = plate 1\nD = door 1\n",
       "########\n#S.aBDG#\n########\n", "would break into the look of the plate"},
      {"a pillar beside a crumbling floor", "", "#######\n#S.=IG#\n#######\n",
       "takes the look of the crumbling floor"},
      {"an arrow trap beside its plate", "a = plate 1\nr = arrowtrap 1\n",
       "#####\n#S.G#\n##ar#\n#####\n",
       "the floor under the trap or pillar at (25,24) takes the look of the plate at (24,24)"},
      // The hidden wall before it comes first, but it may have risen before the door sinks.
      {"a door shielded from a plate by a hidden wall only",
       "a = plate 1\nD = door 1\nH = hidden 1\n", "#######\n#S.HDaG#\n#######\n",
       "would sink into the look of the plate"},
      {"a pillar shielded by a hidden wall, which is floor at load", "a = plate 1\nH = hidden 1\n",
       "#######\n#S.HIaG#\n#######\n", nullptr},
      {"a door whose nearest floor is plain, a plate further round", "a = plate 1\nD = door 1\n",
       "#######\n#S..DaG#\n#######\n", nullptr},
  };
  for (const Case& c : cases) {
    std::string all;
    for (auto& f : LookFaults(ParseLevelDescription(
             std::string("title: T\nintent: test\n") + c.legend + "map:\n" + c.map, 1)))
      all += f + "\n";
    if (c.fault)
      EXPECT_NE(all.find(c.fault), std::string::npos) << c.what << ": " << all;
    else
      EXPECT_EQ(all, "") << c.what;
  }
  // The checker reports them with the rest.
  std::string all;
  for (auto& f :
       Faults("title: T\nintent: test\na = plate 1\nD = door 1\nmap:\n#######\n#S.aDG#\n#######\n"))
    all += f + "\n";
  EXPECT_NE(all.find("would sink into the look of the plate"), std::string::npos) << all;
}

// Boxes standing in for the built models: floors are slabs below 0, items small; walls and
// pillars of the heights a case asks for; wall decorations reach up to decoTop.
ModelBoxes Boxes(double wall, double pillar, double pillarHalf, double decoTop) {
  ModelBoxes b;
  // Going through the whole manifest gives each model in it a box, so a test that wants one
  // missing has to erase it.
  for (const tmanifestmodel& m : ManifestModels) {
    const std::string f = m.File;
    // The default is a slab whose top lies at height 0, which hides nothing standing on the floor.
    // The tests below replace it by the start of the file name.
    ModelBox box{{-0.5, -0.5, -0.5}, {0.5, 0, 0.5}};
    // Walls fill the full width of their cell, so their faces lie 0.5 from its centre.
    if (f.rfind("seina", 0) == 0) box = {{-0.5, 0, -0.5}, {0.5, wall, 0.5}};
    if (f.rfind("pylvas", 0) == 0 || f.rfind("patsas", 0) == 0)
      box = {{-pillarHalf, 0, -pillarHalf}, {pillarHalf, pillar, pillarHalf}};
    // These reach 0.05 beyond the cell on each side, which brings their face nearer to the
    // neighbouring cell than the wall's own.
    if (f.rfind("koriste", 0) == 0 && f.find("s.exp") != std::string::npos)
      box = {{-0.55, 0.3, -0.55}, {0.55, decoTop, 0.55}};
    if (f.rfind("potion", 0) == 0 || f.rfind("treasure", 0) == 0)
      box = {{-0.15, 0, -0.1}, {0.15, 0.3, 0.1}};
    b[f] = box;
  }
  return b;
}

TEST(LevelView, CellsHiddenFromTheCamera) {
  struct Case {
    const char* what;
    const char* legend;
    const char* map;
    // The sight line is 3 x d high at a distance d south of the cell's centre. A wall's face is at
    // 0.5, where the line is 1.5 high: 1.4 stays below it and 1.55 hides the cell. With pillarHalf
    // 0.38 the face is at 1 - 0.38 = 0.62 and the line at 1.86, so 1.8 clears and 1.9 does not. A
    // decoration's face is at 0.45 and the line at 1.35, so decoTop 1.6 hides a cell and 1 does
    // not.
    double wall, pillar, pillarHalf, decoTop;
    // A door's cell is not counted as walkable, but one with a hidden wall is: the two maps with
    // twelve open cells give 11 and 12. Both hide five, the four of the bottom row, which have the
    // border south of them, and the one just north of the door or raised wall.
    int walkable, hidden;
    const char* fault;  // a cell that must show, hidden; "" for none
  } cases[] = {
      // The sight line to the ground at a cell's centre passes the north face of the cell south
      // of it at 1.5, the cell's middle at 3.0 and the face beyond at 4.5.
      {"walls below the sight line", "", "#####\n#S.G#\n#...#\n#####\n", 1.4, 1.4, 0.4, 1, 6, 0,
       ""},
      {"walls above it hide the row north of them", "", "#####\n#S.G#\n#...#\n#####\n", 1.55, 1.4,
       0.4, 1, 6, 3, ""},
      {"a wall north of a cell never hides it", "", "#####\n#S.G#\n#...#\n#...#\n#####\n", 1.55,
       1.4, 0.4, 1, 9, 3, ""},
      {"the goal hidden", "", "#####\n#S..#\n#..G#\n#####\n", 2.0, 1.4, 0.4, 1, 6, 3,
       "the goal hidden"},
      {"a plate hidden", "a = plate 1\nD = door 1\n", "######\n#S.DG#\n#.a..#\n######\n", 2.0, 1.4,
       0.4, 1, 7, 4, "a plate hidden"},
      {"a door shut is a wall", "a = plate 1\nD = door 1\n",
       "######\n#Sa.G#\n#..D.#\n#....#\n######\n", 2.0, 1.4, 0.4, 1, 11, 5, ""},
      {"a hidden wall hides once raised", "a = plate 1\nH = hidden 1\n",
       "######\n#Sa.G#\n#..H.#\n#....#\n######\n", 1.6, 1.4, 0.4, 1, 12, 5, ""},
      {"an item hidden", "", "#####\n#S.G#\n#..$#\n#####\n", 1.6, 1.4, 0.4, 1, 6, 3,
       "an item hidden"},
      {"a teleport hidden", "t = teleport 1\n", "######\n#St.G#\n#...t#\n######\n", 1.6, 1.4, 0.4,
       1, 8, 4, "a teleport hidden"},
      {"a zombie's start hidden", "", "#####\n#S.G#\n#.z.#\n#####\n", 1.6, 1.4, 0.4, 1, 6, 3,
       "a creature's start hidden"},
      // A pillar's north face stands 0.5 - half inside its cell, where the line is higher.
      {"a slim pillar clears a height a wall would not", "", "#####\n#S.G#\n#.I.#\n#...#\n#####\n",
       1.4, 1.8, 0.38, 1, 8, 0, ""},
      {"a taller pillar does not", "", "#####\n#S.G#\n#.I.#\n#...#\n#####\n", 1.4, 1.9, 0.38, 1, 8,
       1, ""},
      {"a decoration on the wall south", "D = wall deco\n", "#####\n#S.G#\n#...#\n##D##\n", 1.4,
       1.4, 0.4, 1.6, 6, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelData l = ParseLevelDescription(
        std::string("title: T\nintent: test\n") + c.legend + "map:\n" + c.map, 1);
    const ViewReport r = CheckView(l, Boxes(c.wall, c.pillar, c.pillarHalf, c.decoTop));
    EXPECT_EQ(r.Walkable, c.walkable);
    EXPECT_EQ(r.Hidden, c.hidden);
    std::string all;
    for (auto& f : r.Faults) all += f + "\n";
    // An empty string demands no faults at all, even where 3 of 6 cells are hidden: CheckView does
    // not judge the share, which CheckAllViews does for the whole set.
    if (*c.fault)
      EXPECT_NE(all.find(c.fault), std::string::npos) << all;
    else
      EXPECT_TRUE(all.empty()) << all;
  }
}

TEST(LevelView, TheSetFailsWhenMoreThanATenthIsHidden) {
  // Two levels of which 3 of 9 walkable cells are hidden: a third, far more than allowed.
  const LevelData open =
      ParseLevelDescription("title: T\nintent: x\nmap:\n#####\n#S.G#\n#...#\n#...#\n#####\n", 1);
  // Walls of 1.6 rise above the line's 1.5, so the three cells next to the south border are
  // hidden: 3 / 9 = 33.3 %.
  ViewSummary s = CheckAllViews({open}, Boxes(1.6, 1.4, 0.4, 1));
  EXPECT_EQ(s.Walkable, 9);
  EXPECT_EQ(s.Hidden, 3);
  ASSERT_EQ(s.Faults.size(), 1u);
  EXPECT_NE(s.Faults[0].find("more than 10 %"), std::string::npos) << s.Faults[0];
  EXPECT_EQ(s.Lines.back(), "All levels: 3 of 9 walkable cells hidden (33.3 %)");
  // The same map passes once the walls are 1.4 high, so the fault above came from their height.
  EXPECT_TRUE(CheckAllViews({open}, Boxes(1.4, 1.4, 0.4, 1)).Faults.empty());
  ModelBoxes missing = Boxes(1.4, 1.4, 0.4, 1);
  // A wall model without a box has to raise an error; taken as nothing there, it would make cells
  // count as visible.
  missing.erase("seina2.exp");
  EXPECT_THROW(CheckView(open, missing), std::runtime_error);
}

TEST(LevelChecker, TheBorderMustBeClosed) {
  LevelData l = ParseLevelDescription("title: T\nintent: x\nmap:\n#####\n#S.G#\n#####\n", 1);
  // Clean before the change, so the fault found afterwards comes from the one cell opened below.
  ASSERT_TRUE(CheckLevel(l, false).Faults.empty());
  // Cells is indexed by column first, and column 0 lies on the border.
  l.Cells[0][20].E = ElFloor;
  auto faults = CheckLevel(l, false).Faults;
  ASSERT_FALSE(faults.empty());
  EXPECT_NE(faults[0].find("the border is open"), std::string::npos);
}

TEST(LevelChecker, ReaderRefusesIncompleteFiles) {
  TempFolder folder;
  const std::filesystem::path dir = folder.Path;
  LevelData good = ParseLevelDescription("title: T\nintent: x\nmap:\n#####\n#S.G#\n#####\n", 1);
  const std::string text = LevelFileText(good, 1);
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"no second line", text.substr(0, text.find("\r\n") + 2)},
      {"no file body at all", ""},
  };
  for (auto& c : cases) {
    // The unnamed stream is closed at the end of this statement, so the content is written out
    // before the reader opens the file. Binary mode keeps the line ends as they are.
    std::ofstream(dir / "bad.dat", std::ios::binary) << c.content;
    LevelData l;
    std::string reason;
    EXPECT_FALSE(ReadLevelFile((dir / "bad.dat").string(), l, reason)) << c.what;
  }
  std::ofstream(dir / "good.dat", std::ios::binary) << text;
  LevelData l;
  std::string reason;
  EXPECT_TRUE(ReadLevelFile((dir / "good.dat").string(), l, reason)) << reason;
  // SY counts rows from the opposite end to Cells: an SY of 20 is index 29. The start itself is
  // read back as plain floor.
  EXPECT_EQ(l.Cells[int(good.SX)][int(49 - good.SY)].E, ElFloor);
  // A file that does not exist is reported by the result too, not by an exception.
  EXPECT_FALSE(ReadLevelFile((dir / "missing.dat").string(), l, reason));
}

}  // namespace
