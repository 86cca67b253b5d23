#pragma once
// The settings file setup.xml: one plain line in the tag-tree syntax with the display choices,
// the zoom, the key and pad bindings, the pad sensitivity and the volumes
// (engine/settings.h holds the values).
#include <cstdint>
#include <string>

// The display choices as the setup dialog held them when the game was started; they are
// stored as they stand, for the dialog to re-select at the next start.
struct tsetupdisplay {
  std::string Adapter;      // text of the selected adapter
  int32_t DepthFormat = 0;  // the chosen depth-stencil D3DFORMAT number
  int32_t TextureSize = 0;  // index in the texture-size list
};

// The document SaveSetup writes: display choices from display, ModeText, Zoom, the bindings and
// volumes from the globals, and sensitivity (the input object's running value).
std::string SetupDocument(const tsetupdisplay& display, int32_t sensitivity);
// Writes SetupDocument to fileName (StorageFolder + "setup.xml" at quit), replacing the old
// file atomically; throws EInOutError when it cannot be written (the old file then survives).
void SaveSetup(const std::string& fileName, const tsetupdisplay& display, int32_t sensitivity);
// Reads fileName into the settings globals when it exists (nothing otherwise): Zoom,
// AdapterText, ModeText, DepthSetting, TextureSizeIndex, the volumes, the keys and, when the
// GamePad element is present, the pad bindings and PadSensitivity, each stored as soon as read
// (low 32 bits). Zoom and the volumes are brought into 0..100; a key code without a name or a
// pad code outside 0..48 gives that action its built-in binding. A document that does not parse,
// lacks a required element or holds a bad number shows the error box "setup.xml file is corrupted"
// and the file is deleted; values read before the fault stay, the rest keep their defaults. An
// unreadable file throws EInOutError.
void LoadSetup(const std::string& fileName);
