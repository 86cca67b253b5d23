// The generated pictures: sizes, the atlas's fixed pieces, the font's glyph boxes, the story
// pages' plain patches, the atlas region API and byte-identical output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "generator.h"
#include "pictures/atlas.h"
#include "pictures/canvas.h"
#include "pictures/font.h"
#include "pictures/manual.h"
#include "pictures/screens.h"
#include "pictures/screensheet.h"
#include "pictures/screentexts.h"
#include "pictures/story.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// A fresh folder of this test's own in the system's temporary folder: never one that another
// run made, as a fixed or process-numbered name could be.
std::string TempDir(const std::string& name) {
  std::string pattern =
      (fs::temp_directory_path() / ("tarnwick_pictures_" + name + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder: " + pattern);
  return pattern;
}

// The game folder inside a test's own folder: the contact sheets go beside the game folder, so
// they stay inside too.
std::string NewGameDir(const std::string& own) {
  const std::string dir = own + "/game";
  fs::create_directories(dir);
  return dir;
}

// The folder this test program writes its pictures under; made here, and the only one its
// cleanup removes.
const std::string& TreeFolder() {
  static const std::string folder = TempDir("tree");
  return folder;
}

// Writes one kind of picture into a folder of this test process, once, and returns the folder.
// Each check writes only what it reads, so the tests stay quick under the sanitizers.
enum class part { Screens, Font, Story, Atlas1024, Atlas2048, Manual };

void WritePart(part p, const std::string& dir) {
  fs::create_directories(dir + "/gfx");
  switch (p) {
    case part::Screens:
      WriteScreens(dir + "/gfx");
      break;
    case part::Font:
      WriteFontPicture(dir + "/gfx/testfont.png");
      break;
    case part::Story:
      WriteStoryPages(dir + "/gfx");
      break;
    case part::Atlas1024:
      BuildTextureAtlas(false, dir + "/gfx1024");
      break;
    case part::Atlas2048:
      BuildTextureAtlas(true, dir + "/gfx2048");
      break;
    case part::Manual:
      WriteManual(dir + "/manual.pdf");
      break;
  }
}

const std::string& GameDir(std::initializer_list<part> parts = {}) {
  static const std::string dir = NewGameDir(TreeFolder());
  static std::set<part> done;
  for (part p : parts)
    if (done.insert(p).second) WritePart(p, dir);
  return dir;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

uint8_t Alpha(const rgbaimage& img, int x, int y) { return img.At(x, y)[3]; }

}  // namespace

// At the end: the test folder goes, and cairo lets go of its font faces (it keeps them for the
// whole process otherwise, and the leak checker would count them).
class picturescleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    fs::remove_all(TreeFolder());
    ReleaseFontCaches();
  }
};
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new picturescleanup);

TEST(PicturesTest, EveryPictureHasTheSizeTheGameCutsFrom) {
  GameDir({part::Screens, part::Font, part::Story, part::Atlas1024, part::Atlas2048, part::Manual});
  struct {
    const char* file;
    int w, h;
  } cases[] = {{"gfx/mainmenu.jpg", 1024, 512},      {"gfx/choosecharacter.jpg", 1024, 512},
               {"gfx/shopping.jpg", 1024, 512},      {"gfx/chooselevel.jpg", 1024, 512},
               {"gfx/completed.jpg", 1024, 512},     {"gfx/escape.jpg", 1024, 512},
               {"gfx/funeral.jpg", 1024, 512},       {"gfx/testfont.png", 256, 128},
               {"gfx/intro1.png", 1024, 1024},       {"gfx/intro2.png", 1024, 1024},
               {"gfx/intro3.png", 1024, 1024},       {"gfx/intro4.png", 1024, 1024},
               {"gfx1024/textures.png", 1024, 1024}, {"gfx2048/textures.png", 2048, 2048}};
  for (auto& c : cases) {
    rgbaimage img = ReadImage(GameDir() + "/" + c.file);
    EXPECT_EQ(img.Width, c.w) << c.file;
    EXPECT_EQ(img.Height, c.h) << c.file;
  }
  EXPECT_GT(fs::file_size(GameDir() + "/manual.pdf"), 10000u);
  EXPECT_EQ(ReadBytes(GameDir() + "/manual.pdf").substr(0, 5), "%PDF-");
}

TEST(PicturesTest, ScreenPicturesAreScenesNotFlatColour) {
  GameDir({part::Screens});
  for (const char* f : {"mainmenu", "choosecharacter", "shopping", "chooselevel", "completed",
                        "escape", "funeral"}) {
    rgbaimage img = ReadImage(GameDir() + "/gfx/" + f + ".jpg");
    ASSERT_EQ(img.Width, ScreenCanvasWidth) << f;
    std::set<uint32_t> colours;
    for (int y = 0; y < ScreenPictureHeight; y += 7)
      for (int x = 0; x < ScreenPictureWidth; x += 7) {
        const uint8_t* p = img.At(x, y);
        colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      }
    EXPECT_GT(colours.size(), 150u) << f;
  }
}

TEST(PicturesTest, AtlasFixedPiecesSitAtTheGamesRectangles) {
  // The rectangles the game cuts, as its sprite table gives them.
  struct {
    bool big;
    const char* file;
    atlasrect icons[6], start, white;
  } sets[] = {
      {false,
       "gfx1024/textures.png",
       {{512, 256, 125, 80},
        {637, 336, 125, 80},
        {637, 256, 125, 80},
        {512, 416, 125, 80},
        {512, 336, 125, 80},
        {637, 416, 125, 80}},
       {513, 794, 47, 19},
       {517, 769, 1, 1}},
      {true,
       "gfx2048/textures.png",
       {{1024, 512, 250, 160},
        {1274, 672, 250, 160},
        {1274, 512, 250, 160},
        {1024, 832, 250, 160},
        {1024, 672, 250, 160},
        {1274, 832, 250, 160}},
       {1027, 1589, 93, 38},
       {1029, 1537, 1, 1}},
  };
  for (auto& s : sets) {
    const atlaslayout& L = AtlasLayout(s.big);
    GameDir({s.big ? part::Atlas2048 : part::Atlas1024});
    rgbaimage img = ReadImage(GameDir() + "/" + s.file);
    ASSERT_EQ(img.Width, L.Size);
    for (int i = 0; i < 6; ++i) {
      const atlasrect& r = s.icons[i];
      EXPECT_EQ(L.ShopIcons[i].X, r.X);
      EXPECT_EQ(L.ShopIcons[i].Y, r.Y);
      EXPECT_EQ(L.ShopIcons[i].W, r.W);
      EXPECT_EQ(L.ShopIcons[i].H, r.H);
      // The pictures touch: a transparent border inside each keeps filtering from reading
      // the neighbour; the inside holds a picture.
      int opaque = 0;
      for (int y = r.Y; y < r.Y + r.H; ++y)
        for (int x = r.X; x < r.X + r.W; ++x) {
          bool border = x < r.X + 2 || x >= r.X + r.W - 2 || y < r.Y + 2 || y >= r.Y + r.H - 2;
          if (border) {
            ASSERT_EQ(Alpha(img, x, y), 0) << s.file << " icon " << i << " at " << x << "," << y;
          } else if (Alpha(img, x, y) == 255) {
            ++opaque;
          }
        }
      EXPECT_GT(opaque, r.W * r.H / 8) << s.file << " icon " << i;
    }
    // The white texel in the middle of a white block of at least 3 by 3.
    EXPECT_EQ(L.White.X, s.white.X);
    EXPECT_EQ(L.White.Y, s.white.Y);
    for (int y = s.white.Y - 1; y <= s.white.Y + 1; ++y)
      for (int x = s.white.X - 1; x <= s.white.X + 1; ++x)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(img.At(x, y)[c], 255) << s.file << x << "," << y;
    // The start mark: drawn inside its rectangle, with a clear edge.
    const atlasrect& m = s.start;
    EXPECT_EQ(L.StartMark.X, m.X);
    EXPECT_EQ(L.StartMark.Y, m.Y);
    int ink = 0;
    for (int y = m.Y; y < m.Y + m.H; ++y)
      for (int x = m.X; x < m.X + m.W; ++x) {
        bool edge = x == m.X || x == m.X + m.W - 1 || y == m.Y || y == m.Y + m.H - 1;
        if (edge) {
          ASSERT_EQ(Alpha(img, x, y), 0) << s.file << " start mark";
        }
        if (Alpha(img, x, y) > 128) ++ink;
      }
    EXPECT_GT(ink, m.W * m.H / 6);
  }
}

TEST(PicturesTest, AtlasRegionsKeepClearOfFixedPiecesAndEachOther) {
  for (bool big : {false, true}) {
    textureatlas atlas(big);
    PaintFixedAtlasPieces(atlas);
    const atlaslayout& L = atlas.Layout();
    std::vector<atlasrect> fixed(std::begin(L.ShopIcons), std::end(L.ShopIcons));
    fixed.push_back(L.StartMark);
    fixed.push_back(L.WhiteBlock);
    std::vector<atlasrect> got;
    // A mix of sizes, as model textures would ask for, until the atlas is nearly full.
    const int sizes[][2] = {{256, 256}, {128, 64}, {300, 40}, {64, 64}, {200, 180}, {32, 300}};
    for (int i = 0; i < 40; ++i) {
      int w = sizes[i % 6][0] * atlas.Scale(), h = sizes[i % 6][1] * atlas.Scale();
      atlasrect r;
      try {
        r = atlas.Reserve(w, h, 4);
      } catch (const std::runtime_error&) {
        break;
      }
      ASSERT_EQ(r.W, w);
      ASSERT_GE(r.X, 4);
      ASSERT_GE(r.Y, 4);
      ASSERT_LE(r.Right() + 4, atlas.Size());
      ASSERT_LE(r.Bottom() + 4, atlas.Size());
      atlasrect withGutter{r.X - 4, r.Y - 4, r.W + 8, r.H + 8};
      for (auto& f : fixed) ASSERT_FALSE(withGutter.Overlaps(f));
      for (auto& o : got) ASSERT_FALSE(withGutter.Overlaps(o));
      got.push_back(r);
    }
    EXPECT_GT(got.size(), 10u);
    EXPECT_THROW(atlas.Reserve(atlas.Size(), atlas.Size()), std::runtime_error);

    // Painting a region reaches exactly that region, and the fixed pieces stay as they were.
    atlasrect r = got[0];
    cairo_t* cr = atlas.Paint(r);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    rgbaimage img = ToRgba(atlas.Surface());
    EXPECT_EQ(img.At(r.X, r.Y)[0], 255);
    EXPECT_EQ(img.At(r.Right() - 1, r.Bottom() - 1)[3], 255);
    EXPECT_EQ(img.At(r.Right(), r.Y)[3], 0);
    EXPECT_EQ(img.At(L.White.X, L.White.Y)[1], 255);
  }
  // The same requests give the same regions.
  textureatlas a(false), b(false);
  for (int i = 0; i < 5; ++i) {
    atlasrect ra = a.Reserve(100 + i * 30, 90), rb = b.Reserve(100 + i * 30, 90);
    EXPECT_EQ(ra.X, rb.X);
    EXPECT_EQ(ra.Y, rb.Y);
  }
}

TEST(PicturesTest, FontGlyphsStayInTheirBoxesAndShareTopLineAndBaseline) {
  rgbaimage img = ReadImage(GameDir({part::Font}) + "/gfx/testfont.png");
  ASSERT_EQ(img.Width, FontPictureWidth);
  ASSERT_EQ(img.Height, FontPictureHeight);
  std::vector<int> owner(size_t(img.Width) * img.Height, -1);
  for (int i = 0; i < 91; ++i) {
    const tglyphrect& b = FontGlyphs[i];
    ASSERT_LE(b.Left + b.Width, img.Width);
    ASSERT_LE(b.Top + b.Height, img.Height);
    for (int y = b.Top; y < b.Top + b.Height; ++y)
      for (int x = b.Left; x < b.Left + b.Width; ++x) owner[size_t(y) * img.Width + x] = i;
  }
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x) {
      const uint8_t* p = img.At(x, y);
      ASSERT_EQ(p[0] & p[1] & p[2], 255) << "white everywhere";
      if (owner[size_t(y) * img.Width + x] < 0) {
        ASSERT_EQ(p[3], 0) << "ink outside a box at " << x << "," << y;
      }
    }
  auto firstInkRow = [&](char c) {
    const tglyphrect& b = FontGlyphs[c - 32];
    for (int y = 0; y < b.Height; ++y)
      for (int x = 0; x < b.Width; ++x)
        if (Alpha(img, b.Left + x, b.Top + y) > 64) return y;
    return -1;
  };
  auto lastInkRow = [&](char c) {
    const tglyphrect& b = FontGlyphs[c - 32];
    for (int y = b.Height - 1; y >= 0; --y)
      for (int x = 0; x < b.Width; ++x)
        if (Alpha(img, b.Left + x, b.Top + y) > 64) return y;
    return -1;
  };
  // Tall letters and capitals start on the box's top line (the game puts every glyph's top
  // at the text's y); letters without descenders end on one shared baseline.
  for (char c : std::string("bdhklABEHTZ0158(")) EXPECT_LE(firstInkRow(c), 1) << c;
  int base = lastInkRow('H');
  EXPECT_GE(base, 12);
  for (char c : std::string("AEHKLMNTXZ147mnx")) EXPECT_EQ(lastInkRow(c), base) << c;
  for (char c : std::string("gpqy")) EXPECT_GT(lastInkRow(c), base + 2) << c;
  // Lower-case letters sit lower than capitals.
  EXPECT_GT(firstInkRow('x'), firstInkRow('X') + 2);
  // The life icon fills its box; the space and the one-pixel boxes stay empty.
  EXPECT_LE(firstInkRow('^'), 3);
  EXPECT_GE(lastInkRow('^'), 12);
  for (char c : std::string(" $&@")) EXPECT_EQ(firstInkRow(c), -1) << c;
}

TEST(PicturesTest, StoryPiecesLieInsideTheirPagesAndPatchesArePlain) {
  GameDir({part::Story});
  rgbaimage pages[5];
  for (int f = 1; f <= 4; ++f) {
    pages[f] = ReadImage(GameDir() + "/gfx/intro" + std::to_string(f) + ".png");
    ASSERT_EQ(pages[f].Width, StoryPageSize);
  }
  std::set<int> numbers;
  for (auto& p : StoryPieces) {
    numbers.insert(p.Picture);
    ASSERT_GE(p.Left, 0);
    ASSERT_LE(p.Left + p.Width, StoryPageSize) << p.Picture;
    ASSERT_LE(p.Top + p.Height, StoryPageSize) << p.Picture;
    // Every piece shows something.
    int ink = 0;
    for (int y = p.Top; y < p.Top + p.Height; ++y)
      for (int x = p.Left; x < p.Left + p.Width; ++x) ink += Alpha(pages[p.File], x, y) > 128;
    EXPECT_GT(ink, p.Width * p.Height / 5) << "picture " << p.Picture;
  }
  EXPECT_EQ(numbers.size(), 33u);
  EXPECT_FALSE(numbers.count(25));
  EXPECT_FALSE(numbers.count(32));
  // The 2 x 2 patches are stretched over the whole screen: one colour over the patch and a
  // margin round it, so filtering never picks up a neighbour.
  for (int n : {StoryPanelPatch, StoryFadePatch}) {
    const storypiece* p = nullptr;
    for (auto& s : StoryPieces)
      if (s.Picture == n) p = &s;
    ASSERT_NE(p, nullptr);
    const rgbaimage& img = pages[p->File];
    const uint8_t* ref = img.At(p->Left, p->Top);
    EXPECT_EQ(ref[3], 255);
    for (int y = std::max(0, p->Top - StoryPatchMargin); y < p->Top + p->Height + StoryPatchMargin;
         ++y)
      for (int x = p->Left - StoryPatchMargin; x < p->Left + p->Width + StoryPatchMargin; ++x)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(img.At(x, y)[c], ref[c]) << n << " at " << x << "," << y;
  }
}

TEST(PicturesTest, TwoRunsWriteIdenticalFiles) {
  // A subset: one of each kind of file (JPEG, the font, the story pages, an atlas, the PDF).
  std::initializer_list<part> subset = {part::Screens, part::Font, part::Story, part::Atlas1024,
                                        part::Manual};
  GameDir(subset);
  std::string again = TempDir("again");
  for (part p : subset) WritePart(p, again);
  int files = 0;
  for (auto& e : fs::recursive_directory_iterator(again)) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), again).string();
    EXPECT_EQ(ReadBytes(e.path().string()), ReadBytes(GameDir() + "/" + rel)) << rel;
    // The atlas's painters also write the set's model files; only the pictures are counted.
    if (e.path().extension() != ".exp") ++files;
  }
  EXPECT_EQ(files, 7 + 1 + 4 + 1 + 1);
  fs::remove_all(again);
}

TEST(PicturesTest, EveryGlyphIsWholeAndLookAlikesDiffer) {
  rgbaimage img = ReadImage(GameDir({part::Font}) + "/gfx/testfont.png");
  ASSERT_EQ(img.Width, FontPictureWidth);
  EXPECT_EQ(GlyphsOutsideTheirBoxes(), std::vector<std::string>{});
  EXPECT_EQ(LookAlikesTooClose(img), std::vector<std::string>{});
  auto lastInkRow = [&](const rgbaimage& font, char c) {
    const tglyphrect& b = FontGlyphs[c - 32];
    for (int y = b.Height - 1; y >= 0; --y)
      for (int x = 0; x < b.Width; ++x)
        if (font.At(b.Left + x, b.Top + y)[3] > 64) return y;
    return -1;
  };
  // The tail of Q and the hook of J reach under the baseline, inside their boxes.
  const int base = lastInkRow(img, 'O');
  EXPECT_GE(lastInkRow(img, 'Q'), base + 2);
  EXPECT_GE(lastInkRow(img, 'J'), base + 2);

  // The check catches glyphs that look alike: each case copies one glyph's box over another's
  // (the O over the 0 also makes the 0 as wide as the O).
  struct {
    char from, to;
  } copies[] = {{'O', 'Q'}, {'I', 'J'}, {'L', '1'}, {'I', 'l'}, {'!', '1'}, {'O', '0'}};
  for (auto& c : copies) {
    rgbaimage fake = img;
    const tglyphrect& s = FontGlyphs[c.from - 32];
    const tglyphrect& d = FontGlyphs[c.to - 32];
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x)
        for (int k = 0; k < 4; ++k)
          fake.Pixels[(size_t(d.Top + y) * fake.Width + d.Left + x) * 4 + k] =
              x < s.Width && y < s.Height ? img.At(s.Left + x, s.Top + y)[k] : 0;
    std::vector<std::string> faults = LookAlikesTooClose(fake);
    ASSERT_FALSE(faults.empty()) << c.from << " over " << c.to;
    EXPECT_NE(faults[0].find(std::string("'") + c.to + "'"), std::string::npos) << faults[0];
  }
}

TEST(PicturesTest, TextRegionsCoverWhereTheScreensDrawTheirTexts) {
  // Points of a picture (800 x 450) where a screen draws a text: layout (x, y) of 1600 x 1200
  // falls on the picture at (x / 2, y / 2 - 75); pixel-placed rows move with the display mode.
  struct {
    const char* picture;
    const char* group;
    double x, y;
  } cases[] = {
      {"mainmenu.jpg", "top-10 lists", 52, 27},           // "TOP 10 SCORE" at (100, 200)
      {"mainmenu.jpg", "top-10 lists", 230, 395},         // the money list's last value
      {"mainmenu.jpg", "credits", 440, 60},               // credit lines may run up to the panel
      {"mainmenu.jpg", "menu rows", 790, 350},            // the setup screen's fourteen rows
      {"mainmenu.jpg", "loading", 80, 220},               // "Loading" at pixel (100, H / 2 - 10)
      {"choosecharacter.jpg", "status panel", 120, 200},  // the last rounds line
      {"shopping.jpg", "item picture", 300, 100},
      {"chooselevel.jpg", "fastest times", 280, 120},
      {"completed.jpg", "reward lines", 400, 33},  // the reward line at (280, 215), size 1.5
      {"escape.jpg", "fastest times", 690, 80},    // a time at (1250, 215 + 3 x 30)
      {"funeral.jpg", "leave", 315, 378},          // "Main Menu" on a 640 x 480 screen
      {"funeral.jpg", "leave", 128, 287},          // ... and on a 1600 x 1200 one
  };
  for (auto& c : cases) {
    bool found = false;
    for (const textregion& r : TextRegions(c.picture))
      if (r.Group == c.group && c.x >= r.Rect.X0 && c.x <= r.Rect.X1 && c.y >= r.Rect.Y0 &&
          c.y <= r.Rect.Y1)
        found = true;
    EXPECT_TRUE(found) << c.picture << " " << c.group << " at " << c.x << "," << c.y;
  }
  // The menu panel starts at ScaleX(885): nothing of it lies left of x 442.
  for (const textregion& r : TextRegions("mainmenu.jpg"))
    if (r.Group == "menu rows") {
      EXPECT_NEAR(r.Rect.X0, 442.5, 1.0);
    }
  // Working the regions out leaves the game's layout globals as they were.
  EXPECT_EQ(ScreenWidth, 1024);
  EXPECT_EQ(FontSprites, nullptr);
}

TEST(PicturesTest, ACaptionOverATextRegionIsAFault) {
  const std::vector<textregion> regions = TextRegions("mainmenu.jpg");
  struct {
    picrect rect;
    bool fault;
  } cases[] = {
      {{24, 40, 330, 150}, true},     // where the logo once stood, under the top-10 lists
      {{600, 60, 780, 100}, true},    // under the menu panel
      {{520, 370, 780, 445}, false},  // the lower right
      {{0, 410, 120, 450}, false},    // the lower left, under the last list row
  };
  for (auto& c : cases) {
    std::vector<std::string> faults =
        CaptionsOverTexts("mainmenu.jpg", regions, {{"logo", c.rect}});
    EXPECT_EQ(!faults.empty(), c.fault) << c.rect.X0 << "," << c.rect.Y0;
  }
}

// The sheets are written beside the game folder, and the test's game folder lies in a folder of
// its own: run as a second checkout's tests on the same machine would run it, where the system's
// temporary folder already holds a "contact" this test cannot write into, it writes and removes
// nothing outside its own folder.
TEST(PicturesTest, ScreenContactSheetsDrawTheTextsWithTheGamesRoutines) {
  const std::string data = GameDir({part::Screens, part::Font});
  const std::string shared = TempDir("shared");  // the system's temporary folder, for this test
  const struct removed {
    std::string Path;
    ~removed() {
      std::error_code ec;
      fs::remove_all(Path, ec);
    }
  } afterwards{shared};
  const fs::path taken = fs::path(shared) / "contact";
  std::ofstream(taken) << "another checkout's";  // a file: not even root writes a folder into it
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string oldTmpdir = tmpdir ? tmpdir : "";
  setenv("TMPDIR", shared.c_str(), 1);
  const std::string own = TempDir("sheets");
  if (tmpdir)
    setenv("TMPDIR", oldTmpdir.c_str(), 1);
  else
    unsetenv("TMPDIR");
  const std::string dir = NewGameDir(own);
  fs::create_directory_symlink(fs::path(data) / "gfx", fs::path(dir) / "gfx");

  WriteScreenContactSheets(dir, {});
  const fs::path contact = fs::path(own) / "contact";
  rgbaimage frame = ReadImage((contact / "screens" / "main-menu-high-scores.png").string());
  ASSERT_EQ(frame.Width, 1024);
  ASSERT_EQ(frame.Height, 768);
  // "TOP 10 SCORE" in 0xF07000 at (ScaleX(100), ScaleY(200)) = (64, 128), size 1.5.
  int orange = 0;
  for (int y = 128; y < 148; ++y)
    for (int x = 64; x < 240; ++x) {
      const uint8_t* p = frame.At(x, y);
      orange += std::abs(p[0] - 0xF0) < 40 && std::abs(p[1] - 0x70) < 40 && p[2] < 60;
    }
  EXPECT_GT(orange, 200);
  EXPECT_TRUE(fs::exists(contact / "screens.png"));
  EXPECT_EQ(SpriteObject, nullptr);
  EXPECT_EQ(FontSprites, nullptr);
  // Outside its own folder, only "contact" is there, as it was.
  std::set<std::string> entries;
  for (const auto& e : fs::directory_iterator(shared)) entries.insert(e.path().filename().string());
  EXPECT_EQ(entries, (std::set<std::string>{"contact", fs::path(own).filename().string()}));
  EXPECT_TRUE(fs::is_regular_file(taken));
  EXPECT_EQ(ReadBytes(taken.string()), "another checkout's");

  // A sheet that cannot be written (a folder in its place) fails the writer, which gives back
  // the sprite object and every surface it made.
  fs::remove_all(contact);
  fs::create_directories(contact / "screens" / "main-menu-high-scores.png");
  EXPECT_THROW(WriteScreenContactSheets(dir, {}), std::exception);
  EXPECT_EQ(SpriteObject, nullptr);
}

TEST(PicturesTest, TextRegionsMustStayCalmAndDark) {
  const std::vector<textregion> regions = TextRegions("mainmenu.jpg");
  auto picture = [](auto colourAt) {
    rgbaimage img;
    img.Width = ScreenPictureWidth;
    img.Height = ScreenPictureHeight;
    img.Pixels.resize(size_t(img.Width) * img.Height * 4);
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x) {
        const uint8_t v = colourAt(x, y);
        uint8_t* p = &img.Pixels[(size_t(y) * img.Width + x) * 4];
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
      }
    return img;
  };
  struct {
    const char* what;
    rgbaimage img;
    const char* fault;  // a word the fault names, or nothing
  } cases[] = {
      {"a dark sky", picture([](int, int y) { return uint8_t(40 + y / 10); }), nullptr},
      {"stripes under the lists",
       picture([](int x, int y) { return uint8_t(x < 300 && y < 300 && (x / 2) % 2 ? 120 : 60); }),
       "busy"},
      {"a bright glare", picture([](int, int) { return uint8_t(230); }), "bright"},
  };
  for (auto& c : cases) {
    std::vector<std::string> faults = RestlessTextRegions("mainmenu.jpg", regions, c.img);
    if (!c.fault) {
      EXPECT_EQ(faults, std::vector<std::string>{}) << c.what;
    } else {
      ASSERT_FALSE(faults.empty()) << c.what;
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
  }
}

namespace {

// A picture of the screens' canvas size, every pixel from colourAt(x, y) as a grey.
template <class F>
rgbaimage GreyPicture(int w, int h, F colourAt) {
  rgbaimage img;
  img.Width = w;
  img.Height = h;
  img.Pixels.resize(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &img.Pixels[(size_t(y) * w + x) * 4];
      p[0] = p[1] = p[2] = uint8_t(std::clamp(colourAt(x, y), 0.0, 255.0));
      p[3] = 255;
    }
  return img;
}

double RelativeLuminance(double v) {  // of an sRGB grey 0..255
  const double c = v / 255;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

const char* const kScreenPictures[7] = {"mainmenu.jpg",    "choosecharacter.jpg", "shopping.jpg",
                                        "chooselevel.jpg", "completed.jpg",       "escape.jpg",
                                        "funeral.jpg"};

}  // namespace

TEST(PicturesTest, ContrastIsTakenOnTheFrameAsTheScreensDrawIt) {
  cairo_surface_t* font = ToSurface(DrawFontPicture());
  for (double grey : {0.0, 100.0}) {
    cairo_surface_t* picture = ToSurface(
        GreyPicture(ScreenCanvasWidth, ScreenCanvasHeight, [&](int, int) { return grey; }));
    std::map<std::string, cairo_surface_t*> pictures;
    for (const char* p : kScreenPictures) pictures[p] = picture;
    const std::vector<textcontrast> all = TextContrasts(font, pictures);
    cairo_surface_destroy(picture);
    ASSERT_FALSE(all.empty());
    int below = 0, loading = 0;
    std::set<std::pair<int, int>> modes;
    for (const textcontrast& c : all) {
      below += c.Ratio < c.Needed;
      modes.insert({c.Width, c.Height});
      if (c.Frame == "loading") {
        // Plain text straight on the picture: what lies under its glyphs is the grey itself.
        ++loading;
        EXPECT_EQ(c.Needed, ContrastPlain);
        EXPECT_NEAR(c.Under, RelativeLuminance(grey), 1e-3);
        const double orange = 0.2126 * RelativeLuminance(0xF0) + 0.7152 * RelativeLuminance(0x70);
        EXPECT_NEAR(c.Ratio, (orange + 0.05) / (RelativeLuminance(grey) + 0.05), 0.01);
      }
      if (c.Frame == "main menu, credits" && c.Text == "Play") {
        // A row on the panel: the grey darkened to 143 / 255 by the panel's black at 112.
        EXPECT_EQ(c.Needed, ContrastOutlined);
        EXPECT_NEAR(c.Under, RelativeLuminance(grey * 143 / 255), 2e-3);
      }
      // The help rows and titles lie in the black bands whatever the picture.
      if (c.Text == "ESC - Quit") {
        EXPECT_LT(c.Under, 1e-3);
      }
    }
    EXPECT_EQ(loading, int(DisplayModes.size()));
    EXPECT_EQ(modes.size(), DisplayModes.size());
    // Every colour the screens draw reads on black; on a middle grey most do not.
    if (grey == 0)
      EXPECT_EQ(below, 0);
    else
      EXPECT_GT(below, int(all.size()) / 2);
  }
  cairo_surface_destroy(font);
}

TEST(PicturesTest, ABoxedTextRegionIsAFault) {
  const std::vector<textregion> regions = {{"lists", {100, 60, 340, 260}}};
  picturerng rng("boxes");
  std::vector<double> noise(size_t(ScreenPictureWidth) * ScreenPictureHeight);
  for (double& n : noise) n = rng.Range(-12, 12);
  auto grain = [&](int x, int y) { return noise[size_t(y) * ScreenPictureWidth + x]; };
  // The old calm regions: the region grown by 10 pixels, its edge softened over some 40 pixels,
  // the picture darkened by 35 % under it.
  auto shade = [](int x, int y) {
    auto ramp = [](double d) { return std::clamp(0.5 - d / 40, 0.0, 1.0); };
    const double dx = std::max(90.0 - x, x - 350.0), dy = std::max(50.0 - y, y - 270.0);
    return ramp(dx) * ramp(dy);
  };
  struct {
    const char* what;
    rgbaimage img;
    bool fault;
  } cases[] = {
      {"a sky darkening upward",
       GreyPicture(800, 450, [&](int x, int y) { return 30 + y * 0.3 + grain(x, y); }), false},
      {"a night with a moon beside the region",
       GreyPicture(800, 450,
                   [&](int x, int y) {
                     return 20 + 120 * std::exp(-std::hypot(x - 420.0, y - 280.0) / 30) +
                            grain(x, y);
                   }),
       false},
      {"a soft dark shade laid over it",
       GreyPicture(800, 450,
                   [&](int x, int y) { return (110 + grain(x, y)) * (1 - 0.35 * shade(x, y)); }),
       true},
      {"a card under it",
       GreyPicture(800, 450,
                   [&](int x, int y) {
                     const bool card = x >= 88 && x < 352 && y >= 50 && y < 270;
                     return (card ? 50 : 90) + grain(x, y);
                   }),
       true},
  };
  for (auto& c : cases) {
    const std::vector<std::string> faults = BoxedTextRegions("test.jpg", regions, c.img);
    EXPECT_EQ(!faults.empty(), c.fault) << c.what << ": " << RegionEdges(regions, c.img)[0].Step
                                        << " of " << RegionEdges(regions, c.img)[0].Reference;
  }
}

TEST(PicturesTest, ACaptionOnAPlateIsAFault) {
  // Under the caption's rectangle: a sky over a wavy ridge, and at times a flat grey square.
  const picrect caption{560, 380, 780, 446};
  auto scene = [](bool square, double sx, double sy) {
    return GreyPicture(800, 450, [=](int x, int y) {
      if (square && x >= sx && x < sx + 40 && y >= sy && y < sy + 24) return 110.0;
      const double ridge = 400 + 10 * std::sin(x * 0.05);
      return y < ridge ? 40.0 + y * 0.05 : 70.0;
    });
  };
  EXPECT_EQ(PlateUnder(scene(false, 0, 0), caption), "");
  EXPECT_NE(PlateUnder(scene(true, 680, 400), caption), "");  // where funeral.jpg had one
  EXPECT_EQ(PlateUnder(scene(true, 300, 400), caption), "");  // a square away from the caption
}

TEST(PicturesTest, ScreenPicturesShowNoBoxAndLeaveEveryTextReadable) {
  // Measured on the files as the game decodes them, with the font it draws with.
  const std::string dir = GameDir({part::Screens, part::Font});
  std::map<std::string, cairo_surface_t*> pictures;
  for (const char* p : kScreenPictures) {
    const rgbaimage img = ReadImage(dir + "/gfx/" + p);
    ASSERT_EQ(img.Width, ScreenCanvasWidth) << p;
    EXPECT_EQ(BoxedTextRegions(p, TextRegions(p), img), std::vector<std::string>{});
    pictures[p] = ToSurface(img);
  }
  cairo_surface_t* font = ToSurface(ReadImage(dir + "/gfx/testfont.png"));
  std::set<std::string> frames;
  for (const textcontrast& c : TextContrasts(font, pictures)) {
    frames.insert(c.Frame);
    EXPECT_GE(c.Ratio, c.Needed) << c.Frame << ": \"" << c.Text << "\" at " << c.Width << " x "
                                 << c.Height;
  }
  EXPECT_EQ(frames.size(), ScreenFrames().size());
  for (auto& [name, s] : pictures) cairo_surface_destroy(s);
  cairo_surface_destroy(font);
}
