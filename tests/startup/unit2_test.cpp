// The setup dialog on adapters the tests describe: which modes it lists and how, the depth
// list and the device's checks behind it, the texture sizes, every box it shows, the stored
// choices it brings back on activation, and what Start hands to the game.
#include "startup/unit2.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "engine/settings.h"
#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "flow/driver.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/shellapi.h"
#include "tempfolder.h"

namespace {

constexpr D3DFORMAT X8 = D3DFMT_X8R8G8B8, R5 = D3DFMT_R5G6B5, X1 = D3DFMT_X1R5G5B5;

// An adapter that takes both colour formats, every depth format and 2048 textures.
tadapterdescription Card(std::vector<D3DDISPLAYMODE> modes) {
  return {"Test card", std::move(modes),
          {X8, R5},    {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1, D3DFMT_D32, D3DFMT_D24X8},
          2048,        2048};
}

const std::vector<D3DDISPLAYMODE> TwoModes = {{800, 600, 60, X8}, {800, 600, 60, R5}};

struct tdisplayglobals {
  std::string ModeText, AdapterText, TextureDir;
  int32_t DepthSetting, TextureSizeIndex, ScreenWidth, ScreenHeight, ScreenFormat, DialogAdapter;
  tsetupdisplay DialogDisplay;
};

class SetupDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = {ModeText,    AdapterText,  TextureDir,   DepthSetting,  TextureSizeIndex,
             ScreenWidth, ScreenHeight, ScreenFormat, DialogAdapter, DialogDisplay};
    OldStorage = StorageFolder;
    StorageFolder = Storage.Path + "\\";
    // The built-in defaults: no stored mode or adapter, depth 0, texture position 1.
    ModeText = AdapterText = "";
    DepthSetting = 0;
    TextureSizeIndex = 1;
    SetMessageBoxHook([this](const MessageBoxRecord& box) { Boxes.push_back(box); });
  }
  void TearDown() override {
    Dialog.reset();
    Form2 = nullptr;
    SetStartGameHook({});
    SetMessageBoxHook({});
    SetAdapterDescription(std::nullopt);
    StorageFolder = OldStorage;
    ModeText = saved.ModeText, AdapterText = saved.AdapterText, TextureDir = saved.TextureDir;
    DepthSetting = saved.DepthSetting, TextureSizeIndex = saved.TextureSizeIndex;
    ScreenWidth = saved.ScreenWidth, ScreenHeight = saved.ScreenHeight;
    ScreenFormat = saved.ScreenFormat, DialogAdapter = saved.DialogAdapter;
    DialogDisplay = saved.DialogDisplay;
  }
  // Makes the dialog on these adapters and shows it (its first activation).
  TForm2& Open(std::vector<tadapterdescription> adapters) {
    Dialog.reset();
    SetAdapterDescription(std::move(adapters));
    Dialog = std::make_unique<TForm2>();
    Form2 = Dialog.get();
    Dialog->FormActivate();
    return *Dialog;
  }
  static std::vector<std::string> Items(const TComboBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
    return items;
  }
  void StoreSettingsFile() { WriteBytes(Storage / "setup.xml", "<Setup></Setup>"); }

  TempFolder Storage;
  std::string OldStorage;
  tdisplayglobals saved;
  std::vector<MessageBoxRecord> Boxes;
  std::unique_ptr<TForm2> Dialog;
};

TEST_F(SetupDialog, ModeListKeepsEachSizeAndFormatOnceWithinTheGamesRange) {
  const std::vector<D3DDISPLAYMODE> modes = {
      {640, 480, 60, X8},    // the smallest size listed
      {640, 480, 75, X8},    // the same at another refresh rate: not again
      {640, 480, 60, R5},    // another format: listed
      {639, 480, 60, X8},    // too narrow
      {1601, 1200, 60, X8},  // too wide
      {800, 479, 60, X8},    // too low
      {800, 1201, 60, X8},   // too high
      {1600, 1200, 60, X8},  // the largest size listed
      {1024, 768, 60, X1},   // a format of no known depth
      {1024, 768, 85, X1},
      {640, 480, 60, X8},  // a repeat that does not follow its twin is listed again
  };
  TForm2& d = Open({Card(modes)});
  EXPECT_EQ(Items(*d.combo),
            (std::vector<std::string>{"640x480 (32 bit colors)", "640x480 (16 bit colors)",
                                      "1600x1200 (32 bit colors)", "1024x768 (??? colors)",
                                      "640x480 (32 bit colors)"}));
  // Item i stands for modes[i].
  ASSERT_EQ(d.modes.size(), 5u);
  const UINT widths[] = {640, 640, 1600, 1024, 640};
  const D3DFORMAT formats[] = {X8, R5, X8, X1, X8};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d.modes[i].Width, widths[i]) << i;
    EXPECT_EQ(d.modes[i].Format, formats[i]) << i;
  }
  EXPECT_EQ(d.combo->ItemIndex(), 0);
  EXPECT_EQ(Items(*d.Adapter), std::vector<std::string>{"Test card"});
  EXPECT_EQ(d.Adapter->ItemIndex(), 0);
  EXPECT_TRUE(Boxes.empty());
}

// The device is asked for each of the first five depth formats on the selected mode's format;
// 16-bit depth is offered whenever a mode is selected.
TEST_F(SetupDialog, DepthListOffersWhatTheDeviceTakesOnTheSelectedMode) {
  struct {
    D3DFORMAT modeFormat;
    std::vector<D3DFORMAT> depth;
    std::vector<std::string> items;
    std::vector<int32_t> formats;
  } cases[] = {
      {X8,
       {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1, D3DFMT_D32, D3DFMT_D24X8},
       {"24-bit Z-buffer and 8-bit stencil shadow.", "24-bit Z-buffer and 4-bit stencil shadow.",
        "15-bit Z-buffer and 1-bit stencil shadow.", "32-bit Z-buffer.", "24-bit Z-buffer.",
        "16-bit Z-buffer."},
       {75, 79, 73, 71, 77, 80}},
      {X8,
       {D3DFMT_D24X8, D3DFMT_D15S1},
       {"15-bit Z-buffer and 1-bit stencil shadow.", "24-bit Z-buffer.", "16-bit Z-buffer."},
       {73, 77, 80}},
      {R5, {}, {"16-bit Z-buffer."}, {80}},
      // The device takes no depth buffer on a format it cannot display.
      {X1, {D3DFMT_D24S8, D3DFMT_D32}, {"16-bit Z-buffer."}, {80}},
  };
  for (const auto& c : cases) {
    tadapterdescription card = Card({{800, 600, 60, c.modeFormat}});
    card.DepthFormats = c.depth;
    TForm2& d = Open({card});
    EXPECT_EQ(Items(*d.depthbuffer), c.items) << c.formats.size();
    EXPECT_EQ(DepthFormats, c.formats);
    EXPECT_EQ(d.depthbuffer->ItemIndex(), 0);
    EXPECT_EQ(d.depthFormat, c.formats[0]);
  }
}

TEST_F(SetupDialog, DepthListSelectsTheStoredFormatWhenOfferedElseTheFirst) {
  struct {
    int32_t stored;
    int selected;
  } cases[] = {{77, 4}, {80, 5}, {75, 0}, {0, 0}, {12345, 0}};
  for (const auto& c : cases) {
    DepthSetting = c.stored;
    TForm2& d = Open({Card(TwoModes)});
    EXPECT_EQ(d.depthbuffer->ItemIndex(), c.selected) << c.stored;
    EXPECT_EQ(d.depthFormat, DepthFormats[size_t(c.selected)]) << c.stored;
  }
}

// Made before any mode is selected, the depth list stays empty until the dialog is shown.
TEST_F(SetupDialog, DepthListIsFilledAtTheFirstActivation) {
  SetAdapterDescription(std::vector<tadapterdescription>{Card(TwoModes)});
  Dialog = std::make_unique<TForm2>();
  EXPECT_EQ(Dialog->depthbuffer->Count(), 0);
  Dialog->FormActivate();
  EXPECT_EQ(Dialog->depthbuffer->Count(), 6);
}

TEST_F(SetupDialog, TextureSizesFollowTheAdaptersLimit) {
  struct {
    DWORD w, h;
    int32_t stored;
    std::vector<std::string> items;
    int selected;
    const char* dir;
  } cases[] = {
      {2048, 2048, 1, {"1024x1024", "2048x2048"}, 1, "gfx2048\\"},
      {8192, 8192, 0, {"1024x1024", "2048x2048"}, 0, "gfx1024\\"},
      // Both sides must reach 2048.
      {4096, 1024, 1, {"1024x1024"}, -1, "gfx1024\\"},
      {1024, 2048, 0, {"1024x1024"}, 0, "gfx1024\\"},
      {1024, 1024, 1, {"1024x1024"}, -1, "gfx1024\\"},
  };
  SetStartGameHook([] {});
  for (const auto& c : cases) {
    TextureSizeIndex = c.stored;
    tadapterdescription card = Card(TwoModes);
    card.MaxTextureWidth = c.w;
    card.MaxTextureHeight = c.h;
    TForm2& d = Open({card});
    EXPECT_EQ(Items(*d.texturesize), c.items) << c.w << "x" << c.h;
    EXPECT_EQ(d.texturesize->ItemIndex(), c.selected) << c.w << "x" << c.h;
    EXPECT_TRUE(d.button1->Enabled());
    d.button1->Click();
    EXPECT_EQ(TextureDir, c.dir) << c.w << "x" << c.h;
  }
  EXPECT_TRUE(Boxes.empty());
}

// Each check that stops the start: the box it shows, if any, and the start button.
TEST_F(SetupDialog, ValidationStopsTheStartWithItsMessage) {
  struct {
    const char* name;
    DWORD w, h;
    std::vector<D3DFORMAT> displayFormats;
    std::vector<std::string> boxes;
    bool startEnabled;
  } cases[] = {
      {"small textures",
       1024,
       512,
       {X8, R5},
       {"ERROR: Minimum texture size is 1024x1024. Adapter supports only 1024x512."},
       false},
      {"small textures across",
       512,
       4096,
       {X8, R5},
       {"ERROR: Minimum texture size is 1024x1024. Adapter supports only 512x4096."},
       false},
      {"no full-screen format", 2048, 2048, {R5}, {}, false},
      {"everything fits", 2048, 2048, {X8}, {}, true},
  };
  for (const auto& c : cases) {
    Boxes.clear();
    tadapterdescription card = Card(TwoModes);
    card.MaxTextureWidth = c.w;
    card.MaxTextureHeight = c.h;
    card.DisplayFormats = c.displayFormats;
    TForm2& d = Open({card});
    std::vector<std::string> texts;
    for (const auto& box : Boxes) {
      texts.push_back(box.text);
      EXPECT_EQ(box.type & MB_ICONERROR, MB_ICONERROR) << c.name;
    }
    EXPECT_EQ(texts, c.boxes) << c.name;
    EXPECT_EQ(d.button1->Enabled(), c.startEnabled) << c.name;
  }
}

TEST_F(SetupDialog, SmallTexturesAreReportedAtEveryValidation) {
  tadapterdescription card = Card(TwoModes);
  card.MaxTextureHeight = 1000;
  TForm2& d = Open({card});
  ASSERT_EQ(Boxes.size(), 1u);
  d.combo->Pick(1);
  d.depthbuffer->Pick(0);
  ASSERT_EQ(Boxes.size(), 3u);
  EXPECT_EQ(Boxes[2].text,
            "ERROR: Minimum texture size is 1024x1024. Adapter supports only 2048x1000.");
  EXPECT_FALSE(d.button1->Enabled());
}

// With nothing to choose, Start (by Enter, even when the button is off) says so and the game
// does not run.
TEST_F(SetupDialog, StartWithAnEmptyListSaysSoAndDoesNotRun) {
  struct {
    const char* name;
    std::vector<tadapterdescription> adapters;
  } cases[] = {
      {"no adapter", {}},
      {"no mode in range", {Card({{320, 200, 60, X8}, {2048, 1536, 60, X8}})}},
  };
  int runs = 0;
  SetStartGameHook([&runs] { ++runs; });
  for (const auto& c : cases) {
    Boxes.clear();
    TForm2& d = Open(c.adapters);
    EXPECT_FALSE(d.button1->Enabled()) << c.name;
    d.Button1Click();
    ASSERT_EQ(Boxes.size(), 1u) << c.name;
    EXPECT_EQ(Boxes[0].text, "Unable to initialize graphic mode");
    EXPECT_EQ(Boxes[0].type & MB_ICONERROR, MB_ICONERROR);
  }
  EXPECT_EQ(runs, 0);
}

TEST_F(SetupDialog, ActivationBringsBackTheStoredChoices) {
  StoreSettingsFile();
  ModeText = "800X600 (16";  // a prefix, in any letter case
  AdapterText = "second";
  TextureSizeIndex = 0;
  DepthSetting = 77;
  tadapterdescription second = Card(TwoModes);
  second.Description = "Second card";
  TForm2& d = Open({Card(TwoModes), second});
  EXPECT_EQ(d.combo->ItemIndex(), 1);
  EXPECT_EQ(d.texturesize->ItemIndex(), 0);
  EXPECT_EQ(d.depthbuffer->ItemIndex(), 4);
  EXPECT_EQ(d.depthFormat, 77);
  // The default adapter is the one listed; a stored text that matches nothing changes nothing.
  EXPECT_EQ(Items(*d.Adapter), std::vector<std::string>{"Test card"});
  EXPECT_EQ(d.Adapter->ItemIndex(), 0);

  // Another texture size, away and back: the stored one again.
  d.texturesize->Pick(1);
  d.FormActivate();
  EXPECT_EQ(d.texturesize->ItemIndex(), 0);
  // Picking a mode remembers it; the next activation keeps it.
  d.combo->Pick(0);
  EXPECT_EQ(ModeText, "800x600 (32 bit colors)");
  d.FormActivate();
  EXPECT_EQ(d.combo->ItemIndex(), 0);
}

TEST_F(SetupDialog, StoredChoicesThatMatchNothingLeaveTheSelection) {
  StoreSettingsFile();
  ModeText = "1280x1024";
  DepthSetting = 73;  // not offered
  tadapterdescription card = Card(TwoModes);
  card.DepthFormats = {D3DFMT_D24S8};
  TForm2& d = Open({card});
  EXPECT_EQ(d.combo->ItemIndex(), 0);
  EXPECT_EQ(d.depthbuffer->ItemIndex(), 0);
  EXPECT_EQ(d.depthFormat, 75);
}

TEST_F(SetupDialog, WithoutASettingsFileActivationKeepsTheFirstChoices) {
  ModeText = "800x600 (16";
  TextureSizeIndex = 0;
  TForm2& d = Open({Card(TwoModes)});
  d.texturesize->Pick(1);
  d.FormActivate();
  EXPECT_EQ(d.combo->ItemIndex(), 0);
  EXPECT_EQ(d.texturesize->ItemIndex(), 1);
}

TEST_F(SetupDialog, StartHandsTheChosenDisplayToTheGame) {
  tadapterdescription card = Card({{640, 480, 60, X8}, {1024, 768, 60, R5}, {800, 600, 60, X8}});
  card.Description = "Card for the game";
  TForm2& d = Open({card});
  d.combo->Pick(2);
  d.depthbuffer->Pick(3);  // 32-bit depth
  d.texturesize->Pick(1);
  ScreenWidth = ScreenHeight = ScreenFormat = DialogAdapter = -1;
  TextureDir = "";
  int runs = 0;
  SetStartGameHook([&] {
    ++runs;
    EXPECT_EQ(ScreenWidth, 800);
    EXPECT_EQ(ScreenHeight, 600);
    EXPECT_EQ(ScreenFormat, X8);
    EXPECT_EQ(TextureDir, "gfx2048\\");
    EXPECT_EQ(d.depthFormat, 71);
    EXPECT_EQ(DialogAdapter, 0);
    EXPECT_EQ(DialogDisplay.Adapter, "Card for the game");
    EXPECT_EQ(DialogDisplay.DepthFormat, 71);
    EXPECT_EQ(DialogDisplay.TextureSize, 1);
    EXPECT_EQ(Form2, &d);
  });
  ASSERT_TRUE(d.button1->Enabled());
  d.button1->Click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ModeText, "800x600 (32 bit colors)");
  EXPECT_FALSE(d.Visible());
  EXPECT_TRUE(Boxes.empty());
}

// The three shell buttons hand their item, relative to the program folder, to the desktop's
// opener: the level editor, the manual, and the game's own home page beside them.
TEST_F(SetupDialog, ShellButtonsOpenTheirItemsFromTheProgramFolder) {
  TempFolder program;
  const auto oldDir = std::filesystem::current_path();
  std::filesystem::current_path(program.Path);
  for (const char* item : {"levelkit.exe", "manual.pdf", HomePageFile})
    WriteBytes(program / item, "x");
  // The opener writes its arguments, one a line, when it is done.
  WriteBytes(program / "opener",
             "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.out.tmp\"\nmv \"$0.out.tmp\" \"$0.out\"\n");
  chmod((program / "opener").c_str(), 0755);
  SetShellOpenProgram((program / "opener").c_str());
  TForm2& d = Open({Card(TwoModes)});
  struct {
    TButton* button;
    std::string item;
  } cases[] = {{d.BitBtn1.get(), "levelkit.exe"},
               {d.BitBtn2.get(), "manual.pdf"},
               {d.button3.get(), std::string(HomePageFile)}};
  for (const auto& c : cases) {
    std::filesystem::remove(program / "opener.out");
    c.button->Click();
    // Waits for the child to finish writing (not a timing: it fails only when nothing comes).
    for (int i = 0; i < 500 && !std::filesystem::exists(program / "opener.out"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadBytes(program / "opener.out"), c.item + "\n");
  }
  SetShellOpenProgram(nullptr);
  std::filesystem::current_path(oldDir);
}

}  // namespace
