/*
 * Reads the keyboard and game pads through DirectInput 8, turns their raw states into control
 * codes, and sets up the mouse. tdinput is the front: InitDevices fills the shared globals
 * Keyboard, GamePads and DirectInputObject, and its other methods forward to them. An Update takes
 * a snapshot, and the queries only read the last one, so UpdateKeyboard has to run before a frame
 * asks about keys or pads. Both teardown paths drop the devices before the DirectInput object.
 */
#include "engine/dinput.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/win32/msgbox.h"

std::unique_ptr<tkeyboard> Keyboard;
std::vector<std::unique_ptr<tgamepad>> GamePads;
int InputSensitivity = 70;
HWND InputWindow = nullptr;
IDirectInput8* DirectInputObject = nullptr;

namespace {

// Releases the DirectInput object after the devices when the program ends.
struct Finalization {
  // This object is defined after Keyboard and GamePads, so it is destroyed before them and can
  // still empty them.
  ~Finalization() {
    GamePads.clear();
    Keyboard.reset();
    if (DirectInputObject) DirectInputObject->Release();
    DirectInputObject = nullptr;
  }
} finalization;

std::array<std::string, 238> MakeKeyNames() {
  std::array<std::string, 238> n;
  // Writes names to consecutive key codes without a bounds check: run(2, ...) puts "1" at 2 and
  // "BACK SPACE" at 14. The last run ends at 237, the final slot. Codes outside the runs keep an
  // empty name.
  auto run = [&n](int first, std::initializer_list<const char*> names) {
    for (const char* s : names) n[first++] = s;
  };
  run(2, {"1",          "2",   "3", "4", "5", "6", "7", "8", "9", "0", "-", "=",
          "BACK SPACE", "TAB", "Q", "W", "E", "R", "T", "Y", "U", "I", "O"});
  run(26, {"(",           ")",        "ENTER",      "LEFT CTRL", "A",        "S", "D",
           "F",           "G",        "H",          "J",         "K",        "L", ";",
           "APOSTROPHE",  "GRAVE",    "LEFT SHIFT", "\\",        "Z",        "X", "C",
           "V",           "B",        "N",          "M",         ",",        ".", "/",
           "RIGHT SHIFT", "NUMPAD *", "LEFT MENU",  "SPACE",     "CAPS LOCK"});
  run(63, {"F5",       "F6",          "F7",
           "F8",       "F9",          "F10",
           "NUM LOCK", "SCROLL LOCK", "NUMPAD 7",
           "NUMPAD 8", "NUMPAD 9",    "NUMPAD -",
           "NUMPAD 4", "NUMPAD 5",    "NUMPAD 6",
           "NUMPAD +", "NUMPAD 1",    "NUMPAD 2",
           "NUMPAD 3", "NUMPAD 0",    "NUMPAD DECIMAL"});
  run(86, {"OEM 102", "F11", "F12"});
  run(100, {"F13", "F14", "F15"});
  run(153, {"NEXT TRACK"});
  run(156, {"NUMPAD ENTER", "RIGHT CTRL"});
  run(160, {"MUTE", "CALCULATOR", "PLAY PAUSE"});
  run(164, {"MEDIA STOP"});
  run(174, {"VOLUME DOWN"});
  run(176, {"VOLUME UP"});
  run(178, {"WEB HOME", "NUMPAD COMMA"});
  run(181, {"NUMPAD /"});
  run(183, {"SYS RQ", "RIGHT ALT"});
  run(197, {"PAUSE"});
  run(199, {"HOME", "UP ARROW", "PAGE UP"});
  run(203, {"LEFT ARROW"});
  run(205, {"RIGHT ARROW"});
  run(207, {"END", "DOWN ARROW", "PAGE DOWN", "INSERT", "DELETE"});
  run(219, {"LEFT WINDOWS", "RIGHT WINDOWS", "APP MENU", "POWER", "SLEEP"});
  run(229, {"WEB SEARCH", "WEB FAVORITES", "WEB REFRESH", "WEB STOP", "WEB FORWARD", "WEB BACK",
            "MY COMPUTER", "MAIL", "MEDIA SELECT"});
  return n;
}

// The index is the control code that TakeState also uses. Axis a takes 1 + 2a for minus and 2 + 2a
// for plus, so the X-axis has 1 and 2 and the last axis 11 and 12; Button 1 is 17 and Button 32 is
// 48.
std::array<std::string, 49> MakePadControlNames() {
  std::array<std::string, 49> n;
  const char* axes[6] = {"X-axis",        "Y-axis",        "Z-axis",
                         "Rotate X-axis", "Rotate Y-axis", "Rotate Z-axis"};
  n[0] = "<choose>";
  for (int a = 0; a < 6; ++a) {
    n[1 + 2 * a] = std::string(axes[a]) + " -";
    n[2 + 2 * a] = std::string(axes[a]) + " +";
  }
  n[PadPovUp] = "POV Up";
  n[PadPovRight] = "POV Right";
  n[PadPovDown] = "POV Down";
  n[PadPovLeft] = "POV Left";
  for (int b = 1; b <= 32; ++b) n[16 + b] = "Button " + std::to_string(b);
  return n;
}

constexpr int KeyBackspace = 14;
constexpr int KeyEnter = 28;
constexpr int KeyLeftShift = 42;
constexpr int KeyRightShift = 54;

// Pads keep answering DIERR_INPUTLOST while their input is being taken back; the frame loop
// must go on, so re-acquisition is tried a few times per update only.
constexpr int MaxReacquire = 8;

// Marks the axes a pad really has. TakeState skips the others, because an absent axis reads 0 and
// would look like a full push to the minus side. The pad being filled is the last in GamePads, so
// EnumPadsCallback must add it first.
BOOL EnumPadObjectsCallback(const DIDEVICEOBJECTINSTANCEA* obj, void*) {
  const GUID* axes[6] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                         &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
  tgamepad& pad = *GamePads.back();
  for (int a = 0; a < 6; ++a)
    if (obj->guidType == *axes[a]) pad.HasAxis[a] = true;
  return DIENUM_CONTINUE;
}

// Adds one entry per attached pad. A pad whose device cannot be created still gets its place in
// GamePads, with a null Device that makes its Update return at once.
BOOL EnumPadsCallback(const DIDEVICEINSTANCEA* inst, void*) {
  GamePads.push_back(std::make_unique<tgamepad>());
  tgamepad& pad = *GamePads.back();
  IDirectInputDevice8* device = nullptr;
  if (FAILED(DirectInputObject->CreateDevice(inst->guidInstance, &device, nullptr)))
    device = nullptr;
  pad.Device = device;
  pad.Name = inst->tszProductName;
  pad.Id = GUIDToString(inst->guidInstance);
  if (device) {
    DIDEVCAPS caps{};
    // DirectInput refuses the call unless the structure's size is filled in.
    caps.dwSize = sizeof caps;
    device->GetCapabilities(&caps);
    // DIJOYSTATE has room for 4 POVs and 32 buttons, so these limits keep TakeState inside its
    // arrays: a pad with 40 buttons is read up to the 32nd.
    pad.POVCount = static_cast<int>(std::min<DWORD>(caps.dwPOVs, 4));
    pad.ButtonCount = static_cast<int>(std::min<DWORD>(caps.dwButtons, 32));
    device->SetDataFormat(&c_dfDIJoystick);
    // Foreground access can be lost whenever the window loses focus. The pad is not acquired here;
    // Update does that when its Poll fails.
    device->SetCooperativeLevel(InputWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    device->EnumObjects(EnumPadObjectsCallback, nullptr, DIDFT_ALL);
  }
  return DIENUM_CONTINUE;
}

}  // namespace

const std::array<std::string, 238> KeyNames = MakeKeyNames();
const std::array<std::string, 49> PadControlNames = MakePadControlNames();
// Runs parallel to TypeKeyChars: code 30 at index 0 types 'a', code 57 at index 26 the space. A
// change to one table needs the same change in the other.
const std::array<int, 37> TypeKeyCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
                                          57, 11, 2,  3,  4,  5,  6,  7,  8,  9,  10};
const char TypeKeyChars[38] = "abcdefghijklmnopqrstuvwxyz 0123456789";

// ---- tbasegamepad ----

tbasegamepad::~tbasegamepad() {
  if (Device) Device->Release();
}

// ---- tgamepad ----

tgamepad::tgamepad() {}

void tgamepad::Update() {
  if (!Device) return;
  // Half the width of the dead zone around the centre 32767. Sensitivity 70 gives d = 9830 and
  // thresholds 22937 and 42597; 100 gives d = 0, so the slightest movement counts.
  int d = ((100 - InputSensitivity) * 32767) / 100;
  LowThreshold = 32767 - d;
  HighThreshold = 32767 + d;
  // Cleared before reading, so a pad that does not answer has nothing pressed. Buttons and POV
  // directions keep the value 1.0.
  Pressed.fill(false);
  Values.fill(1.0f);
  if (FAILED(Device->Poll())) {
    HRESULT hr = Device->Acquire();
    for (int n = 0; hr == DIERR_INPUTLOST && n < MaxReacquire; ++n) hr = Device->Acquire();
  }
  DIJOYSTATE state;
  if (FAILED(Device->GetDeviceState(sizeof state, &state))) return;
  TakeState(state);
}

void tgamepad::TakeState(const DIJOYSTATE& state) {
  const LONG axes[6] = {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz};
  for (int a = 0; a < 6; ++a) {
    if (!HasAxis[a]) continue;
    int m = 1 + 2 * a, p = m + 1;
    double v = axes[a];
    // Scales the way from threshold to end stop to 0..1. With a low threshold of 22937, position
    // 11469 gives 11468 / 22936 = 0.5. Only the top is capped: a centred stick gives about -0.43
    // on both sides, so the value counts only while Pressed is set.
    double low = (LowThreshold - v) / (LowThreshold - 1.0);
    double high = (v - HighThreshold) / (65534.0 - HighThreshold);
    Values[m] = static_cast<float>(low > 1.0 ? 1.0 : low);
    Values[p] = static_cast<float>(high > 1.0 ? 1.0 : high);
    if (axes[a] < LowThreshold)
      Pressed[m] = true;
    else if (axes[a] > HighThreshold)
      Pressed[p] = true;
  }
  for (int i = 0; i < ButtonCount; ++i)
    if (state.rgbButtons[i] != 0) Pressed[PadFirstButton + i] = true;
  for (int h = 0; h < POVCount; ++h) {
    // A centred POV reports -1, which shows only after the cast to a signed type.
    int32_t pov = static_cast<int32_t>(state.rgdwPOV[h]);
    if (pov < 0) continue;  // centred
    // The angle is in hundredths of a degree, clockwise from up, so each step is 45 degrees: 9000
    // / 4500 = 2 is right, and 4500 gives 1, up and right together. Results of 8 and more press
    // nothing.
    switch (pov / 4500) {
      case 0:
        Pressed[PadPovUp] = true;
        break;
      case 1:
        Pressed[PadPovUp] = Pressed[PadPovRight] = true;
        break;
      case 2:
        Pressed[PadPovRight] = true;
        break;
      case 3:
        Pressed[PadPovRight] = Pressed[PadPovDown] = true;
        break;
      case 4:
        Pressed[PadPovDown] = true;
        break;
      case 5:
        Pressed[PadPovDown] = Pressed[PadPovLeft] = true;
        break;
      case 6:
        Pressed[PadPovLeft] = true;
        break;
      case 7:
        Pressed[PadPovLeft] = Pressed[PadPovUp] = true;
        break;
      default:
        break;
    }
  }
}

bool tgamepad::IsPressed(int code) {
  if (code >= 0 && code <= PadLastButton) return Pressed[code];
  if (code == PadAnyButton)
    return std::any_of(Pressed.begin() + PadFirstButton, Pressed.end(), [](bool b) { return b; });
  return false;
}

void tgamepad::WaitRelease(int code) {
  // Polls without a pause and blocks the caller. A failed read also ends the wait, because Update
  // has cleared Pressed by then.
  do Update();
  while (IsPressed(code));
}

int tgamepad::PressedControl() {
  // Counts down so that a held button wins over an axis that is also off centre. 0 means nothing
  // is pressed and is the "<choose>" entry.
  for (int c = PadLastButton; c >= 1; --c)
    if (Pressed[c]) return c;
  return 0;
}

std::string tgamepad::ControlName(int code) {
  return code >= 0 && code <= PadLastButton ? PadControlNames[code] : std::string();
}

float tgamepad::ControlValue(int code) {
  return code >= 0 && code <= PadLastButton ? Values[code] : 0.0f;
}

// ---- tkeyboard ----

tkeyboard::tkeyboard(HWND window, bool immediate, IDirectInput8* directInput)
    : Immediate(immediate), Window(window), DirectInput(directInput) {
  Name = "Keyboard";
  Id = "keyboard";
  Values.fill(0.0f);
  // Kept local until set-up has succeeded, so a non-null Device means a usable keyboard;
  // InitDevices tests exactly that.
  IDirectInputDevice8* device = nullptr;
  if (!DirectInput || FAILED(DirectInput->CreateDevice(GUID_SysKeyboard, &device, nullptr))) return;
  device->SetDataFormat(&c_dfDIKeyboard);
  device->SetCooperativeLevel(Window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  if (!Immediate) {
    DIPROPDWORD prop{};
    prop.diph.dwSize = sizeof prop;
    prop.diph.dwHeaderSize = sizeof prop.diph;
    prop.diph.dwObj = 0;
    prop.diph.dwHow = DIPH_DEVICE;
    // The buffer must be sized before Acquire. Matching Events lets one GetDeviceData call empty
    // it.
    prop.dwData = static_cast<DWORD>(Events.size());
    if (FAILED(device->SetProperty(DIPROP_BUFFERSIZE, &prop.diph))) {
      device->Release();
      return;
    }
  }
  device->Acquire();
  Device = device;
}

void tkeyboard::Update() {
  if (!Device) return;
  Values.fill(1.0f);
  if (Immediate) {
    // A failed read, as after a loss of focus, only acquires the keyboard again; fresh keys arrive
    // with the next Update.
    if (FAILED(Device->GetDeviceState(static_cast<DWORD>(State.size()), State.data())))
      Device->Acquire();
  } else {
    // Goes in as the capacity of Events and comes back as the number of events read.
    DWORD count = static_cast<DWORD>(Events.size());
    HRESULT hr = Device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), Events.data(), &count, 0);
    EventCount = static_cast<int>(count);
    if (FAILED(hr)) Device->Acquire();
  }
}

bool tkeyboard::IsPressed(int code) {
  return code >= 0 && code <= 255 && (State[code] & 0x80) != 0;
}

void tkeyboard::WaitRelease(int code) {
  do Update();
  while (IsPressed(code));
}

int tkeyboard::PressedControl() {
  // Starts at the last code KeyNames can name, and the highest held key wins: LEFT SHIFT (42) with
  // A (30) returns 42.
  for (int c = 237; c >= 1; --c)
    if (State[c] & 0x80) return c;
  return 0;
}

std::string tkeyboard::ControlName(int code) {
  return code >= 0 && code < static_cast<int>(KeyNames.size()) ? KeyNames[code] : std::string();
}

float tkeyboard::ControlValue(int code) {
  return code >= 0 && code < static_cast<int>(Values.size()) ? Values[code] : 0.0f;
}

// ---- tdinput ----

tdinput::~tdinput() {
  if (Mouse) Mouse->Release();
}

// Immediate mode fills State, which the key queries read.
bool tdinput::Init(HWND window, void* direct3d) { return InitDevices(window, direct3d, true); }

bool tdinput::InitDevices(HWND window, void* direct3d, bool immediate) {
  auto fail = [] {
    MessageBoxA(nullptr, "Unable to initialize DirectX8", "Error", MB_OK | MB_ICONERROR);
    return false;
  };
  Direct3D = direct3d;
  InputWindow = window;
  void* created = nullptr;
  // Created before anything old is dropped, so a failure here leaves the earlier devices in place.
  if (FAILED(
          DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr)))
    return fail();
  UnacquireAll();
  // A second set-up replaces every device of the first before its DirectInput object goes.
  GamePads.clear();
  Keyboard.reset();
  if (Mouse) Mouse->Release();
  Mouse = nullptr;
  if (DirectInputObject) DirectInputObject->Release();
  DirectInputObject = static_cast<IDirectInput8*>(created);

  Keyboard = std::make_unique<tkeyboard>(window, immediate, DirectInputObject);
  if (!Keyboard->Device) return fail();

  IDirectInputDevice8* mouse = nullptr;
  if (FAILED(DirectInputObject->CreateDevice(GUID_SysMouse, &mouse, nullptr))) return fail();
  Mouse = mouse;
  Mouse->SetDataFormat(&c_dfDIMouse);
  // Shared background access leaves the Windows cursor and other programs their mouse input.
  Mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  Mouse->Acquire();

  // Pads are optional: with none attached GamePads stays empty and set-up still succeeds.
  EnumeratePads();
  return true;
}

// Refreshes the pads too, so one call covers every query of a frame.
void tdinput::UpdateKeyboard() {
  if (Keyboard) Keyboard->Update();
  UpdatePads();
}

void tdinput::UpdatePads() {
  for (auto& pad : GamePads) pad->Update();
}

bool tdinput::IsKeyDown(int code) { return Keyboard && Keyboard->IsPressed(code); }

int tdinput::PressedKey() { return Keyboard ? Keyboard->PressedControl() : 0; }

void tdinput::WaitKeyRelease(int code) {
  if (Keyboard) Keyboard->WaitRelease(code);
}

bool tdinput::IsPadDown(int code) {
  for (auto& pad : GamePads)
    if (pad->IsPressed(code)) return true;
  return false;
}

int tdinput::PressedPadControl() {
  int result = 0;
  for (auto& pad : GamePads) {
    int c = pad->PressedControl();
    // The last pad with something pressed wins.
    if (c != 0) result = c;
  }
  return result;
}

void tdinput::WaitPadRelease(int code) {
  do UpdatePads();
  while (IsPadDown(code));
}

// The highest valid pad index, -1 without pads.
int tdinput::PadHigh() { return static_cast<int>(GamePads.size()) - 1; }

std::string tdinput::PadControlName(int code) {
  return code >= 0 && code <= PadLastButton ? PadControlNames[code] : std::string();
}

// The lower limit also protects TakeState's divisions: at 0 the high threshold would be 65534 and
// its divisor 0.
void tdinput::SetSensitivity(int value) { InputSensitivity = std::clamp(value, 30, 100); }

int tdinput::GetSensitivity() { return InputSensitivity; }

void tdinput::EnumeratePads() {
  // InputSensitivity is a global that can be set directly, so it is brought into range before the
  // pads use it.
  SetSensitivity(InputSensitivity);
  GamePads.clear();
  if (DirectInputObject)
    DirectInputObject->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumPadsCallback, nullptr,
                                   DIEDFL_ATTACHEDONLY);
}

IDirectInput8* tdinput::GetDirectInput() {
  // The caller gets a reference of its own and must release it.
  if (DirectInputObject) DirectInputObject->AddRef();
  return DirectInputObject;
}

bool tdinput::TypeName(std::string& s, int maxLength) {
  if (!Keyboard) return false;
  tkeyboard& kb = *Keyboard;
  // One press types one character: holding A adds 'a' once and stores 30, and later calls return
  // here until A is up. Enter is not looked at meanwhile either.
  if (kb.IsPressed(kb.LastTypedKey)) return false;
  kb.LastTypedKey = 0;
  bool shift = kb.IsPressed(KeyLeftShift) || kb.IsPressed(KeyRightShift);
  for (size_t i = 0; i < TypeKeyCodes.size(); ++i) {
    int code = TypeKeyCodes[i];
    if (!kb.IsPressed(code)) continue;
    // At full length the key is still remembered below, but adds nothing.
    if (static_cast<int>(s.size()) < maxLength) {
      char c = TypeKeyChars[i];
      s += shift ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    kb.LastTypedKey = code;
  }
  // Runs after the letters, so Backspace pressed together with a letter removes that letter.
  if (kb.IsPressed(KeyBackspace)) {
    if (!s.empty()) s.pop_back();
    kb.LastTypedKey = KeyBackspace;
  }
  return kb.IsPressed(KeyEnter);
}

void tdinput::Release() { UnacquireAll(); }

void tdinput::UnacquireAll() {
  if (!DirectInputObject) return;
  // Unacquire keeps the device, so the keyboard's next Update fails to read and acquires it again.
  if (Keyboard && Keyboard->Device) Keyboard->Device->Unacquire();
  if (Mouse) Mouse->Unacquire();
}
