/*
 * Round trips the game's settings through a setup file and checks what loading does with missing,
 * damaged, out-of-range and oversized input. Tests put known values into the global settings, let
 * the writer turn them into a document, go back to the starting values and then load, so a value
 * seen afterwards must have come from the file. Many tests edit the document text between writing
 * and loading. Message boxes are captured by a hook, which separates a damaged file (one box, file
 * deleted) from an unreadable one (an exception, file kept). Because the settings are globals
 * shared by the whole program, each test has to restore them.
 */
#include "flow/setupfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/settings.h"
#include "engine/xmlparser.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "tempfolder.h"

namespace {
// Every setting the file holds, to compare and to put back.
struct Settings {
  // Index i means the same action in both arrays: Left, Right, Up, Down, Jump, Fire, Change,
  // Guide. The members are filled by position in Now() and in Custom, so reordering them here
  // means reordering both.
  int32_t Keys[8], Pads[8], Sensitivity, Music, Effect, ZoomValue, Depth, Texture;
  std::string Mode, Adapter;

  static Settings Now() {
    return {{KeyLeft, KeyRight, KeyUp, KeyDown, KeyJump, KeyFire, KeyChange, KeyGuide},
            {PadLeft, PadRight, PadUp, PadDown, PadJump, PadFire, PadChange, PadGuide},
            PadSensitivity,
            MusicVolume,
            EffectVolume,
            Zoom,
            DepthSetting,
            TextureSizeIndex,
            ModeText,
            AdapterText};
  }
  void Apply() const {
    // These pointers must follow the order used in Now(). A swapped pair would restore one binding
    // into another's global.
    int32_t* keys[] = {&KeyLeft, &KeyRight, &KeyUp,     &KeyDown,
                       &KeyJump, &KeyFire,  &KeyChange, &KeyGuide};
    int32_t* pads[] = {&PadLeft, &PadRight, &PadUp,     &PadDown,
                       &PadJump, &PadFire,  &PadChange, &PadGuide};
    for (int i = 0; i < 8; ++i) *keys[i] = Keys[i], *pads[i] = Pads[i];
    PadSensitivity = Sensitivity, MusicVolume = Music, EffectVolume = Effect, Zoom = ZoomValue;
    DepthSetting = Depth, TextureSizeIndex = Texture, ModeText = Mode, AdapterText = Adapter;
  }
  // The defaulted comparison goes member by member and element by element through the arrays, so
  // one check covers every setting.
  bool operator==(const Settings&) const = default;
};

class SetupFileTest : public ::testing::Test {
 protected:
  // Each message box arrives here as a record, so a test can count the boxes and read their text.
  void SetUp() override {
    SetMessageBoxHook([this](const MessageBoxRecord& r) { Boxes.push_back(r); });
  }
  void TearDown() override {
    // The hook captured this, so it has to go before the fixture is destroyed.
    SetMessageBoxHook({});
    Defaults.Apply();
  }
  // A file made by the writer from the values of Custom.
  std::string CustomDocument() {
    // The writer reads settings from the globals, so Custom is applied only while the document is
    // built. The adapter, depth, texture size and sensitivity are passed as arguments with the
    // values Custom holds.
    Custom.Apply();
    std::string doc = SetupDocument({"Adapter One", 77, 0}, 55);
    Defaults.Apply();
    return doc;
  }

  // Taken while the fixture is constructed, before SetUp or a test body runs, so it holds the
  // values the globals had before the test. TearDown puts these back.
  const Settings Defaults = Settings::Now();
  const Settings Custom = {{30, 31, 32, 33, 34, 35, 36, 37},
                           {5, 6, 7, 8, 21, 22, 23, 24},
                           55,
                           12,
                           34,
                           87,
                           77,
                           0,
                           "800x600 32 bit",
                           "Adapter One"};
  TempFolder Folder;
  // Built from Folder, which must therefore stay declared above it.
  std::string File = Folder / "setup.xml";
  std::vector<MessageBoxRecord> Boxes;
};

TEST_F(SetupFileTest, WrittenFileReadsBackWithoutAMessage) {
  Custom.Apply();
  SaveSetup(File, {"Adapter One", 77, 0}, 55);
  // Without this step the globals would still equal Custom, and a load that did nothing would
  // pass.
  Defaults.Apply();
  LoadSetup(File);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Settings::Now(), Custom);
  EXPECT_TRUE(FileExists(File));
  // One line, no line break at its end, every element in the writer's order.
  const std::string text = ReadBytes(File);
  EXPECT_EQ(text,
            "<Setup><Screen><Zoom>87</Zoom><Adapter>Adapter One</Adapter><Mode>800x600 32 "
            "bit</Mode><Depth>77</Depth><TextureSize>0</TextureSize></Screen><Keys><Left>30</"
            "Left><Right>31</Right><Up>32</Up><Down>33</Down><Jump>34</Jump><Fire>35</"
            "Fire><Change>36</Change><Guide>37</Guide></Keys><GamePad><Left>5</Left><Right>6</"
            "Right><Up>7</Up><Down>8</Down><Jump>21</Jump><Fire>22</Fire><Change>23</"
            "Change><Guide>24</Guide><Sensitivity>55</Sensitivity></GamePad><Volume><Music>12</"
            "Music><Effect>34</Effect></Volume></Setup>");
}

TEST_F(SetupFileTest, DisplayNamesCannotBreakTheLine) {
  // Line breaks and angle brackets are dropped and the rest is kept: "\r\n<b>" leaves just "b".
  ModeText = "640x480\r\n<b>";
  SaveSetup(File, {"Odd <Adapter>\n", 1, 1}, 70);
  LoadSetup(File);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(AdapterText, "Odd Adapter");
  EXPECT_EQ(ModeText, "640x480b");
}

TEST_F(SetupFileTest, MissingFileChangesNothing) {
  LoadSetup(File);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Settings::Now(), Defaults);
}

TEST_F(SetupFileTest, OptionalElementsMayBeMissing) {
  std::string doc = CustomDocument();
  // Removes everything from the start of from to the end of the first to behind it. For
  // <Zoom>87</Zoom>, b - a is 8 and the closing tag adds 7, so 15 characters go.
  auto cut = [&](const std::string& from, const std::string& to) {
    size_t a = doc.find(from), b = doc.find(to, a);
    doc.erase(a, b + to.size() - a);
  };
  cut("<Zoom>", "</Zoom>");
  cut("<TextureSize>", "</TextureSize>");
  // The whole GamePad element is optional, but one that is present without its Sensitivity counts
  // as damage, as the next test shows.
  cut("<GamePad>", "</GamePad>");
  // Lines are joined before the parse.
  doc.insert(doc.find("<Keys>"), "\r\n");
  WriteBytes(File, doc);
  LoadSetup(File);
  EXPECT_TRUE(Boxes.empty());
  Settings want = Custom;
  want.ZoomValue = Defaults.ZoomValue;
  want.Texture = Defaults.Texture;
  for (int i = 0; i < 8; ++i) want.Pads[i] = Defaults.Pads[i];
  want.Sensitivity = Defaults.Sensitivity;
  EXPECT_EQ(Settings::Now(), want);
  EXPECT_TRUE(FileExists(File));
}

TEST_F(SetupFileTest, DamagedFileIsReportedAndDeletedKeepingWhatWasRead) {
  struct Case {
    const char* what;
    std::string from, to, by;  // replace the text from..to (inclusive) by by
    int keysRead;              // keys taken from the file; the pads then keep their defaults
    bool screenRead;
  };
  // The cases show the order of reading, which is not the order in the file: Screen, Volume, Keys,
  // GamePad. Without Volume no key is read, while a missing Guide key still leaves the music
  // volume loaded.
  const Case cases[] = {
      {"Keys without Guide", "<Guide>37", "</Guide>", "", 7, true},
      {"Fire not a number", "<Fire>35", "</Fire>", "<Fire>3x</Fire>", 5, true},
      {"GamePad without Sensitivity", "<Sensitivity>", "</Sensitivity>", "", 8, true},
      {"not a tag document", "</Setup>", "</Setup>", "", 0, false},
      {"no Volume", "<Volume>", "</Volume>", "", 0, true},
  };
  for (const Case& c : cases) {
    Boxes.clear();
    std::string doc = CustomDocument();
    size_t a = doc.find(c.from), b = doc.find(c.to, a);
    // One check covers both searches: if from is not found, a is npos and the search starting
    // there gives npos too.
    ASSERT_NE(b, std::string::npos) << c.what;
    doc.replace(a, b + c.to.size() - a, c.by);
    WriteBytes(File, doc);
    LoadSetup(File);
    ASSERT_EQ(Boxes.size(), 1u) << c.what;
    EXPECT_EQ(Boxes[0].text, "setup.xml file is corrupted");
    EXPECT_EQ(Boxes[0].caption, "Error");
    EXPECT_FALSE(FileExists(File)) << c.what;
    const Settings now = Settings::Now();
    for (int i = 0; i < 8; ++i) {
      // Keys are taken one by one until the first bad one. Fire is the sixth, so with "3x" indices
      // 0 to 4 come from the file and 5 to 7 keep their defaults.
      EXPECT_EQ(now.Keys[i], i < c.keysRead ? Custom.Keys[i] : Defaults.Keys[i]) << c.what << i;
      EXPECT_EQ(now.Pads[i], c.keysRead == 8 ? Custom.Pads[i] : Defaults.Pads[i]) << c.what << i;
    }
    EXPECT_EQ(now.Sensitivity, Defaults.Sensitivity) << c.what;
    EXPECT_EQ(now.Mode, c.screenRead ? Custom.Mode : Defaults.Mode) << c.what;
    EXPECT_EQ(now.ZoomValue, c.screenRead ? Custom.ZoomValue : Defaults.ZoomValue) << c.what;
    EXPECT_EQ(now.Texture, c.screenRead ? Custom.Texture : Defaults.Texture) << c.what;
    EXPECT_EQ(now.Music, c.keysRead > 0 ? Custom.Music : Defaults.Music) << c.what;
    Defaults.Apply();
    // The next start finds no file and shows nothing.
    LoadSetup(File);
    // Still the one box from the first load, so the second load added none.
    EXPECT_EQ(Boxes.size(), 1u) << c.what;
  }
}

TEST_F(SetupFileTest, FirstOfTwoElementsCountsAndNumbersKeepTheirLow32Bits) {
  std::string doc = CustomDocument();
  // The searched text is 15 characters long, so the second Left lands directly behind the first.
  doc.insert(doc.find("<Left>30</Left>") + 15, "<Left>99</Left>");
  // 4294967297 is 2^32 + 1, whose low 32 bits are 1. That lies within 0 to 100, so no clamping
  // hides the result.
  doc.replace(doc.find("<Music>12</Music>"), 17, "<Music>4294967297</Music>");
  WriteBytes(File, doc);
  LoadSetup(File);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(KeyLeft, 30);
  EXPECT_EQ(MusicVolume, 1);
}

TEST_F(SetupFileTest, ValuesOutOfRangeAreBroughtIntoRangeWithoutAMessage) {
  // The built-in bindings, Left to Guide.
  const int32_t keyDefaults[8] = {203, 205, 200, 208, 57, 157, 184, 36};
  const int32_t padDefaults[8] = {1, 2, 3, 4, 19, 17, 18, 20};
  struct Case {
    const char* what;
    int32_t zoom, music, effect;
    int32_t keys[8], pads[8];
    int32_t wantZoom, wantMusic, wantEffect;
    // True where the value from the file must survive; otherwise the built-in binding of that same
    // slot is expected, not a neighbouring valid code.
    bool keyKept[8], padKept[8];
  };
  const Case cases[] = {
      // Keys: no such code, Esc and P (unnamed), none, negative, F1, one past the table, and
      // the first named code. Pads: past the table, 49, "any button", negative, the largest
      // number, and the last button, POV up and none, which the table names.
      {"out of range",
       -500,
       5000,
       -20,
       {9999, 1, 25, 0, -3, 59, 238, 2},
       {77, 49, 50, -1, INT32_MAX, 48, 13, 0},
       0,
       100,
       0,
       {false, false, false, false, false, false, false, true},
       {false, false, false, false, false, true, true, true}},
      {"at the ends of the ranges",
       100,
       0,
       100,
       {237, 2, 28, 203, 36, 157, 184, 211},
       {1, 12, 16, 17, 48, 19, 20, 3},
       100,
       0,
       100,
       {true, true, true, true, true, true, true, true},
       {true, true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    Boxes.clear();
    Settings odd = Custom;
    odd.ZoomValue = c.zoom, odd.Music = c.music, odd.Effect = c.effect;
    for (int i = 0; i < 8; ++i) odd.Keys[i] = c.keys[i], odd.Pads[i] = c.pads[i];
    odd.Sensitivity = 500;  // clamped where it is applied
    odd.Texture = 7;        // the dialog handles it
    // The writer takes zoom, volumes and bindings from the globals, so the odd values have to be
    // in place before the document is built.
    odd.Apply();
    const std::string doc = SetupDocument({"Adapter One", 77, 7}, 500);
    Defaults.Apply();
    WriteBytes(File, doc);
    LoadSetup(File);
    EXPECT_TRUE(Boxes.empty()) << c.what;
    EXPECT_TRUE(FileExists(File)) << c.what;
    const Settings now = Settings::Now();
    EXPECT_EQ(now.ZoomValue, c.wantZoom) << c.what;
    EXPECT_EQ(now.Music, c.wantMusic) << c.what;
    EXPECT_EQ(now.Effect, c.wantEffect) << c.what;
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(now.Keys[i], c.keyKept[i] ? c.keys[i] : keyDefaults[i]) << c.what << " key " << i;
      EXPECT_EQ(now.Pads[i], c.padKept[i] ? c.pads[i] : padDefaults[i]) << c.what << " pad " << i;
    }
    EXPECT_EQ(now.Sensitivity, 500) << c.what;
    EXPECT_EQ(now.Texture, 7) << c.what;
    Defaults.Apply();
  }
}

TEST_F(SetupFileTest, AFileThatCannotBeWrittenThrowsAndKeepsTheOldOne) {
  // The folder does not exist, so the file cannot be created.
  EXPECT_THROW(SaveSetup(Folder / "missing/setup.xml", {}, 70), EInOutError);
  WriteBytes(File, "old");
  // Files may not grow past 8 bytes: the new document stops short of its end, as on a full
  // disk (root passes every permission test, not this one).
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 8;
  // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error that can become the exception.
  void (*signalBefore)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(SaveSetup(File, {}, 70), EInOutError);
  // The limit is lifted before the signal handler returns, so no write can meet the limit with the
  // default action active.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signalBefore);
  // The old content must survive a write that failed partway, not just one that never began.
  EXPECT_EQ(ReadBytes(File), "old");
  // Without the limit the same call writes it.
  SaveSetup(File, {}, 70);
  EXPECT_NE(ReadBytes(File), "old");
}
TEST_F(SetupFileTest, AFileTooLargeToReadIsAnInputOutputErrorNamingIt) {
  std::string doc = CustomDocument();
  std::string nested;
  for (int i = 0; i < 1000; ++i) nested += "<Setup>";
  struct Case {
    const char* what;
    std::string bytes;  // "" for a sparse file of 64 GB
  } cases[] = {
      {"sparse, 64 GB", ""},
      {"one byte over the cap", doc + std::string(SetupFileCap - doc.size() + 1, '\n')},
      {"nested past the parser's depth limit", nested},
  };
  for (const Case& c : cases) {
    if (c.bytes.empty()) {
      WriteBytes(File, "");
      // Growing the file this way leaves a hole, so on file systems with sparse files it takes
      // almost no disk space. The 64-bit operand is needed because 64 << 30 does not fit in an
      // int.
      std::filesystem::resize_file(File, uint64_t(64) << 30);
    } else {
      WriteBytes(File, c.bytes);
    }
    // A plain try block is used because the message is checked as well: it must contain the file's
    // path. Reaching the line after LoadSetup means nothing was thrown.
    try {
      LoadSetup(File);
      ADD_FAILURE() << c.what << ": read";
    } catch (const EInOutError& e) {
      EXPECT_NE(std::string(e.what()).find(File), std::string::npos) << e.what();
    }
    // Not a damaged file: no box of that kind, nothing deleted, nothing read.
    EXPECT_TRUE(Boxes.empty()) << c.what;
    EXPECT_TRUE(std::filesystem::exists(File)) << c.what;
    EXPECT_EQ(Settings::Now(), Defaults) << c.what;
  }
  // Up to the cap the file is read as usual (line breaks are dropped).
  WriteBytes(File, doc + std::string(SetupFileCap - doc.size(), '\n'));
  // The padding makes the file exactly SetupFileCap bytes, one less than the refused case above,
  // so the cap itself is still allowed.
  LoadSetup(File);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(KeyLeft, 30);
}
}  // namespace
