// TForm1::InitializeDx run whole, headless, on the generated game data: from the display the
// setup dialog hands over, through the intro, the twelve loading frames and the main menu, out
// through Quit; the runs that end early (level files that are not the official ones, a model
// that cannot be loaded, a level file that cannot be read); and an error inside the menu,
// after which the engine is given back and a second start from the same dialog plays again.
// The program folder is a copy of the data made of links, so that one file can be changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object3d.h"
#include "engine/settings.h"
#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "engine/text.h"
#include "flow/driver.h"
#include "flow/levels.h"
#include "flow/screen.h"
#include "platform/audio/audiere.h"
#include "platform/d3d8/preload.h"
#include "platform/d3d8/window.h"
#include "platform/dinput8/testdevices.h"
#include "platform/forms/forms.h"
#include "platform/win32/application.h"
#include "platform/win32/clock.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/winuser.h"
#include "tempfolder.h"
#include "world/players.h"
#include "world/unit1.h"

namespace {

namespace fs = std::filesystem;

// SDL scancodes (USB usage numbers).
constexpr int UsbA = 4, UsbEsc = 41;

// The cursor's display count (the cursor shows while it is 0 or more).
int CursorCount() {
  const int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

class DriverRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* game = std::getenv("TARNWICK_GAME_DIR");
    if (!game || !fs::exists(fs::path(game) / "lvl/01.dat") ||
        !fs::exists(fs::path(game) / "gfx1024/3dhahmobin.exp"))
      GTEST_SKIP() << "no game data";
    Data = game;
    for (const fs::directory_entry& e : fs::directory_iterator(Data))
      fs::create_symlink(e.path(), fs::path(Program.Path) / e.path().filename());
    SetProgramFolder(Program.Path + "/");
    OldDir = fs::current_path();
    OldStorage = StorageFolder;
    StorageFolder = Storage.Path + "\\";
    fs::create_directories(Storage / "lvl");
    fs::create_directories(Storage / "customlvl");

    Saved = {ScreenWidth,  ScreenHeight,      ScreenFormat,   TextureDir, LayoutScaleX,
             LayoutScaleY, Application.Title, PadSensitivity, MusicVolume};
    ScreenWidth = 800;
    ScreenHeight = 600;
    ScreenFormat = D3DFMT_X8R8G8B8;
    TextureDir = "gfx1024\\";
    DialogAdapter = 0;
    DialogDisplay = {"OpenGL display", D3DFMT_D24S8, 0};
    Application.Title = "Tarnwick";
    Application.ResetTerminated();
    ResetPlayers();

    SetMessageBoxHook([this](const MessageBoxRecord& r) { Boxes.push_back(r); });
    SetPulledAudioDevice(true);
    // One millisecond at every reading: every wait for the next tick is short.
    SetPerformanceCounterSource([this] { return Now += 1000000; });
    SetInputPumpHook([this] { Pump(); });
    SetPresentHook([this] { Presented(); });
    CreateObjectCaches();
    Form.FormCreate();
    Form1 = &Form;
    CursorBefore = CursorCount();
  }

  void TearDown() override {
    SetPresentHook({});
    SetInputPumpHook({});
    for (int k : Held) SimulateKey(k, false);
    SetPerformanceCounterSource({});
    SetPulledAudioDevice(false);
    SetMessageBoxHook(nullptr);
    Form1 = nullptr;
    FreeObjectCaches();
    if (Data.empty()) return;
    SetProgramFolder("");
    fs::current_path(OldDir);
    StorageFolder = OldStorage;
    LevelList.clear();
    LevelFilesOk = true;
    ScreenWidth = Saved.Width;
    ScreenHeight = Saved.Height;
    ScreenFormat = Saved.Format;
    TextureDir = Saved.Textures;
    LayoutScaleX = Saved.ScaleX;
    LayoutScaleY = Saved.ScaleY;
    SetMenuLayout();
    Application.Title = Saved.Title;
    PadSensitivity = Saved.Sensitivity;
    MusicVolume = Saved.Music;
    Application.ResetTerminated();
    ResetPlayers();
  }

  // Makes the program folder's entry at rel (a path below it) a file of its own with these
  // bytes, or takes it away (nullopt); the folders above it become folders of links.
  void Replace(const std::string& rel, const std::optional<std::string>& bytes) {
    fs::path at = Program.Path;
    const fs::path relative(rel);
    for (const fs::path& part : relative.parent_path()) {
      at /= part;
      if (fs::is_symlink(at)) {
        const fs::path target = fs::read_symlink(at);
        fs::remove(at);
        fs::create_directory(at);
        for (const fs::directory_entry& e : fs::directory_iterator(target))
          fs::create_symlink(e.path(), at / e.path().filename());
      }
    }
    at /= relative.filename();
    fs::remove(at);
    if (bytes) WriteBytes(at.string(), *bytes);
  }
  // Puts the data's own file back at rel.
  void Restore(const std::string& rel) {
    const fs::path at = fs::path(Program.Path) / rel;
    fs::remove(at);
    fs::create_symlink(Data / rel, at);
  }

  // What the setup dialog does while it is shown: the pictures of the start are decoded for the
  // texture size it holds (here to the end, as when the player takes his time).
  void DecodeWhileTheDialogShows(const std::string& textureDir) {
    SetCurrentDir(GetProgramFolder());
    PreloadStartPictures(textureDir);
    WaitForPreloadedPictures();
  }
  // Picture files decoded since the last call.
  int NewDecodes() {
    const int now = PictureCounts().Decoded;
    const int n = now - Decoded;
    Decoded = now;
    return n;
  }

  // Runs the game as the setup dialog's start button does: an error that escapes it is shown
  // by the form layer's box.
  void Start() {
    ++Runs;
    Steps.clear();
    LoadingFrames.clear();
    LastStep = 0;
    InMenu = false;
    Pumps = 0;
    RunEvent([] { Form1->InitializeDx(); });
  }

  // The keyboard: taps of A until the loading is over (the first one ends the intro), then in
  // the main menu OnMenu once and taps of Esc, which quit.
  void Pump() {
    ++Pumps;
    std::set<int> want;
    if (Form.LoadingSteps < LoadingStepCount) {
      if (Pumps == 1) {
        IntroCaption = DeviceWindowCaption();
        PreloadedAtFirstInput = PictureCounts().Preloaded;
      }
      if (Pumps % 2 == 0) want.insert(UsbA);
    } else {
      if (!InMenu) {
        InMenu = true;
        MenuCursor = CursorCount();
        MenuCaption = DeviceWindowCaption();
        SetKeys({});
        if (OnMenu) OnMenu();
      }
      if (Pumps % 2 == 0) want.insert(UsbEsc);
    }
    SetKeys(want);
  }
  void SetKeys(const std::set<int>& want) {
    for (int k : Held)
      if (!want.count(k)) SimulateKey(k, false);
    for (int k : want)
      if (!Held.count(k)) SimulateKey(k, true);
    Held = want;
  }

  // Each frame shown while the loading steps count up: the first frame of each step.
  void Presented() {
    if (!Form.Graphics || Form.LoadingSteps == LastStep) return;
    LastStep = Form.LoadingSteps;
    Steps.push_back(LastStep);
    LoadingFrames[LastStep] = ReadFront();
  }
  std::vector<uint32_t> ReadFront() {
    std::vector<uint32_t> pixels;
    IDirect3DDevice8* d = Form.Graphics->Device;
    IDirect3DSurface8* s = nullptr;
    EXPECT_EQ(d->CreateImageSurface(UINT(ScreenWidth), UINT(ScreenHeight), D3DFMT_A8R8G8B8, &s),
              D3D_OK);
    if (!s) return pixels;
    EXPECT_EQ(d->GetFrontBuffer(s), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(s->LockRect(&locked, nullptr, 0), D3D_OK);
    pixels.resize(size_t(ScreenWidth) * size_t(ScreenHeight));
    for (int y = 0; y < ScreenHeight; ++y)
      std::memcpy(&pixels[size_t(y) * size_t(ScreenWidth)],
                  static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                  size_t(ScreenWidth) * 4);
    s->UnlockRect();
    s->Release();
    return pixels;
  }
  // How many pixels of a differ from b by more than 3 on a channel (-1: not the same size).
  static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)) > 3) {
          ++n;
          break;
        }
    return n;
  }

  // The files in the storage folder, by their path below it.
  std::set<std::string> StoredFiles() const {
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(Storage.Path))
      if (e.is_regular_file()) files.insert(fs::relative(e.path(), Storage.Path).string());
    return files;
  }
  // What a run that reached the main menu and quit writes.
  std::set<std::string> QuitFiles() const {
    std::set<std::string> files = {"highscore.dat", "players.dat", "setup.xml"};
    for (std::string_view id : OfficialLevelIds) files.insert("lvl/" + std::string(id) + ".tim");
    return files;
  }
  // The engine objects are gone from the game form.
  bool EngineGone() const {
    return !Form.Graphics && !Form.Input && !Form.Sprites && !Form.Audio && !Form.Timer;
  }

  fs::path Data;
  TempFolder Program, Storage;
  fs::path OldDir;
  std::string OldStorage;
  struct {
    int32_t Width, Height, Format;
    std::string Textures;
    float ScaleX, ScaleY;
    std::string Title;
    int32_t Sensitivity, Music;
  } Saved;
  TForm1 Form;
  std::vector<MessageBoxRecord> Boxes;
  int64_t Now = 0;
  int Decoded = PictureCounts().Decoded;
  int PreloadedAtFirstInput = -1;  // pictures decoded ahead and not taken yet
  int Runs = 0, Pumps = 0, CursorBefore = 0, MenuCursor = 0;
  std::set<int> Held;
  bool InMenu = false;
  std::function<void()> OnMenu;
  std::string IntroCaption, MenuCaption;
  int32_t LastStep = 0;
  std::vector<int32_t> Steps;
  std::map<int32_t, std::vector<uint32_t>> LoadingFrames;
};

const std::vector<int32_t> AllTwelveSteps = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST_F(DriverRun, FromTheDialogThroughTheLoadingFramesToTheMenuAndOutThroughQuit) {
  // Loading step n over the main-menu picture: its text (LoadingText, checked against the
  // percentages on its own) in orange at the pixel (100, ScreenHeight div 2 - 10), drawn here
  // once the menu is up to compare with.
  std::map<int, int> differing;
  OnMenu = [&] {
    for (int n = 1; n <= LoadingStepCount; ++n) {
      Form.Graphics->BeginScene(1.0f, 1.0f);
      Form.DrawMenuBackground(-1, -1, -1.0f);
      DrawText(100, ScreenHeight / 2 - 10, LoadingText(n), 255, 0xF07000, FontBase, false, 1.0f);
      Form.Graphics->EndSceneAndPresent();
      differing[n] = Differing(LoadingFrames[n], ReadFront());
    }
  };
  Start();
  EXPECT_TRUE(Boxes.empty()) << Boxes[0].text;
  EXPECT_EQ(Steps, AllTwelveSteps);
  EXPECT_EQ(Form.LoadingSteps, LoadingStepCount);
  for (int n = 1; n <= LoadingStepCount; ++n)
    EXPECT_EQ(differing[n], 0) << "loading frame " << n << " does not read " << LoadingText(n);
  // The game window is the game form's: its caption, "Tarnwick" at first, is empty in the game.
  EXPECT_EQ(IntroCaption, "Tarnwick");
  EXPECT_EQ(MenuCaption, "");
  EXPECT_EQ(MenuCursor, CursorBefore - 1) << "the cursor is hidden while the game runs";
  // The quit wrote every saved file, released the engine and ended the application.
  EXPECT_EQ(StoredFiles(), QuitFiles());
  EXPECT_TRUE(EngineGone());
  EXPECT_EQ(CursorCount(), CursorBefore);
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(Objects3D->Items.size(), size_t(ManifestModelCount));
}

// A picture that cannot be loaded is told of when the manifest asks for it, whether it was
// decoded ahead (while the dialog showed) or is asked for at once: its two boxes come at its
// own place in the loading, with its name, and the game goes on to the menu.
TEST_F(DriverRun, APictureThatCannotBeLoadedShowsItsBoxesAtItsOwnPlace) {
  Replace("gfx/mainmenu.jpg", std::string("not a picture"));
  Replace("gfx/intro3.png", std::nullopt);
  struct Shown {
    std::string text;
    int32_t steps;   // loading frames drawn before it
    size_t cached;   // texture cache entries, the failing one the last
    size_t sprites;  // sprites made before it
    bool operator==(const Shown&) const = default;
  };
  // The menu picture comes after the models' texture atlas, the intro's third picture after the
  // menu picture, the font and intro1 and intro2, and after the 98 menu sprites and the first
  // two warm-up pieces.
  const std::vector<Shown> expected = {
      {"Create texture: gfx\\mainmenu.jpg failed!", 0, 2, 0},
      {"4", 0, 2, 0},  // not a picture
      {"Create texture: gfx\\intro3.png failed!", 0, 6, 100},
      {"1", 0, 6, 100},  // no such file
  };
  std::vector<Shown> shown;
  SetMessageBoxHook([&](const MessageBoxRecord& r) {
    shown.push_back({r.text, Form.LoadingSteps, TextureCache->Items.size(),
                     Form.Sprites ? Form.Sprites->Items.size() : 0});
  });
  for (const bool ahead : {true, false}) {
    SCOPED_TRACE(ahead ? "decoded while the dialog showed" : "started at once");
    shown.clear();
    if (ahead) DecodeWhileTheDialogShows(TextureDir);
    NewDecodes();
    Start();
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(InMenu);
    EXPECT_EQ(Steps, AllTwelveSteps);
    // Decoded ahead, nothing is decoded again; else each picture of the start once (the
    // missing one cannot be read).
    EXPECT_EQ(NewDecodes(), ahead ? 0 : 6);
    EXPECT_EQ(PictureCounts().Preloaded, 0);
    Application.ResetTerminated();
    EmptyObjectCaches();
  }
  SetMessageBoxHook(nullptr);
}

// The dialog held the large texture size and decoded its pictures; the player picked the small
// one. Only the small texture atlas is decoded at Start, the large one is let go at once, and
// the other pictures are not decoded again.
TEST_F(DriverRun, PicturesDecodedForTheOtherTextureSizeAreLetGo) {
  DecodeWhileTheDialogShows("gfx2048\\");
  EXPECT_EQ(NewDecodes(), 7);
  EXPECT_EQ(PictureCounts().Preloaded, 7);
  TextureDir = "gfx1024\\";
  Start();
  EXPECT_TRUE(Boxes.empty()) << Boxes[0].text;
  EXPECT_EQ(Steps, AllTwelveSteps);
  EXPECT_EQ(NewDecodes(), 1) << "gfx1024\\textures.png";
  // When input was first read (the device made, no picture taken yet) the large atlas was let
  // go: the six others and the small atlas were waiting; at the menu nothing is left.
  EXPECT_EQ(PreloadedAtFirstInput, 7);
  EXPECT_EQ(PictureCounts().Preloaded, 0);
  for (const ttexture* t : TextureCache->Items) EXPECT_NE(t->Texture, nullptr) << t->Name;
  EXPECT_EQ(TextureCache->Items.front()->Name, "gfx1024\\textures.png");
}

TEST_F(DriverRun, ABuiltInLevelWithAnotherIdEndsTheRunBeforeAnythingIsMade) {
  std::string level = ReadBytes((Data / "lvl/07.dat").string());
  const size_t id = level.find("<Id>") + 4;
  level[id] = level[id] == '1' ? '2' : '1';
  Replace("lvl/07.dat", level);
  Start();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].text, "Level files are corrupted.");
  EXPECT_EQ(Boxes[0].caption, "Information");
  EXPECT_TRUE(Boxes[0].type & MB_ICONINFORMATION);
  EXPECT_EQ(Pumps, 0) << "no intro";
  EXPECT_EQ(GetDeviceWindow(), nullptr) << "no device";
  EXPECT_TRUE(EngineGone());
  EXPECT_EQ(CursorCount(), CursorBefore);
  EXPECT_TRUE(StoredFiles().empty());
}

TEST_F(DriverRun, AModelThatCannotBeLoadedShowsTheInitializationErrorAndEndsTheGame) {
  struct Case {
    const char* file;
    const char* text;
    int32_t loadingSteps;  // drawn before the failure
  };
  const Case cases[] = {
      {"laatta5.exp", "Initialization error ", 2},
      {"treasure1.exp", "Initialization error File treasure1.exp not found", 4},
      {"koriste3s.exp", "Initialization error Error loading pylvas1.exp", 7},
  };
  for (const Case& c : cases) {
    Boxes.clear();
    Application.ResetTerminated();
    Replace(std::string("gfx1024/") + c.file, std::nullopt);
    Start();
    ASSERT_EQ(Boxes.size(), 1u) << c.file;
    EXPECT_EQ(Boxes[0].text, c.text);
    EXPECT_EQ(Boxes[0].caption, "Tarnwick") << c.file;
    EXPECT_EQ(Form.LoadingSteps, c.loadingSteps) << c.file;
    EXPECT_FALSE(InMenu) << c.file;
    EXPECT_TRUE(EngineGone()) << c.file;
    EXPECT_EQ(CursorCount(), CursorBefore) << c.file;
    EXPECT_TRUE(Application.Terminated()) << c.file;
    EXPECT_TRUE(StoredFiles().empty()) << c.file;
    Restore(std::string("gfx1024/") + c.file);
    // The program would end here; the next case needs the device given back.
    EmptyObjectCaches();
  }
}

TEST_F(DriverRun, AnErrorInTheMenuGivesTheEngineBackAndASecondStartPlaysAfresh) {
  // The run changes the pad sensitivity and the music volume as the setup screen does, on the
  // input object and on the global, before the error.
  PadSensitivity = 70;
  OnMenu = [this] {
    Form.Input->SetSensitivity(40);
    MusicVolume = 30;
    throw std::runtime_error("the menu broke");
  };
  Start();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].text, "the menu broke");
  EXPECT_EQ(Boxes[0].caption, "Tarnwick");
  EXPECT_TRUE(InMenu);
  // Released, the game window unmapped, the cursor back; the application goes on.
  EXPECT_TRUE(EngineGone());
  EXPECT_EQ(GetDeviceWindow(), nullptr);
  EXPECT_EQ(CursorCount(), CursorBefore);
  EXPECT_FALSE(Application.Terminated());
  // What belonged to the released device is gone with it; nothing was saved.
  EXPECT_TRUE(Objects3D->Items.empty());
  EXPECT_TRUE(TextureCache->Items.empty());
  EXPECT_TRUE(StoredFiles().empty());

  // Both changes outlive the released input object: the second start plays with them and the
  // quit stores them.
  int secondSensitivity = 0;
  OnMenu = [&] { secondSensitivity = Form.Input->GetSensitivity(); };
  Start();
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(InMenu);
  EXPECT_EQ(Steps, AllTwelveSteps);
  EXPECT_EQ(Objects3D->Items.size(), size_t(ManifestModelCount));
  EXPECT_EQ(StoredFiles(), QuitFiles());
  EXPECT_TRUE(EngineGone());
  EXPECT_EQ(CursorCount(), CursorBefore);
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(secondSensitivity, 40);
  const std::string setup = ReadBytes(Storage.Path + "/setup.xml");
  EXPECT_NE(setup.find("<Sensitivity>40</Sensitivity>"), std::string::npos) << setup;
  EXPECT_NE(setup.find("<Music>30</Music>"), std::string::npos) << setup;
}

TEST_F(DriverRun, EveryStartChecksTheLevelFilesAfresh) {
  // The first start meets a level whose Id differs, then one it cannot read.
  std::string level = ReadBytes((Data / "lvl/02.dat").string());
  const size_t id = level.find("<Id>") + 4;
  level[id] = level[id] == '1' ? '2' : '1';
  Replace("lvl/02.dat", level);
  Replace("lvl/05.dat", std::nullopt);
  Start();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].text.find("05.dat"), std::string::npos) << Boxes[0].text;
  EXPECT_FALSE(Application.Terminated()) << "the dialog stays";
  // Both repaired, the next start passes the check and goes on to make the device, which
  // this display format refuses.
  Restore("lvl/02.dat");
  Restore("lvl/05.dat");
  ScreenFormat = 0;
  Start();
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[1].text, "ERROR: Unable to set screen mode.");
}

}  // namespace
