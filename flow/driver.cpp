#include "flow/driver.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "engine/storagepath.h"
#include "engine/text.h"
#include "flow/cutscenes.h"
#include "flow/highscores.h"
#include "flow/levels.h"
#include "flow/mainmenu.h"
#include "flow/savetext.h"
#include "flow/screen.h"
#include "platform/win32/application.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/random.h"
#include "platform/win32/winuser.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

int32_t DialogAdapter = 0;
tsetupdisplay DialogDisplay;
std::string FailureLabel;
bool CursorHidden = false;

std::string LoadingText(int32_t step) {
  return "Loading " + std::to_string(step * 100 / LoadingStepCount) + "%";
}

void PreloadStartPictures(const std::string& textureDir) {
  std::vector<std::string> files = ManifestPictures(textureDir);
  files.insert(files.end(), std::begin(IntroFiles), std::end(IntroFiles));
  PreloadTextures(files);
}

void TForm1::FormCreate() {
  Audio = nullptr;
  LoadingSteps = 0;
}

void TForm1::FormDeactivate() {}

void TForm1::WaitPicture() {
  ++LoadingSteps;
  Graphics->BeginScene(1.0f, 1.0f);
  DrawMenuBackground(-1, -1, -1.0f);
  DrawText(100, ScreenHeight / 2 - 10, LoadingText(LoadingSteps), 255, 0xF07000, FontBase, false,
           1.0f);
  Graphics->EndSceneAndPresent();
}

void ReleaseEngine() {
  TForm1& f = *Form1;
  if (f.Input) {
    // The setup screen sets the running sensitivity on the input object: it outlives the
    // object, so a later start after an error hands it to the next one.
    PadSensitivity = f.Input->GetSensitivity();
    f.Input->Release();
    delete f.Input;
    f.Input = nullptr;
  }
  if (f.Graphics) {
    f.Graphics->Release();
    delete f.Graphics;
    f.Graphics = nullptr;
  }
  if (f.Sprites) {
    if (FontSprites == f.Sprites) FontSprites = nullptr;
    delete f.Sprites;
    f.Sprites = nullptr;
  }
  if (f.Audio) {
    f.Audio->StopMusic();
    f.Audio->ReleaseAll();
    delete f.Audio;
    f.Audio = nullptr;
  }
  if (f.Timer) {
    delete f.Timer;
    f.Timer = nullptr;
  }
  if (CursorHidden) {
    ShowCursor(TRUE);
    CursorHidden = false;
  }
}

void QuitGame() {
  // Each file is written even when an earlier one failed, so one full disk or locked file does
  // not lose the others; what failed is told once everything is released.
  // Whatever a save throws, std::exception or not, stops only that save.
  std::vector<std::string> failed;
  auto attempt = [&failed](const std::string& file, auto&& save) {
    try {
      save();
    } catch (...) {
      failed.push_back(SaveFailureText(file));
    }
  };
  attempt(StorageFolder + "highscore.dat", [] { SaveHighScores(); });
  attempt(StorageFolder + "players.dat", [] { SavePlayers(); });
  attempt(StorageFolder + "lvl\\", [&failed] {
    for (std::string& text : SaveTimes(StorageFolder + "lvl\\")) failed.push_back(std::move(text));
  });
  attempt(StorageFolder + "setup.xml", [] {
    const int32_t sensitivity = Form1->Input ? Form1->Input->GetSensitivity() : PadSensitivity;
    SaveSetup(StorageFolder + "setup.xml", DialogDisplay, sensitivity);
  });
  Particles.clear();
  ReleaseEngine();
  if (!failed.empty()) {
    std::string text = "These files could not be saved:";
    for (const std::string& line : failed) text += "\n" + line;
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
  }
  Application.Terminate();
  Application.ProcessMessages();
}

namespace {

enum class tstart { Ready, Ended };

// Step 4 of the driver: the engine objects and the assets, with the intro and the loading
// screen's first ten steps.
tstart CreateAndLoad(TForm1& f) {
  Particles.clear();
  f.Graphics = new TDGraphics;
  f.Graphics->Init(f.Handle);
  if (!f.Graphics->CreateDevice(static_cast<UINT>(DialogAdapter), ScreenWidth, ScreenHeight, false,
                                static_cast<D3DFORMAT>(ScreenFormat), 1,
                                static_cast<D3DFORMAT>(DialogDisplay.DepthFormat)))
    return tstart::Ended;
  SetDevice(f.Graphics->Device, 1);
  f.Sprites = new td2dsprites(f.Graphics->Sprite);
  FontSprites = f.Sprites;
  f.Audio = new taudiere;
  f.Input = new tdinput;
  if (!f.Input->Init(f.Handle, f.Graphics->Direct3D)) return tstart::Ended;
  f.Input->SetSensitivity(PadSensitivity);
  f.Timer = new tdtimer;

  TDGraphics& g = *f.Graphics;
  td2dsprites& s = *f.Sprites;
  taudiere& a = *f.Audio;
  LoadManifestGroup(tloadgroup::Songs, g, s, a, FailureLabel);
  LoadManifestGroup(tloadgroup::FirstModels, g, s, a, FailureLabel);
  LoadManifestGroup(tloadgroup::MenuSprites, g, s, a, FailureLabel);
  ShowCursor(FALSE);
  CursorHidden = true;
  f.PlayIntro();
  f.WaitPicture();
  f.WaitPicture();
  const tloadgroup stepped[] = {tloadgroup::Models2To15,  tloadgroup::Models16To25,
                                tloadgroup::Models26To46, tloadgroup::Models47To51,
                                tloadgroup::Models52To61, tloadgroup::Models62To91,
                                tloadgroup::HudSprites,   tloadgroup::Effects0To15};
  for (tloadgroup group : stepped) {
    LoadManifestGroup(group, g, s, a, FailureLabel);
    f.WaitPicture();
  }
  LoadManifestGroup(tloadgroup::Effects16To24, g, s, a, FailureLabel);
  return tstart::Ready;
}

// Steps 5 to 12 of the driver: the last loading steps, the top-10 tables, the menu music and
// the ticker, and the main menu until the player quits.
void RunGame(TForm1& f) {
  f.WaitPicture();
  f.WaitPicture();

  Randomize();
  f.SetName("");
  ResetHighScores();
  LoadHighScores();
  f.Audio->PlayMusic("snd\\menu4.ogg", false, MusicVolume / 100.0f, 1.0f);
  PlayerZ = 0;
  PlayerX = 0;
  PlayerY = 0;
  PlayerVY = 0;
  f.Timer->SetRate(35);
  f.Timer->StartTicker();
  RunMainMenu();
}

// An error that ends the game before the quit path: everything made on the device goes with
// it (the texture cache and the model list too, which would otherwise be reused or appended
// to by the next start), so the game window is gone and the cursor back.
void GiveUpEngine() {
  Particles.clear();
  ReleaseEngine();
  EmptyObjectCaches();
}

}  // namespace

void TForm1::InitializeDx() {
  SetCurrentDir(GetProgramFolder());
  LayoutScaleX = static_cast<float>(ScreenWidth / 1600.0);
  LayoutScaleY = static_cast<float>(ScreenHeight / 1200.0);
  SetMenuLayout();
  // Every start builds the list and runs the official check afresh: an earlier start may have
  // stopped at a level file it could not read, after an Id that did not match.
  LevelList.clear();
  LevelFilesOk = true;
  ListLevels();
  if (!LevelFilesOk) {
    MessageBoxA(nullptr, "Level files are corrupted.", "Information", MB_OK | MB_ICONINFORMATION);
    return;
  }

  // The pictures are decoded while the device is made and the first assets load; each is
  // still asked for, and reports its failure, at its own place in the manifest.
  PreloadStartPictures(TextureDir);
  FailureLabel.clear();
  LoadingSteps = 0;
  tstart started = tstart::Ended;
  try {
    started = CreateAndLoad(*this);
  } catch (const std::exception&) {
    MessageBoxA(nullptr, ("Initialization error " + FailureLabel).c_str(),
                Application.Title.c_str(), MB_OK);
  }
  // Whatever was not asked for (the loading ended early) is let go.
  PreloadTextures({});
  if (started != tstart::Ready) {
    ReleaseEngine();
    Application.Terminate();
    return;
  }
  try {
    RunGame(*this);
  } catch (...) {
    // The setup dialog's handler shows the error, and the dialog stays for another start.
    GiveUpEngine();
    throw;
  }
  QuitGame();
}
