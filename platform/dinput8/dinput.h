#pragma once
// The DirectInput 8 calls, constants and data formats the game uses, over SDL2: the system
// keyboard (a 256-byte state by DirectInput key code, kept from SDL key events), the system
// mouse (created and acquired, never read) and SDL's raw joysticks as game controllers.
// Every keyboard read and every pad poll or read pumps SDL's events, so loops that only
// poll input still keep the window alive. Losing the window's focus releases every key and
// control until the focus comes back.
#include <cstdint>
#include <string>

#include "platform/win32/windef.h"

using HINSTANCE = void*;  // the program's module instance; accepted and ignored

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using REFGUID = const GUID&;
using REFIID = const GUID&;
bool operator==(const GUID& a, const GUID& b);

// The 38-character text form with braces, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GUIDToString(const GUID& g);

constexpr HRESULT DI_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT DI_NOEFFECT = S_FALSE;        // e.g. Poll on a device that needs none
constexpr HRESULT DI_BUFFEROVERFLOW = S_FALSE;  // buffered data was lost; the rest is returned
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DIERR_GENERIC = static_cast<HRESULT>(0x80004005u);

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x01;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
constexpr DWORD DISCL_FOREGROUND = 0x04;
constexpr DWORD DISCL_BACKGROUND = 0x08;

// Device classes and enumeration flags.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ALLDEVICES = 0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;
constexpr DWORD DIDFT_ALL = 0;
constexpr DWORD DIDFT_ABSAXIS = 0x02;
constexpr DWORD DIDFT_PSHBUTTON = 0x04;
constexpr DWORD DIDFT_POV = 0x10;

// Property headers: whole device, or one object by its offset in the data format.
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;

// Offsets into DIJOYSTATE.
constexpr DWORD DIJOFS_X = 0;
constexpr DWORD DIJOFS_Y = 4;
constexpr DWORD DIJOFS_Z = 8;
constexpr DWORD DIJOFS_RX = 12;
constexpr DWORD DIJOFS_RY = 16;
constexpr DWORD DIJOFS_RZ = 20;
constexpr DWORD DIJOFS_POV(int n) { return 32 + 4 * n; }
constexpr DWORD DIJOFS_BUTTON(int n) { return 48 + n; }

extern const GUID IID_IDirectInput8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_XAxis, GUID_YAxis, GUID_ZAxis, GUID_RxAxis, GUID_RyAxis, GUID_RzAxis;
extern const GUID GUID_Button, GUID_POV, GUID_Key;
extern const GUID DIPROP_BUFFERSIZE;  // DIPROPDWORD: events kept for GetDeviceData (0 = none)
extern const GUID DIPROP_RANGE;       // DIPROPRANGE: an axis' reported range (0..65535 default)

struct DIOBJECTDATAFORMAT {
  const GUID* pguid;
  DWORD dwOfs, dwType, dwFlags;
};
struct DIDATAFORMAT {
  DWORD dwSize, dwObjSize, dwFlags, dwDataSize, dwNumObjs;
  const DIOBJECTDATAFORMAT* rgodf;
};
// The three formats the game sets: 256 key bytes, DIMOUSESTATE, DIJOYSTATE.
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIMOUSESTATE {
  LONG lX, lY, lZ;
  BYTE rgbButtons[4];
};

// Axes in the range 0..65535 with the centre at 32767; POV hats in hundredths of a degree
// clockwise from up, 0xFFFFFFFF when centred; buttons 0x80 when down.
struct DIJOYSTATE {
  LONG lX, lY, lZ;
  LONG lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);

// One buffered event: dwOfs the key code, dwData 0x80 down or 0 up.
struct DIDEVICEOBJECTDATA {
  DWORD dwOfs, dwData, dwTimeStamp, dwSequence;
  uint32_t uAppData;
};
static_assert(sizeof(DIDEVICEOBJECTDATA) == 20);

struct DIDEVCAPS {
  DWORD dwSize, dwFlags, dwDevType, dwAxes, dwButtons, dwPOVs;
  DWORD dwFFSamplePeriod, dwFFMinTimeResolution, dwFirmwareRevision, dwHardwareRevision,
      dwFFDriverVersion;
};

struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;  // unique for one attached device while it stays attached
  GUID guidProduct;
  DWORD dwDevType;
  char tszInstanceName[260];
  char tszProductName[260];
  GUID guidFFDriver;
  uint16_t wUsagePage, wUsage;
};

struct DIDEVICEOBJECTINSTANCEA {
  DWORD dwSize;
  GUID guidType;  // GUID_XAxis .. GUID_RzAxis, GUID_Button, GUID_POV
  DWORD dwOfs, dwType, dwFlags;
  char tszName[260];
};

struct DIPROPHEADER {
  DWORD dwSize, dwHeaderSize, dwObj, dwHow;
};
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin, lMax;
};

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA*, void*);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA*, void*);

// One input device. Reference counted: the last Release frees it.
class IDirectInputDevice8 {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // Counts of axes (at most six), buttons and POV hats.
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  // Calls back once per axis, button and POV hat (joysticks; the keyboard and mouse list none).
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags) = 0;
  // DIPROP_BUFFERSIZE (keyboard, before Acquire) and DIPROP_RANGE (joystick axes).
  virtual HRESULT SetProperty(REFGUID prop, const DIPROPHEADER* header) = 0;
  // Succeeds on an attached device (S_FALSE when already acquired); DIERR_UNPLUGGED when
  // the joystick has gone.
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // Reads the device's state in the data format set; the buffer is left untouched on failure
  // (DIERR_NOTACQUIRED, DIERR_INPUTLOST for a joystick that has gone, DIERR_INVALIDPARAM for
  // a size other than the format's).
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
  // Buffered key events since the last call, oldest first; *count in: room, out: returned.
  virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                                DWORD flags) = 0;
  // Only the game's three formats are accepted, each on its own kind of device.
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // Pumps events and takes the joystick's new state; DIERR_NOTACQUIRED before Acquire,
  // DIERR_INPUTLOST once the joystick has gone; DI_NOEFFECT for the keyboard and mouse.
  virtual HRESULT Poll() = 0;

 protected:
  virtual ~IDirectInputDevice8() = default;
};

// The DirectInput object. Each device keeps it alive; the last Release shuts input down.
class IDirectInput8 {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // GUID_SysKeyboard, GUID_SysMouse, or a joystick's instance GUID from EnumDevices
  // (DIERR_DEVICENOTREG when no attached joystick has it).
  virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8** device, void* outer) = 0;
  // DI8DEVCLASS_GAMECTRL lists the attached joysticks in SDL's order.
  virtual HRESULT EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, void* ref,
                              DWORD flags) = 0;

 protected:
  virtual ~IDirectInput8() = default;
};

// Starts SDL's joystick and event subsystems (reference counted, so other layers may have
// started them too) and makes the DirectInput object. Version 0x0800 and IID_IDirectInput8A
// only; a failure leaves *out null.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** out, void* outer);

// DirectInput key codes: the scan codes of the keys' physical positions.
constexpr int DIK_ESCAPE = 0x01;
constexpr int DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_4 = 0x05, DIK_5 = 0x06;
constexpr int DIK_6 = 0x07, DIK_7 = 0x08, DIK_8 = 0x09, DIK_9 = 0x0A, DIK_0 = 0x0B;
constexpr int DIK_MINUS = 0x0C, DIK_EQUALS = 0x0D, DIK_BACK = 0x0E, DIK_TAB = 0x0F;
constexpr int DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12, DIK_R = 0x13, DIK_T = 0x14;
constexpr int DIK_Y = 0x15, DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18, DIK_P = 0x19;
constexpr int DIK_LBRACKET = 0x1A, DIK_RBRACKET = 0x1B, DIK_RETURN = 0x1C, DIK_LCONTROL = 0x1D;
constexpr int DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20, DIK_F = 0x21, DIK_G = 0x22;
constexpr int DIK_H = 0x23, DIK_J = 0x24, DIK_K = 0x25, DIK_L = 0x26;
constexpr int DIK_SEMICOLON = 0x27, DIK_APOSTROPHE = 0x28, DIK_GRAVE = 0x29, DIK_LSHIFT = 0x2A;
constexpr int DIK_BACKSLASH = 0x2B;
constexpr int DIK_Z = 0x2C, DIK_X = 0x2D, DIK_C = 0x2E, DIK_V = 0x2F, DIK_B = 0x30;
constexpr int DIK_N = 0x31, DIK_M = 0x32;
constexpr int DIK_COMMA = 0x33, DIK_PERIOD = 0x34, DIK_SLASH = 0x35, DIK_RSHIFT = 0x36;
constexpr int DIK_MULTIPLY = 0x37, DIK_LMENU = 0x38, DIK_SPACE = 0x39, DIK_CAPITAL = 0x3A;
constexpr int DIK_F1 = 0x3B, DIK_F2 = 0x3C, DIK_F3 = 0x3D, DIK_F4 = 0x3E, DIK_F5 = 0x3F;
constexpr int DIK_F6 = 0x40, DIK_F7 = 0x41, DIK_F8 = 0x42, DIK_F9 = 0x43, DIK_F10 = 0x44;
constexpr int DIK_NUMLOCK = 0x45, DIK_SCROLL = 0x46;
constexpr int DIK_NUMPAD7 = 0x47, DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49, DIK_SUBTRACT = 0x4A;
constexpr int DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C, DIK_NUMPAD6 = 0x4D, DIK_ADD = 0x4E;
constexpr int DIK_NUMPAD1 = 0x4F, DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51, DIK_NUMPAD0 = 0x52;
constexpr int DIK_DECIMAL = 0x53, DIK_OEM_102 = 0x56, DIK_F11 = 0x57, DIK_F12 = 0x58;
constexpr int DIK_F13 = 0x64, DIK_F14 = 0x65, DIK_F15 = 0x66;
constexpr int DIK_KANA = 0x70, DIK_ABNT_C1 = 0x73, DIK_CONVERT = 0x79, DIK_NOCONVERT = 0x7B;
constexpr int DIK_YEN = 0x7D, DIK_NUMPADEQUALS = 0x8D, DIK_PREVTRACK = 0x90;
constexpr int DIK_NEXTTRACK = 0x99, DIK_NUMPADENTER = 0x9C, DIK_RCONTROL = 0x9D;
constexpr int DIK_MUTE = 0xA0, DIK_CALCULATOR = 0xA1, DIK_PLAYPAUSE = 0xA2, DIK_MEDIASTOP = 0xA4;
constexpr int DIK_VOLUMEDOWN = 0xAE, DIK_VOLUMEUP = 0xB0, DIK_WEBHOME = 0xB2;
constexpr int DIK_NUMPADCOMMA = 0xB3, DIK_DIVIDE = 0xB5, DIK_SYSRQ = 0xB7, DIK_RMENU = 0xB8;
constexpr int DIK_PAUSE = 0xC5, DIK_HOME = 0xC7, DIK_UP = 0xC8, DIK_PRIOR = 0xC9;
constexpr int DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_END = 0xCF, DIK_DOWN = 0xD0;
constexpr int DIK_NEXT = 0xD1, DIK_INSERT = 0xD2, DIK_DELETE = 0xD3;
constexpr int DIK_LWIN = 0xDB, DIK_RWIN = 0xDC, DIK_APPS = 0xDD, DIK_POWER = 0xDE;
constexpr int DIK_SLEEP = 0xDF, DIK_WEBSEARCH = 0xE5, DIK_WEBFAVORITES = 0xE6;
constexpr int DIK_WEBREFRESH = 0xE7, DIK_WEBSTOP = 0xE8, DIK_WEBFORWARD = 0xE9;
constexpr int DIK_WEBBACK = 0xEA, DIK_MYCOMPUTER = 0xEB, DIK_MAIL = 0xEC, DIK_MEDIASELECT = 0xED;

// The DirectInput key code of the key at an SDL scancode's position (the USB usage number),
// 0 for keys DirectInput has no code for.
int DIKFromScancode(int scancode);
