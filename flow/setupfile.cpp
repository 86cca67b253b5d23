#include "flow/setupfile.h"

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
};
// The order in which the bindings are written and read.
const tbinding Bindings[] = {
    {"Left", &KeyLeft, &PadLeft},
    {"Right", &KeyRight, &PadRight},
    {"Up", &KeyUp, &PadUp},
    {"Down", &KeyDown, &PadDown},
    {"Jump", &KeyJump, &PadJump},
    {"Fire", &KeyFire, &PadFire},
    {"Change", &KeyChange, &PadChange},
    {"Guide", &KeyGuide, &PadGuide},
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

void ReadSettings(const tnode* root) {
  const tnode* setup = NeedChild(root, "Setup");
  const tnode* screen = NeedChild(setup, "Screen");
  OptionalNumber(screen, "Zoom", Zoom);
  AdapterText = NeedChild(screen, "Adapter")->Text;
  ModeText = NeedChild(screen, "Mode")->Text;
  DepthSetting = Number(screen, "Depth");
  OptionalNumber(screen, "TextureSize", TextureSizeIndex);
  const tnode* volume = NeedChild(setup, "Volume");
  MusicVolume = Number(volume, "Music");
  EffectVolume = Number(volume, "Effect");
  const tnode* keys = NeedChild(setup, "Keys");
  for (const tbinding& b : Bindings) *b.Key = Number(keys, b.Name);
  if (const tnode* pad = setup->FindChild("GamePad", 0)) {
    for (const tbinding& b : Bindings) *b.Pad = Number(pad, b.Name);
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
  tnode* tree = LoadPlain(fileName);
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
