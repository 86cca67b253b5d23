#include "flow/setupfile.h"

#include <algorithm>

#include "engine/dinput.h"
#include "engine/settings.h"
#include "engine/wrapint.h"
#include "engine/xmlparser.h"
#include "flow/savetext.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"

namespace {
struct tbinding {
  const char* Name;
  int32_t* Key;
  int32_t* Pad;
  int32_t DefaultKey, DefaultPad;
};
// The order in which the bindings are written and read.
const tbinding Bindings[] = {
    {"Left", &KeyLeft, &PadLeft, DefaultKeys[0], DefaultPads[0]},
    {"Right", &KeyRight, &PadRight, DefaultKeys[1], DefaultPads[1]},
    {"Up", &KeyUp, &PadUp, DefaultKeys[2], DefaultPads[2]},
    {"Down", &KeyDown, &PadDown, DefaultKeys[3], DefaultPads[3]},
    {"Jump", &KeyJump, &PadJump, DefaultKeys[4], DefaultPads[4]},
    {"Fire", &KeyFire, &PadFire, DefaultKeys[5], DefaultPads[5]},
    {"Change", &KeyChange, &PadChange, DefaultKeys[6], DefaultPads[6]},
    {"Guide", &KeyGuide, &PadGuide, DefaultKeys[7], DefaultPads[7]},
};

void Tag(std::string& s, const char* name, int32_t value) {
  SaveTag(s, name, std::to_string(value));
}

// A text of the plain line: "<" and ">" would end it early and a line break would split it.
// Other bytes stay, so a display name keeps its own letters.
std::string PlainText(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    if (c >= 32 && c != '<' && c != '>') out += char(c);
  return out;
}

int32_t Number(const tnode* node, const char* name) {
  return Low32(NeedChild(node, name)->AsInt64());
}

// An optional number: the variable keeps its value when the element is absent.
void OptionalNumber(const tnode* node, const char* name, int32_t& into) {
  if (const tnode* n = node->FindChild(name, 0)) into = Low32(n->AsInt64());
}

// An edited file may hold anything: a volume or zoom outside 0..100 is brought to its end, and
// a key without a name or a pad code without a control (which nothing could press, and the
// setup screen could not show) gives the action its built-in binding back.
int32_t Percent(int32_t v) { return std::clamp(v, 0, 100); }

int32_t BindableKey(int32_t code, int32_t fallback) {
  const bool named = code >= 1 && code < static_cast<int32_t>(KeyNames.size()) &&
                     !KeyNames[static_cast<size_t>(code)].empty();
  return named ? code : fallback;
}

int32_t PadControl(int32_t code, int32_t fallback) {
  return code >= 0 && code < static_cast<int32_t>(PadControlNames.size()) ? code : fallback;
}

void ReadSettings(const tnode* root) {
  const tnode* setup = NeedChild(root, "Setup");
  const tnode* screen = NeedChild(setup, "Screen");
  OptionalNumber(screen, "Zoom", Zoom);
  Zoom = Percent(Zoom);
  AdapterText = NeedChild(screen, "Adapter")->Text;
  ModeText = NeedChild(screen, "Mode")->Text;
  DepthSetting = Number(screen, "Depth");
  OptionalNumber(screen, "TextureSize", TextureSizeIndex);
  const tnode* volume = NeedChild(setup, "Volume");
  MusicVolume = Percent(Number(volume, "Music"));
  EffectVolume = Percent(Number(volume, "Effect"));
  const tnode* keys = NeedChild(setup, "Keys");
  for (const tbinding& b : Bindings) *b.Key = BindableKey(Number(keys, b.Name), b.DefaultKey);
  if (const tnode* pad = setup->FindChild("GamePad", 0)) {
    for (const tbinding& b : Bindings) *b.Pad = PadControl(Number(pad, b.Name), b.DefaultPad);
    PadSensitivity = Number(pad, "Sensitivity");
  }
}
}  // namespace

std::string SetupDocument(const tsetupdisplay& display, int32_t sensitivity) {
  std::string s = "<Setup><Screen>";
  Tag(s, "Zoom", Zoom);
  // The two texts come from outside (the display driver's names): keep the line well formed.
  SaveTag(s, "Adapter", PlainText(display.Adapter));
  SaveTag(s, "Mode", PlainText(ModeText));
  Tag(s, "Depth", display.DepthFormat);
  Tag(s, "TextureSize", display.TextureSize);
  s += "</Screen><Keys>";
  for (const tbinding& b : Bindings) Tag(s, b.Name, *b.Key);
  s += "</Keys><GamePad>";
  for (const tbinding& b : Bindings) Tag(s, b.Name, *b.Pad);
  Tag(s, "Sensitivity", sensitivity);
  s += "</GamePad><Volume>";
  Tag(s, "Music", MusicVolume);
  Tag(s, "Effect", EffectVolume);
  s += "</Volume></Setup>";
  return s;
}

void SaveSetup(const std::string& fileName, const tsetupdisplay& display, int32_t sensitivity) {
  WriteFileAtomic(fileName, SetupDocument(display, sensitivity));
}

void LoadSetup(const std::string& fileName) {
  if (!FileExists(fileName)) return;
  tnode* tree = LoadPlain(fileName, SetupFileCap);
  bool damaged = false;
  try {
    if (!tree) throw EMissingElement{};
    ReadSettings(tree);
  } catch (const EMissingElement&) {
    damaged = true;
  } catch (const EConvertError&) {
    damaged = true;
  }
  tnode::FreeTree(tree);
  if (damaged) {
    MessageBoxA(nullptr, "setup.xml file is corrupted", "Error", MB_OK | MB_ICONERROR);
    DeleteFile(fileName);
  }
}
