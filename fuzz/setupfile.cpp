// The settings reader on any file: it must survive it, keep the zoom, the volumes and the
// bindings in their ranges, and whatever it took must save into a file that reads back the same,
// without the damage message.
#include "flow/setupfile.h"

#include <cstdint>
#include <cstdlib>

#include "engine/dinput.h"
#include "engine/settings.h"
#include "fuzztemp.h"
#include "platform/win32/errors.h"
#include "platform/win32/msgbox.h"

namespace {
std::string Snapshot() {
  std::string s = ModeText + "|" + AdapterText;
  for (int32_t v :
       {KeyLeft,      KeyRight, KeyUp,        KeyDown,         KeyJump,        KeyFire,
        KeyChange,    KeyGuide, PadLeft,      PadRight,        PadUp,          PadDown,
        PadJump,      PadFire,  PadChange,    PadGuide,        PadSensitivity, MusicVolume,
        EffectVolume, Zoom,     DepthSetting, TextureSizeIndex})
    s += "|" + std::to_string(v);
  return s;
}

bool InRange() {
  for (int32_t v : {Zoom, MusicVolume, EffectVolume})
    if (v < 0 || v > 100) return false;
  for (int32_t k : {KeyLeft, KeyRight, KeyUp, KeyDown, KeyJump, KeyFire, KeyChange, KeyGuide})
    if (k < 1 || k >= int32_t(KeyNames.size()) || KeyNames[size_t(k)].empty()) return false;
  for (int32_t p : {PadLeft, PadRight, PadUp, PadDown, PadJump, PadFire, PadChange, PadGuide})
    if (p < 0 || p >= int32_t(PadControlNames.size())) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int boxes = 0;
  SetMessageBoxHook([](const MessageBoxRecord&) { ++boxes; });
  const std::string file = FuzzFile("setup.xml", data, size);
  try {
    LoadSetup(file);
  } catch (const EInOutError&) {
    return 0;  // past the parser's limits: the game ends there, naming the file
  }
  if (!InRange()) abort();
  // Names that the writer has to clean are not expected to come back as they were.
  for (std::string* s : {&ModeText, &AdapterText}) {
    std::string clean;
    for (unsigned char c : *s)
      if (c >= 32 && c != '<' && c != '>') clean += char(c);
    *s = clean;
  }
  const std::string before = Snapshot();
  SaveSetup(file, {AdapterText, DepthSetting, TextureSizeIndex}, PadSensitivity);
  boxes = 0;
  LoadSetup(file);
  if (boxes != 0 || Snapshot() != before) abort();
  return 0;
}
