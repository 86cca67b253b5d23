/*
 * Runs the setup dialog: it lists the display modes and depth formats the adapter offers, enables
 * the start button only for a mode the device accepts, and on start copies the choices into the
 * game's globals. List positions tie the data together, as modes runs parallel to combo and
 * DepthFormats to depthbuffer, so each pair must change together. Handlers make a Direct3D object
 * for their queries and release it afterwards. A new mode refills the depth list, because the
 * formats are checked against the mode's colour format, and then validates the mode again.
 */
#include "startup/unit2.h"

#include "engine/settings.h"
#include "engine/sharedvalues.h"
#include "engine/storagepath.h"
#include "flow/driver.h"
#include "platform/d3d8/window.h"
#include "platform/win32/application.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/shellapi.h"
#include "world/unit1.h"

// Shared by FillDepthList and ValidateMode, which both refill it; AddDepthFormat takes the adapter
// ordinal and device type for its check from here.
D3DCAPS8 AdapterCaps{};
// Entry i is the format behind line i of the depthbuffer list.
std::vector<int32_t> DepthFormats;
TForm2* Form2 = nullptr;
const char* const MakerHomePage = HomePageFile;

namespace {
std::function<void()> StartGameHook;

// The texture folder of the texture size the list holds: gfx2048\ for its second item,
// else (the first item, or none) gfx1024\.
const char* HeldTextureDir(TComboBox& texturesize) {
  return texturesize.ItemIndex() == 1 ? "gfx2048\\" : "gfx1024\\";
}
}  // namespace

void SetStartGameHook(std::function<void()> hook) { StartGameHook = std::move(hook); }

void SelectComboText(TComboBox& list, const std::string& text) {
  const int i = list.FindString(text);
  if (i >= 0) list.SetItemIndex(i);
}

// A 1024x768 mode in D3DFMT_X8R8G8B8 reads "1024x768 (32 bit colors)". The line is also a key:
// comboChange keeps it in ModeText and FormActivate finds the mode by it, so new wording would no
// longer match a stored choice.
std::string ModeLine(const D3DDISPLAYMODE& mode) {
  const char* colours = mode.Format == D3DFMT_X8R8G8B8 ? "(32 bit colors)"
                        : mode.Format == D3DFMT_R5G6B5 ? "(16 bit colors)"
                                                       : "(??? colors)";
  return std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + " " + colours;
}

TForm2::TForm2() {
  CreateFormWindow(318, 370, "Tarnwick - Setup");
  // The controls in tab order.
  combo = std::make_unique<TComboBox>(*this, 8, 192, 297, [this] { comboChange(); });
  depthbuffer = std::make_unique<TComboBox>(*this, 8, 240, 297, [this] { depthbufferChange(); });
  Adapter = std::make_unique<TComboBox>(*this, 8, 144, 297, [this] { AdapterChange(); });
  texturesize = std::make_unique<TComboBox>(*this, 8, 288, 297);
  BitBtn1 = std::make_unique<TButton>(*this, "Create Levels", 8, 16, 145, 41, false, 8,
                                      [this] { BitBtn1Click(); });
  BitBtn2 = std::make_unique<TButton>(*this, "Read the Manual", 160, 16, 145, 41, false, 8,
                                      [this] { BitBtn2Click(); });
  button1 = std::make_unique<TButton>(*this, "Start the Game", 160, 320, 145, 41, true, 8,
                                      [this] { Button1Click(); });
  button3 = std::make_unique<TButton>(*this, "Visit Quillon's Home Page !", 8, 64, 297, 41, false,
                                      10, [this] { Button3Click(); });
  TLabel(*this, "Adapter", 8, 128, true);
  TLabel(*this, "Display Mode", 8, 176, true);
  TLabel(*this, "Depth Buffering Mode", 8, 224, true);
  TLabel(*this, "Texture size", 8, 272, true);
  TBevel(*this, 8, 120, 297, 2);
  OnActivate = [this] { FormActivate(); };
  // While the player looks at the dialog, the device's first present is compiled for the mode
  // it holds.
  Application.OnIdle = [this] {
    const int m = combo->ItemIndex();
    if (m >= 0)
      PrepareDeviceContext(modes[static_cast<size_t>(m)].Width,
                           modes[static_cast<size_t>(m)].Height);
  };
  // FormCreate fills and reads the lists and the start button, so it runs only after the controls
  // exist.
  RunEvent([this] { FormCreate(); });
}

TForm2::~TForm2() {
  // The idle handler captures this form and reads its list and modes, so it is removed before they
  // go.
  Application.OnIdle = nullptr;
  FormDestroy();
  ReleaseD3D();
}

bool TForm2::MakeD3D() {
  ReleaseD3D();
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  return d3d != nullptr;
}

// Clearing the pointer lets this be called with nothing held, as MakeD3D does first each time.
void TForm2::ReleaseD3D() {
  if (d3d) d3d->Release();
  d3d = nullptr;
}

void TForm2::FormCreate() {
  // Centres the window: a width of 318 on a screen 1920 wide gives x = 960 - 159 = 801.
  SetPosition(ScreenPixelsWide() / 2 - Width() / 2, ScreenPixelsHigh() / 2 - Height() / 2);
  // One adapter: the default one, which every other choice counts from.
  if (MakeD3D()) {
    D3DADAPTER_IDENTIFIER8 id{};
    if (d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id) == D3D_OK)
      Adapter->Add(id.Description);
  }
  Adapter->SetItemIndex(0);
  if (d3d && Adapter->ItemIndex() >= 0) FillModeList(static_cast<UINT>(Adapter->ItemIndex()));
  FillDepthList();
  ReleaseD3D();
  combo->SetItemIndex(0);
  ValidateMode();
}

void TForm2::FormDestroy() { modes.clear(); }

// Each mode is written at modes[listed], but listed advances only when the mode is kept, so the
// next one overwrites a rejected one. Given 800x600 twice in the same format and then 512x384,
// only the first stays: the second repeats it, the third is too small, and the final resize leaves
// one entry.
void TForm2::FillModeList(UINT adapter) {
  combo->Clear();
  modes.clear();
  if (!d3d) return;
  const UINT n = d3d->GetAdapterModeCount(adapter);
  modes.resize(n);
  size_t listed = 0;
  D3DDISPLAYMODE previous{};
  for (UINT m = 0; m < n; ++m) {
    D3DDISPLAYMODE mode{};
    if (d3d->EnumAdapterModes(adapter, m, &mode) != D3D_OK) continue;
    modes[listed] = mode;
    const bool repeat = m > 0 && mode.Width == previous.Width && mode.Height == previous.Height &&
                        mode.Format == previous.Format;
    // Updated before the size test, so a repeat is judged against the last mode read, whether or
    // not that one was listed.
    previous = mode;
    if (repeat || mode.Width < 640 || mode.Width > 1600 || mode.Height < 480 || mode.Height > 1200)
      continue;
    combo->Add(ModeLine(mode));
    ++listed;
  }
  // The listed modes occupy the first entries, in list order.
  modes.resize(listed);
}

void TForm2::FillDepthList() {
  depthbuffer->Clear();
  DepthFormats.clear();
  const bool modeSelected = combo->ItemIndex() >= 0;
  // The capabilities must be read before the AddDepthFormat calls below, which use them.
  if (modeSelected && d3d && Adapter->ItemIndex() >= 0)
    d3d->GetDeviceCaps(static_cast<UINT>(Adapter->ItemIndex()), D3DDEVTYPE_HAL, &AdapterCaps);
  AddDepthFormat(D3DFMT_D24S8, "24-bit Z-buffer and 8-bit stencil shadow.");
  AddDepthFormat(D3DFMT_D24X4S4, "24-bit Z-buffer and 4-bit stencil shadow.");
  AddDepthFormat(D3DFMT_D15S1, "15-bit Z-buffer and 1-bit stencil shadow.");
  AddDepthFormat(D3DFMT_D32, "32-bit Z-buffer.");
  AddDepthFormat(D3DFMT_D24X8, "24-bit Z-buffer.");
  AddDepthFormatUnchecked(D3DFMT_D16, "16-bit Z-buffer.");
  depthbuffer->SetItemIndex(0);
  for (int i = depthbuffer->Count() - 1; i >= 0; --i)
    if (DepthFormats[static_cast<size_t>(i)] == DepthSetting) {
      depthbuffer->SetItemIndex(i);
      break;
    }
  if (depthbuffer->ItemIndex() >= 0)
    depthFormat = DepthFormats[static_cast<size_t>(depthbuffer->ItemIndex())];
}

// A format the device refuses is left out of both the list and DepthFormats, which keeps their
// positions aligned. Without a selected mode or a Direct3D object nothing is added.
void TForm2::AddDepthFormat(int32_t format, const std::string& label) {
  const int m = combo->ItemIndex();
  if (m < 0 || !d3d) return;
  if (d3d->CheckDeviceFormat(AdapterCaps.AdapterOrdinal, AdapterCaps.DeviceType,
                             modes[static_cast<size_t>(m)].Format, D3DUSAGE_DEPTHSTENCIL,
                             D3DRTYPE_SURFACE, static_cast<D3DFORMAT>(format)) != D3D_OK)
    return;
  depthbuffer->Add(label);
  DepthFormats.push_back(format);
}

// Asks the device nothing, so with a mode selected the depth list has this entry even when no
// Direct3D object could be made.
void TForm2::AddDepthFormatUnchecked(int32_t format, const std::string& label) {
  if (combo->ItemIndex() < 0) return;
  depthbuffer->Add(label);
  DepthFormats.push_back(format);
}

// Decides whether the start button is enabled. It makes its own Direct3D object, replacing one
// still held, and each path that made one releases it before returning.
void TForm2::ValidateMode() {
  const int m = combo->ItemIndex();
  if (m < 0 || Adapter->ItemIndex() < 0) {
    button1->SetEnabled(false);
    return;
  }
  if (!MakeD3D()) {
    button1->SetEnabled(false);
    return;
  }
  const UINT adapter = static_cast<UINT>(Adapter->ItemIndex());
  d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &AdapterCaps);
  if (AdapterCaps.MaxTextureWidth < 1024 || AdapterCaps.MaxTextureHeight < 1024) {
    button1->SetEnabled(false);
    const std::string text = "ERROR: Minimum texture size is 1024x1024. Adapter supports only " +
                             std::to_string(AdapterCaps.MaxTextureWidth) + "x" +
                             std::to_string(AdapterCaps.MaxTextureHeight) + ".";
    ReleaseD3D();
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    return;
  }
  texturesize->Clear();
  texturesize->Add("1024x1024");
  // Both sides must reach 2048: an adapter limited to 2048x1024 passes the minimum above but is
  // offered 1024x1024 only.
  if (AdapterCaps.MaxTextureWidth >= 2048 && AdapterCaps.MaxTextureHeight >= 2048)
    texturesize->Add("2048x2048");
  texturesize->SetItemIndex(TextureSizeIndex);
  const D3DFORMAT format = modes[static_cast<size_t>(m)].Format;
  // The mode's format is passed as both display and back buffer format, and FALSE asks about full
  // screen rather than a window.
  button1->SetEnabled(d3d->CheckDeviceType(adapter, D3DDEVTYPE_HAL, format, format, FALSE) ==
                      D3D_OK);
  ReleaseD3D();
}

// The stored texts are applied only when a settings file exists; a text that is not found leaves
// its list's selection as it was.
void TForm2::FormActivate() {
  if (FileExists(StorageFolder + "setup.xml")) {
    texturesize->SetItemIndex(TextureSizeIndex);
    SelectComboText(*combo, ModeText);
    SelectComboText(*Adapter, AdapterText);
  }
  // The depth list is rebuilt after the mode is selected, since the formats offered depend on that
  // mode. Should MakeD3D fail, FillDepthList copes with the null object.
  MakeD3D();
  FillDepthList();
  ReleaseD3D();
  // While the player looks at the dialog, the pictures of the start are decoded for the
  // texture size it holds; Start lets them go for the other size.
  PreloadStartPictures(HeldTextureDir(*texturesize));
}

void TForm2::comboChange() {
  if (combo->ItemIndex() >= 0) ModeText = combo->Item(combo->ItemIndex());
  MakeD3D();
  FillDepthList();
  ReleaseD3D();
  ValidateMode();
}

void TForm2::depthbufferChange() {
  if (depthbuffer->ItemIndex() >= 0)
    depthFormat = DepthFormats[static_cast<size_t>(depthbuffer->ItemIndex())];
  ValidateMode();
}

void TForm2::AdapterChange() {
  MakeD3D();
  if (Adapter->ItemIndex() >= 0) FillModeList(static_cast<UINT>(Adapter->ItemIndex()));
  FillDepthList();
  ReleaseD3D();
  combo->SetItemIndex(0);
  ValidateMode();
}

void TForm2::Button1Click() {
  // These positions index modes and DepthFormats below, so a negative one has to stop the start
  // here.
  const int m = combo->ItemIndex(), a = Adapter->ItemIndex(), d = depthbuffer->ItemIndex();
  if (m < 0 || a < 0 || d < 0) {
    MessageBoxA(nullptr, "Unable to initialize graphic mode", "Error", MB_OK | MB_ICONERROR);
    return;
  }
  depthFormat = DepthFormats[static_cast<size_t>(d)];
  const D3DDISPLAYMODE& mode = modes[static_cast<size_t>(m)];
  ScreenWidth = static_cast<int32_t>(mode.Width);
  ScreenHeight = static_cast<int32_t>(mode.Height);
  ScreenFormat = mode.Format;
  TextureDir = HeldTextureDir(*texturesize);
  DialogAdapter = a;
  DialogDisplay.Adapter = Adapter->Item(a);
  DialogDisplay.DepthFormat = depthFormat;
  DialogDisplay.TextureSize = texturesize->ItemIndex();
  // The globals above are already set at this point, so the hook or Form1 finds the player's
  // choices in place. Without a hook, Form1 must exist; Game() makes it before the message loop
  // runs.
  if (StartGameHook)
    StartGameHook();
  else
    Form1->InitializeDx();
  Close();
}

// The level editor is a program of its own that does not come with this game; when it is not
// in the program's folder the button does nothing, as for any missing item.
void TForm2::BitBtn1Click() {
  ShellExecuteA(Handle, "open", "levelkit.exe", nullptr, nullptr, SW_SHOWNORMAL);
}

// The name is looked up in the working folder, which Game() sets to the program's folder. The
// result is ignored, so a missing manual brings no message.
void TForm2::BitBtn2Click() {
  ShellExecuteA(Handle, "open", "manual.pdf", nullptr, nullptr, SW_SHOWNORMAL);
}

// The maker's page is the game's own, beside the manual; the shell opens it in the browser.
void TForm2::Button3Click() {
  ShellExecuteA(Handle, "open", MakerHomePage, nullptr, nullptr, SW_SHOWNORMAL);
}
