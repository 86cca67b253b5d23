/*
 * Implements the DirectInput 8 interfaces over SDL: keys and pads are read for real, while the
 * mouse exists but reads as zeros. DirectInput8Create starts SDL's joystick subsystem and returns
 * a DirectInput, whose CreateDevice hands out Device objects; a device needs SetDataFormat and
 * then Acquire before it can be read. Key changes are pushed: an SDL event watch stores them in
 * the one shared InputCore and queues them on acquired, buffered keyboards. Pad state is pulled
 * from SDL inside GetDeviceState. Poll, GetDeviceState and GetDeviceData each run Pump first, so
 * they work on fresh events.
 */
#include "platform/dinput8/dinput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "platform/dinput8/testdevices.h"

const GUID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The object GUIDs differ only in the low byte of Data1: n = 0xE0 gives 0xA36D02E0.
#define TARNWICK_OBJECT_GUID(n)                                                          \
  {                                                                                      \
    0xA36D0200 + (n), 0xC9F3, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } \
  }
const GUID GUID_XAxis = TARNWICK_OBJECT_GUID(0xE0);
const GUID GUID_YAxis = TARNWICK_OBJECT_GUID(0xE1);
const GUID GUID_ZAxis = TARNWICK_OBJECT_GUID(0xE2);
const GUID GUID_RzAxis = TARNWICK_OBJECT_GUID(0xE3);
const GUID GUID_Button = TARNWICK_OBJECT_GUID(0xF0);
const GUID GUID_POV = TARNWICK_OBJECT_GUID(0xF2);
const GUID GUID_RxAxis = TARNWICK_OBJECT_GUID(0xF4);
const GUID GUID_RyAxis = TARNWICK_OBJECT_GUID(0xF5);
#undef TARNWICK_OBJECT_GUID
const GUID GUID_Key = {
    0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Properties are named by small numbers cast to GUID references on the original platform;
// here they are ordinary values that no device or object GUID can equal.
const GUID DIPROP_BUFFERSIZE = {1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID DIPROP_RANGE = {4, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The object lists are empty because nothing here walks them. SetDataFormat recognises a format by
// its address, and GetDeviceState uses only dwDataSize, here one byte for each of 256 key codes.
const DIDATAFORMAT c_dfDIKeyboard = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, sizeof(DIJOYSTATE), 0, nullptr};

bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, 8) == 0;
}

// GUID_SysKeyboard, for example, gives {6F1D2B61-D5A0-11CF-BFC7-444553540000}.
std::string GUIDToString(const GUID& g) {
  // The text is 38 characters (32 digits, 4 hyphens, 2 braces), so 39 bytes with its terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

namespace {

constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207u);
// The answer of SetProperty and SetDataFormat on an acquired device: call Unacquire first, then
// change the setting.
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
// Acquire's answer for a foreground device while the game window lacks the focus.
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);

// SDL scancode (USB usage) to DirectInput key code, by physical position.
constexpr std::pair<int, int> kScancodeKeys[] = {
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},  // the ISO key in the same place
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},
    {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_MUTE, DIK_MUTE},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT},
    {SDL_SCANCODE_WWW, DIK_WEBHOME},
    {SDL_SCANCODE_MAIL, DIK_MAIL},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},
};

// Turns the pair list into a direct lookup by scancode. Scancodes without a pair stay 0, which
// readers take as "no key". Two scancodes may share a code (BACKSLASH and NONUSHASH do), and they
// then share one entry in the key state too.
const std::array<uint8_t, SDL_NUM_SCANCODES> kKeyOfScancode = [] {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  for (auto [sc, dik] : kScancodeKeys) t[sc] = static_cast<uint8_t>(dik);
  return t;
}();

class Device;

// The state shared by every DirectInput object and device of the process.
struct InputCore {
  int users = 0;        // DirectInput objects alive; SDL is started while there are any
  uint8_t keys[256]{};  // by key code, 0x80 = down
  // Starts false, so the game counts as focused until SDL reports a loss. Device::Blind reads it.
  bool focusLost = false;
  // Numbers buffered events across all keyboards, so one key press seen by two devices gets two
  // different numbers.
  DWORD sequence = 0;
  // Pointers without ownership: the Device constructor adds itself and the destructor takes itself
  // out.
  std::vector<Device*> keyboards;  // for buffered key events
  std::function<void()> pumpHook;
  bool failCreate = false;
};
// Never destroyed: devices held by other modules' globals are released after this module's
// own globals are gone.
InputCore& g = *new InputCore;

void PushKeyEvent(int code, bool down);

// Sees every event as it enters SDL's queue, whoever takes it out later.
int SDLCALL WatchEvents(void*, SDL_Event* e) {
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is no change of state, so it must not reach the buffers.
      if (e->key.repeat) break;
      int sc = e->key.keysym.scancode;
      int code = (sc >= 0 && sc < SDL_NUM_SCANCODES) ? kKeyOfScancode[sc] : 0;
      if (!code) break;
      bool down = e->type == SDL_KEYDOWN;
      // Only real changes pass. This also drops the late key-up of a key that the focus loss below
      // has already released, so each buffered press is matched by one release.
      if (((g.keys[code] & 0x80) != 0) == down) break;
      g.keys[code] = down ? 0x80 : 0;
      PushKeyEvent(code, down);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        g.focusLost = true;
        // The key-ups may go to another window from now on, so every held key is released here;
        // otherwise it would stay down until pressed again. The releases are buffered for
        // foreground devices as well, since Buffer does not look at the focus.
        for (int code = 0; code < 256; ++code)
          if (g.keys[code] & 0x80) {
            g.keys[code] = 0;
            PushKeyEvent(code, false);
          }
      } else if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        g.focusLost = false;
      }
      break;
    default:
      break;
  }
  // SDL ignores the result of an event watch; the event is queued whatever is returned.
  return 1;
}

// Takes in the system's events. Input events are consumed here (the watch has seen them);
// window, quit and other events stay queued for the layers that want them.
void Pump() {
  // The hook runs first, so events it pushes into SDL are taken in by this same call. A hook that
  // calls Poll or another pumping method enters Pump again.
  if (g.pumpHook) g.pumpHook();
  SDL_PumpEvents();
  // The range runs from key events through mouse, joystick, controller and touch events to
  // gestures. Nobody takes these out of the queue after this point, so without the flush they
  // would pile up.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
}

// The index is SDL's current device index, which shifts as pads come and go. SDL gives a replugged
// pad a new instance id, so a GUID saved before the replug no longer matches in CreateDevice.
GUID InstanceGuid(int index) {
  SDL_JoystickGUID sg = SDL_JoystickGetDeviceGUID(index);
  GUID id{};
  // The connection's instance id keeps two pads of one model apart.
  id.Data1 = static_cast<uint32_t>(SDL_JoystickGetDeviceInstanceID(index));
  // SDL's GUID is a plain byte array, so 16-bit parts are put together low byte first: bytes 34 12
  // become 0x1234.
  id.Data2 = static_cast<uint16_t>(sg.data[4] | (sg.data[5] << 8));
  id.Data3 = static_cast<uint16_t>(sg.data[6] | (sg.data[7] << 8));
  std::memcpy(id.Data4, sg.data + 8, 8);
  return id;
}

// Uses all 16 bytes of SDL's GUID and no instance id, so two pads of one model can share this
// value; CreateDevice does not accept it in place of the instance GUID.
GUID ProductGuid(int index) {
  SDL_JoystickGUID sg = SDL_JoystickGetDeviceGUID(index);
  GUID id{};
  id.Data1 = uint32_t(sg.data[0]) | uint32_t(sg.data[1]) << 8 | uint32_t(sg.data[2]) << 16 |
             uint32_t(sg.data[3]) << 24;
  id.Data2 = static_cast<uint16_t>(sg.data[4] | (sg.data[5] << 8));
  id.Data3 = static_cast<uint16_t>(sg.data[6] | (sg.data[7] << 8));
  std::memcpy(id.Data4, sg.data + 8, 8);
  return id;
}

// Entry i belongs to SDL axis i and to the LONG at offset 4 * i of DIJOYSTATE. EnumObjects,
// SetProperty and GetDeviceState all rely on this one order.
const GUID* const kAxisGuids[6] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                                   &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
const char* const kAxisNames[6] = {"X Axis",     "Y Axis",     "Z Axis",
                                   "X Rotation", "Y Rotation", "Z Rotation"};

// SDL's -32768..32767 onto [lo, hi], each half scaled on its own so that SDL's 0 is the
// centre exactly (32767 in the default range) and both ends are reached.
LONG ScaleAxis(int raw, LONG lo, LONG hi) {
  // In 64 bits, since hi - lo and the products below can exceed a LONG. For 0..65535 the centre is
  // 32767; for -1000..1000 it is 0.
  int64_t c = int64_t(lo) + (int64_t(hi) - lo) / 2;
  // The lower half has 32768 steps and the upper 32767, hence the two divisors. With 0..65535,
  // -32768 gives 0 and -16384 gives 16383; in the upper half 32767 gives 32767 + 32768 = 65535.
  if (raw < 0) return static_cast<LONG>(lo + (int64_t(raw) + 32768) * (c - lo) / 32768);
  return static_cast<LONG>(c + int64_t(raw) * (hi - c) / 32767);
}

// Directions are hundredths of a degree clockwise from up. A centred hat must be 0xFFFFFFFF,
// because 0 already means up.
DWORD PovFromHat(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return 0xFFFFFFFFu;
  }
}

class DirectInput;

enum class Kind { Keyboard, Mouse, Joystick };

// One keyboard, mouse or pad, told apart by kind_. It is counted by reference and its destructor
// is private, so Release is the way to end it. It holds a reference to its DirectInput, which
// therefore outlives it even if the program releases that first.
class Device final : public IDirectInputDevice8 {
 public:
  Device(DirectInput* parent, Kind kind, SDL_Joystick* joy);
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override;
  HRESULT GetCapabilities(DIDEVCAPS* caps) override;
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags) override;
  HRESULT SetProperty(REFGUID prop, const DIPROPHEADER* header) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                        DWORD flags) override;
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT Poll() override;

  void Buffer(int code, bool down);

 private:
  ~Device() override;
  // False for a keyboard or mouse, which have no joy_, so callers test the kind first.
  bool Attached() const { return joy_ && SDL_JoystickGetAttached(joy_); }
  // Exclusive foreground devices see nothing while the game window is in the background.
  bool Blind() const { return foreground_ && g.focusLost; }
  // Capped at 6, the length of rest_, rangeMin_ and rangeMax_, which are indexed by axis.
  int Axes() const { return joy_ ? std::min(SDL_JoystickNumAxes(joy_), 6) : 0; }
  // SDL reports an error as a negative count; it becomes 0, so loops and DWORD casts stay sound.
  int Buttons() const { return joy_ ? std::max(SDL_JoystickNumButtons(joy_), 0) : 0; }
  int Hats() const { return joy_ ? std::max(SDL_JoystickNumHats(joy_), 0) : 0; }

  uint32_t refs_ = 1;
  DirectInput* parent_;
  Kind kind_;
  // Owned: opened in CreateDevice, closed in the destructor, null unless the kind is Joystick.
  SDL_Joystick* joy_;
  // Null until SetDataFormat succeeds, then the address of one of the three global formats, so
  // nothing is freed.
  const DIDATAFORMAT* format_ = nullptr;
  // Changed only by Acquire and Unacquire. Losing the focus or the pad leaves it set: a blind
  // device reads as untouched, and an unplugged pad answers DIERR_INPUTLOST.
  bool acquired_ = false;
  bool foreground_ = false;
  // The most events kept between reads; 0 means unbuffered, and GetDeviceData then refuses.
  DWORD bufferSize_ = 0;
  bool overflow_ = false;
  std::deque<DIDEVICEOBJECTDATA> events_;
  // How each axis rests, learnt from its first value: triggers rest at SDL's bottom end.
  enum class Rest { Unknown, Centre, Bottom };
  // Filled by AxisValue once SDL has seen a first value, then fixed for the device's life.
  Rest rest_[6] = {Rest::Unknown, Rest::Unknown, Rest::Unknown,
                   Rest::Unknown, Rest::Unknown, Rest::Unknown};
  int AxisValue(int axis);
  LONG rangeMin_[6] = {0, 0, 0, 0, 0, 0};
  LONG rangeMax_[6] = {65535, 65535, 65535, 65535, 65535, 65535};
};

// Finds and makes devices. Each object stands for one successful SDL_InitSubSystem call made by
// DirectInput8Create, which its destructor pays back, so it must not be created without that call.
class DirectInput final : public IDirectInput8 {
 public:
  DirectInput() {
    // Only the first object installs the watch, or key events would be handled twice. The key
    // state is cleared because changes went unseen while no watch was installed.
    if (g.users++ == 0) {
      std::memset(g.keys, 0, sizeof g.keys);
      g.focusLost = false;
      SDL_AddEventWatch(WatchEvents, nullptr);
    }
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    uint32_t r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8** device, void*) override {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (guid == GUID_SysKeyboard) {
      *device = new Device(this, Kind::Keyboard, nullptr);
      return DI_OK;
    }
    if (guid == GUID_SysMouse) {
      *device = new Device(this, Kind::Mouse, nullptr);
      return DI_OK;
    }
    // SDL_NumJoysticks is negative on an error; the loop then does not run and the device counts
    // as not registered.
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
      if (!(InstanceGuid(i) == guid)) continue;
      // The new Device takes over this handle. SDL counts opens of the same pad, so two devices on
      // one pad each close their own.
      SDL_Joystick* joy = SDL_JoystickOpen(i);
      if (!joy) return DIERR_GENERIC;
      *device = new Device(this, Kind::Joystick, joy);
      return DI_OK;
    }
    return DIERR_DEVICENOTREG;
  }
  HRESULT EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, void* ref,
                      DWORD) override {
    if (!callback) return DIERR_INVALIDPARAM;
    // Lets SDL notice pads plugged in or pulled out before they are counted below.
    Pump();
    DIDEVICEINSTANCEA inst;
    // One record is refilled for every device, so a callback must copy what it wants to keep. Long
    // names are cut to fit and stay terminated.
    auto fill = [&inst](const GUID& instance, const GUID& product, DWORD type, const char* name) {
      std::memset(&inst, 0, sizeof inst);
      inst.dwSize = sizeof inst;
      inst.guidInstance = instance;
      inst.guidProduct = product;
      inst.dwDevType = type;
      std::snprintf(inst.tszInstanceName, sizeof inst.tszInstanceName, "%s", name);
      std::snprintf(inst.tszProductName, sizeof inst.tszProductName, "%s", name);
    };
    if (devClass == DI8DEVCLASS_ALL || devClass == DI8DEVCLASS_POINTER) {
      fill(GUID_SysMouse, GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse");
      // A callback that stops the enumeration ends it for the later device classes too, and that
      // still counts as success.
      if (callback(&inst, ref) == DIENUM_STOP) return DI_OK;
    }
    if (devClass == DI8DEVCLASS_ALL || devClass == DI8DEVCLASS_KEYBOARD) {
      fill(GUID_SysKeyboard, GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard");
      if (callback(&inst, ref) == DIENUM_STOP) return DI_OK;
    }
    if (devClass == DI8DEVCLASS_ALL || devClass == DI8DEVCLASS_GAMECTRL) {
      for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        fill(InstanceGuid(i), ProductGuid(i), DI8DEVTYPE_JOYSTICK, name ? name : "Joystick");
        if (callback(&inst, ref) == DIENUM_STOP) break;
      }
    }
    return DI_OK;
  }

 private:
  ~DirectInput() override {
    if (--g.users == 0) SDL_DelEventWatch(WatchEvents, nullptr);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  uint32_t refs_ = 1;
};

// Stands below Device because it needs the complete class. Every keyboard is offered the event;
// Buffer decides whether to keep it.
void PushKeyEvent(int code, bool down) {
  for (Device* d : g.keyboards) d->Buffer(code, down);
}

Device::Device(DirectInput* parent, Kind kind, SDL_Joystick* joy)
    : parent_(parent), kind_(kind), joy_(joy) {
  parent_->AddRef();
  if (kind_ == Kind::Keyboard) g.keyboards.push_back(this);
}

// The order matters: the parent goes last, since its final Release may shut down the joystick
// subsystem that SDL_JoystickClose needs.
Device::~Device() {
  if (kind_ == Kind::Keyboard) std::erase(g.keyboards, this);
  if (joy_) SDL_JoystickClose(joy_);
  parent_->Release();
}

uint32_t Device::Release() {
  // The count is copied because refs_ is gone after the delete.
  uint32_t r = --refs_;
  if (r == 0) delete this;
  return r;
}

void Device::Buffer(int code, bool down) {
  if (!acquired_ || bufferSize_ == 0) return;
  // When full, the oldest events stay and the new one is dropped: with a size of 2, a third event
  // only sets overflow_.
  if (events_.size() >= bufferSize_) {
    overflow_ = true;
    return;
  }
  events_.push_back(
      DIDEVICEOBJECTDATA{DWORD(code), down ? 0x80u : 0u, SDL_GetTicks(), ++g.sequence, 0});
}

HRESULT Device::GetCapabilities(DIDEVCAPS* caps) {
  // The caller fills in dwSize beforehand; it is checked here and written again after the
  // clearing.
  if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
  std::memset(caps, 0, sizeof *caps);
  caps->dwSize = sizeof(DIDEVCAPS);
  caps->dwFlags = 1;  // attached
  switch (kind_) {
    case Kind::Keyboard:
      caps->dwDevType = DI8DEVTYPE_KEYBOARD;
      caps->dwButtons = 128;
      break;
    case Kind::Mouse:
      caps->dwDevType = DI8DEVTYPE_MOUSE;
      caps->dwAxes = 3;
      caps->dwButtons = 4;
      break;
    case Kind::Joystick:
      caps->dwDevType = DI8DEVTYPE_JOYSTICK;
      // Buttons and hats are the pad's full counts here, while EnumObjects and GetDeviceState stop
      // at 32 buttons and 4 hats, the room in DIJOYSTATE.
      caps->dwAxes = DWORD(Axes());
      caps->dwButtons = DWORD(Buttons());
      caps->dwPOVs = DWORD(Hats());
      break;
  }
  return DI_OK;
}

// Lists a pad's axes, buttons and hats; a keyboard or mouse succeeds without a callback. The flags
// are not used to filter. The offsets sent are those SetProperty takes in dwObj for an axis.
HRESULT Device::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD) {
  if (!callback) return DIERR_INVALIDPARAM;
  DIDEVICEOBJECTINSTANCEA obj;
  auto send = [&](const GUID& type, DWORD ofs, DWORD dwType, const char* name, int n) {
    std::memset(&obj, 0, sizeof obj);
    obj.dwSize = sizeof obj;
    obj.guidType = type;
    obj.dwOfs = ofs;
    // The object's number sits above the type byte, while its name counts from 1: button 2 gets
    // DIDFT_PSHBUTTON | 0x200 and "Button 3".
    obj.dwType = dwType | (DWORD(n) << 8);
    // The name is used as the format. Axis names hold no %d, so the number passed is ignored for
    // them.
    std::snprintf(obj.tszName, sizeof obj.tszName, name, n + 1);
    return callback(&obj, ref) != DIENUM_STOP;
  };
  if (kind_ != Kind::Joystick) return DI_OK;
  for (int i = 0; i < Axes(); ++i)
    if (!send(*kAxisGuids[i], DWORD(4 * i), DIDFT_ABSAXIS, kAxisNames[i], i)) return DI_OK;
  for (int i = 0; i < std::min(Buttons(), 32); ++i)
    if (!send(GUID_Button, DIJOFS_BUTTON(i), DIDFT_PSHBUTTON, "Button %d", i)) return DI_OK;
  for (int i = 0; i < std::min(Hats(), 4); ++i)
    if (!send(GUID_POV, DIJOFS_POV(i), DIDFT_POV, "Hat Switch %d", i)) return DI_OK;
  return DI_OK;
}

HRESULT Device::SetProperty(REFGUID prop, const DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (prop == DIPROP_BUFFERSIZE) {
    // dwSize must be checked before the cast below: it shows that the caller's header really
    // begins a DIPROPDWORD.
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
      return DIERR_INVALIDPARAM;
    if (kind_ != Kind::Keyboard) return DIERR_UNSUPPORTED;
    if (acquired_) return DIERR_ACQUIRED;
    // Capped at 65536 events. No old events need trimming, as Unacquire has emptied the queue by
    // the time this is allowed.
    bufferSize_ = std::min<DWORD>(reinterpret_cast<const DIPROPDWORD*>(header)->dwData, 1u << 16);
    return DI_OK;
  }
  if (prop == DIPROP_RANGE) {
    if (header->dwSize != sizeof(DIPROPRANGE) || kind_ != Kind::Joystick) return DIERR_INVALIDPARAM;
    auto* r = reinterpret_cast<const DIPROPRANGE*>(header);
    // An empty or reversed range is refused, so ScaleAxis can count on lo < hi.
    if (r->lMin >= r->lMax) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_ACQUIRED;
    // DIPH_DEVICE sets all six ranges, even for axes the pad lacks. DIPH_BYOFFSET sets one: dwObj
    // 8 is axis 2. Leaving the loop with anything but DIPH_DEVICE means no axis matched.
    for (int i = 0; i < 6; ++i) {
      if (header->dwHow == DIPH_DEVICE ||
          (header->dwHow == DIPH_BYOFFSET && header->dwObj == DWORD(4 * i) && i < Axes())) {
        rangeMin_[i] = r->lMin;
        rangeMax_[i] = r->lMax;
        if (header->dwHow == DIPH_BYOFFSET) return DI_OK;
      }
    }
    return header->dwHow == DIPH_DEVICE ? DI_OK : DIERR_INVALIDPARAM;
  }
  return DIERR_UNSUPPORTED;
}

HRESULT Device::Acquire() {
  if (!format_) return DIERR_INVALIDPARAM;
  if (kind_ == Kind::Joystick && !Attached()) return DIERR_UNPLUGGED;
  // Tested before acquired_, so acquiring again in the background reports the lost priority, not
  // S_FALSE.
  if (Blind()) return DIERR_OTHERAPPHASPRIO;
  if (acquired_) return S_FALSE;
  acquired_ = true;
  return DI_OK;
}

HRESULT Device::Unacquire() {
  if (!acquired_) return DI_NOEFFECT;
  acquired_ = false;
  // Unread events and the overflow mark are dropped, so the next Acquire starts with an empty
  // buffer.
  events_.clear();
  overflow_ = false;
  return DI_OK;
}

// Pumps even when the answer is an error, so a loop that only polls keeps the key state current.
// For a pad, being unplugged is reported ahead of not being acquired.
HRESULT Device::Poll() {
  Pump();
  if (kind_ != Kind::Joystick) return acquired_ ? DI_NOEFFECT : DIERR_NOTACQUIRED;
  if (!Attached()) return DIERR_INPUTLOST;
  if (!acquired_) return DIERR_NOTACQUIRED;
  return DI_OK;
}

HRESULT Device::GetDeviceState(DWORD size, void* data) {
  Pump();
  // The exact size match comes before any write. The format always fits the kind, so the fixed
  // sizes written below match the caller's buffer.
  if (!data || !format_ || size != format_->dwDataSize) return DIERR_INVALIDPARAM;
  if (kind_ == Kind::Joystick && !Attached()) return DIERR_INPUTLOST;
  if (!acquired_) return DIERR_NOTACQUIRED;
  switch (kind_) {
    case Kind::Keyboard:
      // A key-down may still arrive after the focus loss cleared the table, so a blind device gets
      // zeros, not the shared state. Background devices read the table as it is.
      if (Blind())
        std::memset(data, 0, 256);
      else
        std::memcpy(data, g.keys, 256);
      break;
    case Kind::Mouse:
      std::memset(data, 0, sizeof(DIMOUSESTATE));
      break;
    case Kind::Joystick: {
      DIJOYSTATE js;
      std::memset(&js, 0, sizeof js);
      // Same order as kAxisGuids.
      LONG* axes[6] = {&js.lX, &js.lY, &js.lZ, &js.lRx, &js.lRy, &js.lRz};
      bool blind = Blind();
      for (int i = 0; i < 6; ++i) {
        // A blind device or a missing axis reads as raw 0, the middle of its range: 32767 by
        // default.
        int raw = (!blind && i < Axes()) ? AxisValue(i) : 0;
        *axes[i] = ScaleAxis(raw, rangeMin_[i], rangeMax_[i]);
      }
      // Hats that are missing or hidden must be set to centred, as the zeros from the clearing
      // would mean "up".
      for (int h = 0; h < 4; ++h)
        js.rgdwPOV[h] =
            (!blind && h < Hats()) ? PovFromHat(SDL_JoystickGetHat(joy_, h)) : 0xFFFFFFFFu;
      for (int b = 0; b < std::min(Buttons(), 32); ++b)
        js.rgbButtons[b] = (!blind && SDL_JoystickGetButton(joy_, b)) ? 0x80 : 0;
      std::memcpy(data, &js, sizeof js);
      break;
    }
  }
  return DI_OK;
}

// A trigger (an axis resting at SDL's bottom end, as on most game pads here) becomes the
// upper half of an axis, resting at the centre, as the original platform showed such pads:
// at rest it presses nothing, so "any control down" can end.
int Device::AxisValue(int axis) {
  int raw = SDL_JoystickGetAxis(joy_, axis);
  // Until SDL has a first value the rest position stays Unknown and the raw value passes
  // unchanged; the next read tries again.
  if (rest_[axis] == Rest::Unknown) {
    Sint16 first = 0;
    if (SDL_JoystickGetAxisInitialState(joy_, axis, &first))
      rest_[axis] = first <= -32767 ? Rest::Bottom : Rest::Centre;
  }
  // For a trigger, -32768 (released) gives 0 and 32767 (fully pressed) gives 32767, so its travel
  // covers only the upper half.
  return rest_[axis] == Rest::Bottom ? (raw + 32768) / 2 : raw;
}

// Hands out buffered key events, oldest first, and removes them. The flags are not looked at, so
// every successful call consumes what it counts; a null data pointer discards the events without
// copying.
HRESULT Device::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD) {
  Pump();
  if (!count || recordSize != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
  if (kind_ != Kind::Keyboard || bufferSize_ == 0) return DIERR_NOTBUFFERED;
  if (!acquired_) return DIERR_NOTACQUIRED;
  // The caller's count is an upper limit: 0xFFFFFFFF with 5 events waiting gives 5, which is also
  // written back.
  DWORD n = std::min<DWORD>(*count, DWORD(events_.size()));
  if (data) {
    for (DWORD i = 0; i < n; ++i) data[i] = events_[i];
  }
  events_.erase(events_.begin(), events_.begin() + n);
  *count = n;
  // An overflow is reported once, together with the events that did fit, and then forgotten.
  HRESULT hr = overflow_ ? DI_BUFFEROVERFLOW : DI_OK;
  overflow_ = false;
  return hr;
}

// Compares addresses, not contents: a program's own copy of a format is refused, as is the format
// of another kind of device.
HRESULT Device::SetDataFormat(const DIDATAFORMAT* format) {
  const DIDATAFORMAT* want = kind_ == Kind::Keyboard ? &c_dfDIKeyboard
                             : kind_ == Kind::Mouse  ? &c_dfDIMouse
                                                     : &c_dfDIJoystick;
  if (format != want) return DIERR_INVALIDPARAM;
  if (acquired_) return DIERR_ACQUIRED;
  format_ = format;
  return DI_OK;
}

HRESULT Device::SetCooperativeLevel(HWND, DWORD flags) {
  bool excl = flags & DISCL_EXCLUSIVE, nonexcl = flags & DISCL_NONEXCLUSIVE;
  bool fg = flags & DISCL_FOREGROUND, bg = flags & DISCL_BACKGROUND;
  // Equal flags mean both or neither of a pair was given; exactly one of each is required.
  if (excl == nonexcl || fg == bg) return DIERR_INVALIDPARAM;
  // Only the foreground choice has an effect here; the window and the exclusive choice are not
  // kept.
  foreground_ = fg;
  return DI_OK;
}

}  // namespace

// Gives 0 for a scancode that is out of range or has no key code.
int DIKFromScancode(int scancode) {
  return (scancode >= 0 && scancode < SDL_NUM_SCANCODES) ? kKeyOfScancode[scancode] : 0;
}

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, void** out, void*) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  // The arguments are checked before failCreate and before SDL is touched, so a refused call
  // leaves no subsystem started.
  if (version != DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (!(iid == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  if (g.failCreate) return DIERR_GENERIC;
  // Pads follow the focus events themselves (a foreground pad sees nothing without the
  // focus), so SDL's own filter, which also drops pad input when a window exists but has
  // no focus yet, stays off.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals stay the program's
  // SDL counts these calls; ~DirectInput makes the matching SDL_QuitSubSystem call.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return DIERR_GENERIC;
  *out = static_cast<IDirectInput8*>(new DirectInput());
  return DI_OK;
}

// The hook runs at the start of every Pump; an empty function removes it.
void SetInputPumpHook(std::function<void()> hook) { g.pumpHook = std::move(hook); }

// Affects later DirectInput8Create calls only; existing objects go on working.
void SetDirectInputCreateFails(bool fails) { g.failCreate = fails; }
