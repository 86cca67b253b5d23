/*
 * Edits a valid level document held as texts, parses it into a tree and checks what LevelReadable
 * and LoadLevel make of it. LoadLevel takes no argument: it reads the global LevelTree and writes
 * its results to World, Creatures, the player's position and the light values, so a test first
 * puts a tree there, mostly through Load. A refused level must leave that shared state as it was,
 * which the tests prove by planting odd values before the call. The fixture's teardown frees the
 * last tree, so a test may stop at any failed assertion.
 */
#include "world/level.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "../tempfolder.h"
#include "levelfixture.h"
#include "worldfixture.h"

namespace {

// Works on a tree of its own and frees it, so a test can ask about a document without replacing
// the one in LevelTree.
bool Readable(const tlevelfixture& l) {
  tnode* tree = l.Tree();
  bool readable = LevelReadable(tree);
  tnode::FreeTree(tree);
  return readable;
}

// Owns whatever tree is in LevelTree: Load frees the old one before storing the next, and TearDown
// frees the last.
class LevelTest : public PlayTest {
 protected:
  void TearDown() override {
    // The pointer is cleared after the free because the next test's Load frees LevelTree again
    // before filling it.
    tnode::FreeTree(LevelTree);
    LevelTree = nullptr;
    PlayTest::TearDown();
  }
  // Loads the fixture as the attempt loop would, after a fresh world reset.
  bool Load(const tlevelfixture& f) {
    // The parameter hides the member f, so any fixture can be loaded. Tree() hands over a new
    // tree, which LevelTree owns from here on.
    tnode::FreeTree(LevelTree);
    LevelTree = f.Tree();
    // An ASSERT cannot stand here, since it returns without a value and this method returns bool.
    EXPECT_NE(LevelTree, nullptr);
    ClearCreatures();
    return LoadLevel();
  }
  // Unchanged it is a valid level: plain floor everywhere, no creatures or items, and the start at
  // cell (1, 1).
  tlevelfixture f;
};

// Each cell's C holds its own place in the document, and C ends up in Link. The document runs
// along x first and from z = 49 down, so cell (7, 3) is element (49 - 3) * 50 + 7 = 2307.
TEST_F(LevelTest, CellsComeInRowsFromTheTop) {
  for (int x = 0; x < 50; x++)
    for (int z = 0; z < 50; z++) f.At(x, z).C = std::to_string((49 - z) * 50 + x);
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(World[0][49].Link, 0);
  EXPECT_EQ(World[49][49].Link, 49);
  EXPECT_EQ(World[0][48].Link, 50);
  EXPECT_EQ(World[49][0].Link, 2499);
  EXPECT_EQ(World[7][3].Link, 46 * 50 + 7);
}

// SY counts rows from the top while z counts from the bottom: SY 0 gives z = 49 - 0 = 49. Light
// strengths are percentages, so the fixture's 80 becomes 0.8, and the direction (0, -2, 0) is
// shortened to (0, -1, 0).
TEST_F(LevelTest, HeaderGivesStartCellCreatorAndLights) {
  f.HeaderValue("SX") = "3";
  f.HeaderValue("SY") = "0";
  f.PrValue("X") = "0";
  f.PrValue("Y") = "-2";
  f.PrValue("Z") = "0";
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(PlayerX, 3.0f);
  EXPECT_EQ(PlayerZ, 49.0f);
  EXPECT_EQ(LevelCreator, "Tess");
  EXPECT_EQ(LightR, 200);
  EXPECT_EQ(LightG, 180);
  EXPECT_EQ(LightB, 160);
  EXPECT_FLOAT_EQ(LightPower, 0.8f);
  EXPECT_EQ(LightDirX, 0.0f);
  EXPECT_EQ(LightDirY, -1.0f);
  EXPECT_EQ(LightDirZ, 0.0f);
  EXPECT_EQ(AmbientR, 40);
  EXPECT_EQ(AmbientG, 50);
  EXPECT_EQ(AmbientB, 60);
  EXPECT_FLOAT_EQ(AmbientPower, 0.3f);
}

// (3, 0, -4) has length 5 and gives (0.6, 0, -0.8). Every spelling of a zero vector falls back to
// straight down, (0, -1, 0).
TEST_F(LevelTest, LightDirectionIsScaledToUnitLengthAndNeverZero) {
  struct {
    const char *x, *y, *z;
    float ex, ey, ez;
  } cases[] = {
      {"3", "0", "-4", 0.6f, 0, -0.8f}, {"+0.5", "-0.5e0", "0.0", 0.70710677f, -0.70710677f, 0},
      {"0", "0", "0", 0, -1, 0},        {"-0.0", "0.000", "0e5", 0, -1, 0},
      {"1e-30", "0", "0", 1, 0, 0},     {"1e-45", "0", "-1e-45", 0.70710677f, 0, -0.70710677f}};
  // The tiny vectors guard the length calculation: 1e-30 squared is 1e-60, which is zero in single
  // precision, so a length taken that way would wrongly count as no direction. 1e-45 rounds to the
  // smallest single above zero, and two equal components must still come out as 0.7071 each.
  for (const auto& c : cases) {
    f.PrValue("X") = c.x;
    f.PrValue("Y") = c.y;
    f.PrValue("Z") = c.z;
    ASSERT_TRUE(Load(f)) << c.x;
    EXPECT_NEAR(LightDirX, c.ex, 1e-6) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(LightDirY, c.ey, 1e-6) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(LightDirZ, c.ez, 1e-6) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(LevelTest, DecimalsUseAPointWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because the next setlocale call may overwrite the string that old points
  // to.
  std::string saved = old ? old : "C";
  // Where this locale is not installed the call fails and changes nothing. The test then runs
  // under the current locale, and the failure message tells which one it was.
  bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  f.PrValue("X") = "0.6";
  f.PrValue("Y") = "0";
  f.PrValue("Z") = "0.8";
  // Both results are taken under the changed locale but checked after it is restored, since a
  // failing ASSERT leaves the test at once and would pass the locale on to later tests.
  bool loaded = Load(f);
  f.PrValue("X") = "0,6";
  bool comma = Readable(f);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(loaded) << (german ? "de_DE" : "C");
  EXPECT_FLOAT_EQ(LightDirX, 0.6f);
  EXPECT_FALSE(comma);
}

TEST_F(LevelTest, ElementTypesMakeTheirCells) {
  // Expected cell for each E text. Model -1 means nothing is drawn; types 0 and 9 also lie at
  // height -50, while the unknown types 18 and -1 stay at height 0.
  struct {
    const char* e;
    int32_t model, kind;
    bool solid;
    float height;
  } cases[] = {{"0", -1, 0, false, -50},
               {"1", FloorModel, 0, false, 0},
               {"2", ModelWall, 0, true, 0},
               {"3", FloorModel, 3, false, 0},
               {"4", FloorModel, 11, false, 0},
               {"5", ModelWall, 13, true, 0},
               {"6", FloorModel, 12, false, 0},
               {"7", BreakableMarker, 0, true, 0},
               {"8", FloorModel, 5, false, 0},
               {"9", -1, 10, false, -50},
               {"10", ModelArrowTrap, 9, true, 0},
               {"11", ModelRockTrap, 8, true, 0},
               {"12", ModelRockTrap, 6, true, 0},
               {"13", ModelArrowTrap, 7, true, 0},
               {"14", ModelConveyor, 0, false, 0},
               {"15", ModelTeleport, 0, false, 0},
               {"16", ModelPillar, 0, true, 0},
               {"17", ModelGoal, 0, false, 0},
               {"18", -1, 0, false, 0},
               {"-1", -1, 0, false, 0},
               {"4294967297", FloorModel, 0, false, 0}};  // the low 32 bits count: 1
  // Each case gets its own x in row z = 20, so a single load covers them all; the table must stay
  // within the 50 columns.
  for (size_t i = 0; i < std::size(cases); i++) f.At(int(i), 20).E = cases[i].e;
  ASSERT_TRUE(Load(f));
  for (size_t i = 0; i < std::size(cases); i++) {
    const tcell& c = World[i][20];
    EXPECT_EQ(c.Model, cases[i].model) << "E " << cases[i].e;
    EXPECT_EQ(c.Kind, cases[i].kind) << "E " << cases[i].e;
    EXPECT_EQ(c.Solid, cases[i].solid) << "E " << cases[i].e;
    EXPECT_EQ(c.Height, cases[i].height) << "E " << cases[i].e;
  }
}

// The texts stand in the order E, M, I, C, F, X, O. For a trap C goes to Link, F to Period and X
// to Counter.
TEST_F(LevelTest, ConveyorsAndTrapsKeepTheirNumbers) {
  // A conveyor differs: its O, here 2, lands in Counter in place of X, here 7, and Variant stays
  // 0.
  f.At(4, 4) = {"14", "-1", "-1", "0", "0", "7", "2"};
  f.At(6, 4) = {"12", "-1", "-1", "3", "40", "10", "0"};
  // -2147483649 is one below the 32-bit minimum, so its low 32 bits wrap round to 2147483647.
  f.At(8, 4) = {"1", "-1", "-1", "-2147483649", "0", "0", "12"};
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(World[4][4].Counter, 2);
  EXPECT_EQ(World[4][4].Variant, 0);
  const tcell& trap = World[6][4];
  EXPECT_TRUE(trap.Solid);
  EXPECT_EQ(trap.Kind, 6);
  EXPECT_EQ(trap.Period, 40);
  EXPECT_EQ(trap.Counter, 10);
  EXPECT_EQ(trap.Link, 3);
  EXPECT_EQ(World[8][4].Link, 2147483647);  // low 32 bits
  EXPECT_EQ(World[8][4].Variant, 12);
}

// The file's item codes are not the world's: "1" becomes 5 and "0" becomes 6. Codes outside the
// known range, such as "17", "-1" and "99", give 0, which is no item.
TEST_F(LevelTest, ItemCodes) {
  struct {
    const char* i;
    int32_t item;
  } cases[] = {{"0", 6},   {"1", 5},  {"2", 2},  {"3", 7},  {"4", 8},  {"5", 3},
               {"6", 4},   {"7", 1},  {"8", 16}, {"9", 17}, {"10", 9}, {"12", 11},
               {"16", 15}, {"17", 0}, {"-1", 0}, {"99", 0}};
  for (size_t i = 0; i < std::size(cases); i++) f.At(int(i), 30).I = cases[i].i;
  ASSERT_TRUE(Load(f));
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(World[i][30].Item, cases[i].item) << "I " << cases[i].i;
}

TEST_F(LevelTest, CreaturesStandInFileOrder) {
  // Set first but expected last: the document runs from z = 49 down and along x within a row, so z
  // = 30 comes before 20 and 20 before 10.
  f.At(5, 10).M = "0";
  f.At(2, 30).M = "0";
  f.At(9, 30).M = "2";
  f.At(3, 20).M = "1";
  f.At(4, 20).M = "5";
  // Codes 3 and 4 put no creature in the list, and the cell with code 3 stays unoccupied.
  f.At(6, 20).M = "3";
  f.At(7, 20).M = "4";
  ASSERT_TRUE(Load(f));
  struct {
    int32_t body;  // the body model tells the kinds apart; the blob has none
    float x, z;
  } expected[] = {{ModelZombieDead, 2, 30},
                  {ModelGhostDead, 9, 30},
                  {ModelWarriorDead, 3, 20},
                  {0, 4, 20},
                  {ModelZombieDead, 5, 10}};
  // Must stop the test on a mismatch, because the loop below indexes Creatures by the expected
  // count.
  ASSERT_EQ(Creatures.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); i++) {
    EXPECT_EQ(Creatures[i]->DeathModel, expected[i].body) << i;
    EXPECT_EQ(Creatures[i]->X, expected[i].x) << i;
    EXPECT_EQ(Creatures[i]->Z, expected[i].z) << i;
  }
  EXPECT_EQ(World[9][30].Occupant, 1);  // the spawners mark their cells
  EXPECT_EQ(World[6][20].Occupant, 0);
}

TEST_F(LevelTest, FloorUnderTrapsAndPillarsIsTheNearestFloor) {
  for (int x = 0; x < 50; x++)
    for (int z = 0; z < 50; z++) f.At(x, z).E = "2";  // walls only
  // A pillar with floors of variant 4 on all eight sides; the skipped middle of the ring keeps the
  // pillar in place.
  f.At(10, 10).E = "16";
  for (int dx = -1; dx <= 1; dx++)
    for (int dz = -1; dz <= 1; dz++)
      if (dx || dz) f.At(10 + dx, 10 + dz) = {"1", "-1", "-1", "0", "0", "0", "4"};
  // The nearest floor is the ring's corner (11, 11), 29 cells away on both axes, so the search has
  // to reach well past the neighbouring cells.
  f.At(40, 40).E = "13";  // far from any floor but the ring above
  f.At(30, 5).E = "10";
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(World[10][10].FloorVariant, 4);
  EXPECT_EQ(World[40][40].FloorVariant, 4);

  // Whole cells are replaced, not just E, so that the ring's variant 4 does not linger in any O.
  for (int x = 0; x < 50; x++)
    for (int z = 0; z < 50; z++) f.At(x, z) = {"2", "-1", "-1", "0", "0", "0", "0"};
  f.At(30, 5).E = "11";
  // A planted 9 shows that the load really writes 0 here and does not just leave an earlier value.
  World[30][5].FloorVariant = 9;
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(World[30][5].FloorVariant, 0);  // no floor anywhere
}

TEST_F(LevelTest, IdentityTestIsExactAndChangesNothing) {
  ASSERT_TRUE(Load(f));
  tlevelfixture other;
  // Ag must equal Id exactly; "t01" against "T01" differs in case alone and is enough to refuse
  // the level.
  other.HeaderValue("Ag") = "t01";
  other.HeaderValue("SX") = "20";
  other.HeaderValue("Cr") = "Someone";
  other.At(1, 1).E = "2";
  // Every value checked below differs from what the other level would set: its cell (1, 1) is a
  // wall, its SX is 20 and its creator is Someone. A load that wrote anything before the identity
  // test would show.
  World[1][1].Model = 77;
  EXPECT_TRUE(Readable(other));  // readable, just not genuine
  EXPECT_FALSE(Load(other));
  EXPECT_EQ(World[1][1].Model, 77);
  EXPECT_EQ(PlayerX, 1.0f);
  EXPECT_EQ(LevelCreator, "Tess");
}

TEST_F(LevelTest, LoadingTwiceGivesTheSameWorldAndKeepsTheSong) {
  taudiere audio;
  form.Audio = &audio;
  f.HeaderValue("Mu") = "Level3.ogg";
  f.At(5, 5).M = "0";
  // All seven fields are filled, so the comparison covers a cell with a creature, an item and
  // numbers as well as plain floor.
  f.At(6, 6) = {"8", "1", "4", "2", "3", "4", "5"};
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(audio.CurrentName, "snd\\Level3.ogg");
  tcell first[50][50];
  // Comparing raw bytes catches a change in any field of any cell, including fields the other
  // tests do not name.
  std::memcpy(first, World, sizeof first);
  size_t creatures = Creatures.size();
  World[6][6].Phase = 0.5f;  // play changes the world
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(std::memcmp(first, World, sizeof first), 0);
  EXPECT_EQ(Creatures.size(), creatures);
  EXPECT_EQ(audio.CurrentName, "snd\\Level3.ogg");
  // The second load finds the song already there and adds no second entry for it.
  EXPECT_EQ(audio.Songs.size(), 1u);

  f.HeaderValue("Mu") = "";  // an empty song leaves the one playing
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(audio.CurrentName, "snd\\Level3.ogg");
  // The audio object is local to this test, so the form must not keep its address after the test
  // ends.
  form.Audio = nullptr;
}

TEST_F(LevelTest, ReadsTheLevelFile) {
  TempFolder t;
  f.At(10, 12).E = "17";
  // Cell data lies in the scrambled part of the file, so finding the goal at (10, 12) proves that
  // part was restored before parsing.
  WriteBytes(t / "01.dat", f.FileBytes());
  // Load would build its tree in memory, so the steps are done by hand here; LevelTree still takes
  // ownership.
  tnode::FreeTree(LevelTree);
  LevelTree = LoadHeaderAndScrambled(t / "01.dat", LevelFileCap);
  ASSERT_NE(LevelTree, nullptr);
  EXPECT_TRUE(LevelReadable(LevelTree));
  ASSERT_TRUE(LoadLevel());
  EXPECT_EQ(World[10][12].Model, ModelGoal);
}

// Each way a level can be unreadable; none of them is loaded, none changes the world.
TEST_F(LevelTest, UnreadableLevelsAreRefused) {
  using fix = std::function<void(tlevelfixture&)>;
  // Each case spoils one thing in an otherwise valid level, so a refusal can be pinned on it.
  // Numbers in the header are judged at full width: SY 4294967296 is refused although its low 32
  // bits are 0, whereas a cell's E is cut to 32 bits. 1e39 is a proper decimal but exceeds the
  // largest single, about 3.4e38.
  struct {
    const char* what;
    fix change;
  } cases[] = {
      {"no Hd", [](tlevelfixture& l) { l.WithHd = false; }},
      {"no Da", [](tlevelfixture& l) { l.WithDa = false; }},
      {"no Li", [](tlevelfixture& l) { l.WithLi = false; }},
      {"no Pr", [](tlevelfixture& l) { l.WithPr = false; }},
      {"no Se", [](tlevelfixture& l) { l.WithSe = false; }},
      {"no Id", [](tlevelfixture& l) { l.HeaderValue("Id") = Omit; }},
      {"no Ag", [](tlevelfixture& l) { l.HeaderValue("Ag") = Omit; }},
      {"no Cr", [](tlevelfixture& l) { l.HeaderValue("Cr") = Omit; }},
      {"no Mu", [](tlevelfixture& l) { l.HeaderValue("Mu") = Omit; }},
      {"no SX", [](tlevelfixture& l) { l.HeaderValue("SX") = Omit; }},
      {"no SY", [](tlevelfixture& l) { l.HeaderValue("SY") = Omit; }},
      {"no Pr X", [](tlevelfixture& l) { l.PrValue("X") = Omit; }},
      {"no Pr I", [](tlevelfixture& l) { l.PrValue("I") = Omit; }},
      {"no Se B", [](tlevelfixture& l) { l.SeValue("B") = Omit; }},
      {"a cell without O", [](tlevelfixture& l) { l.At(49, 0).O = Omit; }},
      {"a cell without E", [](tlevelfixture& l) { l.At(0, 49).E = Omit; }},
      {"2499 cells", [](tlevelfixture& l) { l.CellElements = 2499; }},
      {"SX 50", [](tlevelfixture& l) { l.HeaderValue("SX") = "50"; }},
      {"SX -1", [](tlevelfixture& l) { l.HeaderValue("SX") = "-1"; }},
      {"SY 50", [](tlevelfixture& l) { l.HeaderValue("SY") = "50"; }},
      {"SY 4294967296", [](tlevelfixture& l) { l.HeaderValue("SY") = "4294967296"; }},
      {"SX text", [](tlevelfixture& l) { l.HeaderValue("SX") = "3a"; }},
      {"R empty", [](tlevelfixture& l) { l.PrValue("R") = ""; }},
      {"Se I spaced", [](tlevelfixture& l) { l.SeValue("I") = " 5"; }},
      {"a cell's M text", [](tlevelfixture& l) { l.At(3, 3).M = "zombie"; }},
      {"a cell's F decimal", [](tlevelfixture& l) { l.At(3, 3).F = "1.5"; }},
      {"X nan", [](tlevelfixture& l) { l.PrValue("X") = "nan"; }},
      {"Y inf", [](tlevelfixture& l) { l.PrValue("Y") = "inf"; }},
      {"Z -infinity", [](tlevelfixture& l) { l.PrValue("Z") = "-infinity"; }},
      {"X beyond a Single", [](tlevelfixture& l) { l.PrValue("X") = "1e39"; }},
      {"X empty", [](tlevelfixture& l) { l.PrValue("X") = ""; }},
      {"X comma", [](tlevelfixture& l) { l.PrValue("X") = "0,5"; }},
      {"X trailing", [](tlevelfixture& l) { l.PrValue("X") = "0.5 "; }},
      {"song with \\", [](tlevelfixture& l) { l.HeaderValue("Mu") = "..\\x.ogg"; }},
      {"song with /", [](tlevelfixture& l) { l.HeaderValue("Mu") = "sub/x.ogg"; }},
      {"song with ..", [](tlevelfixture& l) { l.HeaderValue("Mu") = "x..ogg"; }},
      {"floor O 13", [](tlevelfixture& l) { l.At(2, 2).O = "13"; }},
      {"floor O -1", [](tlevelfixture& l) { l.At(2, 2).O = "-1"; }},
      {"plate O 13", [](tlevelfixture& l) { l.At(2, 2) = {"4", "-1", "-1", "1", "0", "0", "13"}; }},
      {"pad O 13", [](tlevelfixture& l) { l.At(2, 2) = {"9", "-1", "-1", "0", "0", "0", "13"}; }},
      {"wall O 12", [](tlevelfixture& l) { l.At(2, 2) = {"2", "-1", "-1", "0", "0", "0", "12"}; }},
      {"door O 12", [](tlevelfixture& l) { l.At(2, 2) = {"5", "-1", "-1", "1", "0", "0", "12"}; }},
      {"breakable O 12",
       [](tlevelfixture& l) { l.At(2, 2) = {"7", "-1", "-1", "0", "0", "0", "12"}; }},
      {"pillar O 5", [](tlevelfixture& l) { l.At(2, 2) = {"16", "-1", "-1", "0", "0", "0", "5"}; }},
      {"conveyor O 4",
       [](tlevelfixture& l) { l.At(2, 2) = {"14", "-1", "-1", "0", "0", "0", "4"}; }},
      {"trap O 1", [](tlevelfixture& l) { l.At(2, 2) = {"12", "-1", "-1", "0", "9", "0", "1"}; }},
      {"teleport O 1",
       [](tlevelfixture& l) { l.At(2, 2) = {"15", "-1", "-1", "1", "0", "0", "1"}; }},
      {"goal O 1", [](tlevelfixture& l) { l.At(2, 2) = {"17", "-1", "-1", "0", "0", "0", "1"}; }},
  };
  ASSERT_TRUE(Load(f));
  for (const auto& c : cases) {
    tlevelfixture bad;
    // A valid load would turn this cell into a wall, so the planted 55 below could not survive
    // one.
    bad.At(1, 1).E = "2";
    c.change(bad);
    tnode* tree = bad.Tree();
    ASSERT_NE(tree, nullptr) << c.what;
    EXPECT_FALSE(LevelReadable(tree)) << c.what;
    // The new tree passes to LevelTree, to be freed by the next round, by the code after the loop
    // or by TearDown.
    tnode::FreeTree(LevelTree);
    LevelTree = tree;
    World[1][1].Model = 55;
    // The fixture starts the player at x = 1, so 7 remains only if the load stopped before placing
    // him.
    PlayerX = 7;
    EXPECT_FALSE(LoadLevel()) << c.what;
    EXPECT_EQ(World[1][1].Model, 55) << c.what;
    EXPECT_EQ(PlayerX, 7.0f) << c.what;
    EXPECT_TRUE(Creatures.empty()) << c.what;
  }
  // The parser stops at a NUL, but a tree may still carry one in a song name.
  tnode::FreeTree(LevelTree);
  LevelTree = f.Tree();
  // The explicit length of 7 keeps the text after the NUL; built from the literal alone, the
  // string would end at "a". The rest of the tree is valid, so the name is what gets it refused.
  LevelTree->FindChild("Lv", 0)->FindChild("Hd", 0)->FindChild("Mu", 0)->Text =
      std::string("a\0b.ogg", 7);
  EXPECT_FALSE(LevelReadable(LevelTree));
  EXPECT_FALSE(LoadLevel());
  EXPECT_FALSE(LevelReadable(nullptr));
}

// The accepted side of the limits refused above: SX 49 against 50, floor O 12 against 13, wall 11
// against 12, pillar 4 against 5, conveyor 3 against 4. O is checked only for types that draw a
// model, so a hole may carry 77.
TEST_F(LevelTest, EdgesOfTheReadableRange) {
  f.HeaderValue("SX") = "49";
  f.HeaderValue("SY") = "0";
  f.HeaderValue("Mu") = "song.ogg";
  f.At(2, 2).O = "12";
  f.At(3, 2) = {"2", "-1", "-1", "0", "0", "0", "11"};
  f.At(4, 2) = {"16", "-1", "-1", "0", "0", "0", "4"};
  f.At(5, 2) = {"14", "-1", "-1", "0", "0", "0", "3"};
  f.At(6, 2) = {"0", "-1", "-1", "0", "0", "0", "77"};   // a hole draws no model
  f.At(7, 2) = {"40", "-1", "-1", "0", "0", "0", "-3"};  // nor an unknown type
  EXPECT_TRUE(Readable(f));
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(World[5][2].Counter, 3);
}

}  // namespace

namespace {

// The game's own levels, once the data generator writes them: every one readable, genuine
// and loadable, with its start cell on a floor the player can stand on.
TEST_F(LevelTest, BuiltInLevelsLoad) {
  const char* dir = std::getenv("TARNWICK_GAME_DIR");
  // The variable may be unset, and a std::string must not be built from a null pointer; the test
  // is then skipped below.
  const std::string lvl = std::string(dir ? dir : "") + "/lvl/";
  if (!dir || !std::filesystem::exists(lvl + "01.dat")) GTEST_SKIP() << "no built-in levels";
  for (int n = 1; n <= 80; n++) {
    // File names have two digits, 01.dat to 80.dat, so numbers below 10 get a leading zero.
    const std::string name = (n < 10 ? "0" : "") + std::to_string(n) + ".dat";
    tnode::FreeTree(LevelTree);
    LevelTree = LoadHeaderAndScrambled(lvl + name, LevelFileCap);
    ASSERT_NE(LevelTree, nullptr) << name;
    EXPECT_TRUE(LevelReadable(LevelTree)) << name;
    // These levels bypass Load, so the creatures of the level before have to be cleared here.
    ClearCreatures();
    ASSERT_TRUE(LoadLevel()) << name;
    // The player's position is a float, and CellOf turns each coordinate into a cell index. The
    // start must be neither solid nor without a model, as a hole would be.
    const tcell& start = World[CellOf(PlayerX)][CellOf(PlayerZ)];
    EXPECT_FALSE(start.Solid) << name;
    EXPECT_NE(start.Model, -1) << name;
  }
}

}  // namespace
