// Game: the program's entry. Prepares the number format, the working folder and the storage
// folders, fills the player slots, makes the setup dialog (the main window), reads the
// settings file, makes the hidden game form, and hands over to the message loop, in which the
// game runs from the dialog's start button. No arguments, no environment of its own.
#include <clocale>
#include <cstdio>
#include <string>

#include "engine/object3d.h"
#include "engine/storagepath.h"
#include "flow/setupfile.h"
#include "platform/forms/forms.h"
#include "platform/win32/application.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "startup/unit2.h"
#include "world/players.h"
#include "world/unit1.h"

namespace {

void ErrorBox(const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

int Game() {
  // Without an X display there is no dialog to show: say so once, before anything is read,
  // written or deleted.
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "Tarnwick: no X display to show the setup dialog on (DISPLAY is not set or "
                 "does not answer)\n");
    return 1;
  }
  // Every number in the data files is written and read with "." as decimal separator.
  std::setlocale(LC_NUMERIC, "C");
  if (!SetCurrentDir(GetProgramFolder())) {
    ErrorBox("Cannot change to game directory.");
    return 1;
  }
  if (!InitStoragePath("Tarnwick")) return 1;
  if (!ForceDirectories(StorageFolder + "lvl\\")) {
    ErrorBox("Unable to create level save game directory " + StorageFolder + "lvl\\.");
    return 1;
  }
  if (!ForceDirectories(StorageFolder + "customlvl\\")) {
    ErrorBox("Unable to create custom level save game directory " + StorageFolder + "customlvl\\" +
             ".");
    return 1;
  }
  ResetPlayers();
  LoadPlayers();

  Application.Title = "Tarnwick";
  CreateObjectCaches();
  Form2 = new TForm2;
  int result = 0;
  try {
    LoadSetup(StorageFolder + "setup.xml");
  } catch (const EInOutError& e) {
    // A settings file that exists but cannot be read ends the program with the system's word.
    std::fprintf(stderr, "Tarnwick: %s\n", e.what());
    ErrorBox(e.what());
    result = 1;
  }
  if (result == 0) {
    Form1 = new TForm1;
    Form1->FormCreate();
    Application.Run();
  }
  delete Form1;
  Form1 = nullptr;
  delete Form2;
  Form2 = nullptr;
  FreeObjectCaches();
  return result;
}

}  // namespace

int main() { return Game(); }
