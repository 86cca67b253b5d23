#pragma once
// Keyboard and game pads: the input object the game holds, the control codes by which keys
// and pad controls are named everywhere (settings, setup screen, game loop) and their names.
// Every loop calls tdinput::UpdateKeyboard once per frame; all queries answer from that update.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/dinput8/dinput.h"

// Key codes are DirectInput key codes 1 to 237 (0 none). Pad control codes: 1 to 12 the two
// directions of the six axes (X, Y, Z, X/Y/Z rotation; odd = below the dead zone, even =
// above), 13 to 16 POV up, right, down, left, 17 to 48 buttons 1 to 32, 0 none.
constexpr int PadPovUp = 13;
constexpr int PadPovRight = 14;
constexpr int PadPovDown = 15;
constexpr int PadPovLeft = 16;
constexpr int PadFirstButton = 17;
constexpr int PadLastButton = 48;
constexpr int PadAnyButton = 50;  // a query value only: any button down

// Display names by key code; an empty name marks a key that cannot be bound.
extern const std::array<std::string, 238> KeyNames;
// Display names by pad control code 0 ("<choose>") to 48.
extern const std::array<std::string, 49> PadControlNames;
// The 37 keys of name typing (A to Z, Space, 0 to 9) and the character each types.
extern const std::array<int, 37> TypeKeyCodes;
extern const char TypeKeyChars[38];

// The input device base; never made itself.
class tbasegamepad {
 public:
  tbasegamepad() = default;
  tbasegamepad(const tbasegamepad&) = delete;
  tbasegamepad& operator=(const tbasegamepad&) = delete;
  virtual ~tbasegamepad();  // releases Device

  IDirectInputDevice8* Device = nullptr;  // one reference held; null when it could not be made
  std::string Name;
  std::string Id;

  // Reads this frame's device state.
  virtual void Update() = 0;
  // Whether the control is down in the last update.
  virtual bool IsPressed(int code) = 0;
  // Updates until the control is up; draws nothing and does not pace.
  virtual void WaitRelease(int code) = 0;
  // The highest control code down in the last update, 0 for none.
  virtual int PressedControl() = 0;
  virtual std::string ControlName(int code) = 0;
  // How far the control is pushed (1.0 when not an axis); unused by the game.
  virtual float ControlValue(int code) = 0;
};

// One attached game controller.
class tgamepad : public tbasegamepad {
 public:
  tgamepad();  // everything cleared, no device

  std::array<bool, 6> HasAxis{};  // X, Y, Z, X rotation, Y rotation, Z rotation
  int POVCount = 0;               // 0 to 4
  int ButtonCount = 0;            // 0 to 32
  int LowThreshold = 0;
  int HighThreshold = 0;
  std::array<bool, 49> Pressed{};  // by pad control code
  std::array<float, 49> Values{};

  // Polls (re-acquiring when the poll fails) and reads the state; a failed read leaves every
  // control up for the frame. Thresholds follow InputSensitivity.
  void Update() override;
  // Codes 0..48 from the last update; 50 = any button; anything else false.
  bool IsPressed(int code) override;
  void WaitRelease(int code) override;
  int PressedControl() override;
  std::string ControlName(int code) override;
  float ControlValue(int code) override;

  // Sets Pressed and Values from one read of the device (the part of Update after the read);
  // Pressed and Values must have been cleared first.
  void TakeState(const DIJOYSTATE& state);
};

// The system keyboard.
class tkeyboard : public tbasegamepad {
 public:
  // Makes and acquires the keyboard device; Device stays null when it cannot be made (or, in
  // buffered mode, when its buffer cannot be set).
  tkeyboard(HWND window, bool immediate, IDirectInput8* directInput);

  bool Immediate;
  std::array<uint8_t, 256> State{};  // by key code, 0x80 = down
  std::array<DIDEVICEOBJECTDATA, 500> Events{};
  std::array<float, 500> Values{};
  int EventCount = 0;
  HWND Window;
  IDirectInput8* DirectInput;  // not held: the module's DirectInputObject outlives it
  int LastTypedKey = 0;

  // Reads the state; on a failed read re-acquires and keeps the last good state.
  void Update() override;
  bool IsPressed(int code) override;  // codes outside 0..255 are never down
  void WaitRelease(int code) override;
  int PressedControl() override;  // highest of 1..237
  std::string ControlName(int code) override;
  float ControlValue(int code) override;
};

// The facade the game holds (TForm1::Input).
class tdinput {
 public:
  tdinput() = default;
  tdinput(const tdinput&) = delete;
  tdinput& operator=(const tdinput&) = delete;
  ~tdinput();  // releases the mouse

  IDirectInputDevice8* Mouse = nullptr;
  // The graphics device's Direct3D object, as a handle: kept, never used (the graphics
  // device owns it and outlives the input object).
  void* Direct3D = nullptr;

  // Sets up DirectInput, the keyboard (immediate), the mouse and the pads. On failure shows
  // "Unable to initialize DirectX8" and returns false; the caller then ends the game without
  // using the input object.
  bool Init(HWND window, void* direct3d);
  bool InitDevices(HWND window, void* direct3d, bool immediate);
  // Reads the keyboard and polls every pad; once per frame in every loop.
  void UpdateKeyboard();
  void UpdatePads();
  bool IsKeyDown(int code);
  int PressedKey();  // the highest key code down, 0 if none
  // Reads the keyboard until the key is up (losing the window's focus releases it).
  void WaitKeyRelease(int code);
  bool IsPadDown(int code);  // any pad
  int PressedPadControl();   // per pad in list order, the last non-zero answer; 0 if none
  // Polls the pads until none reports the code down; an unplugged pad counts as released.
  void WaitPadRelease(int code);
  int PadHigh();                         // number of pads - 1
  std::string PadControlName(int code);  // empty outside 0..48
  void SetSensitivity(int value);        // clamped to 30..100
  int GetSensitivity();
  // Rebuilds GamePads from the attached controllers (they are not acquired until updated).
  void EnumeratePads();
  IDirectInput8* GetDirectInput();  // a new reference, or null before set-up
  // One frame of name typing into s (at most maxLength characters); true when Enter is down.
  bool TypeName(std::string& s, int maxLength);
  void Release();  // UnacquireAll; called before the object is freed
  void UnacquireAll();
};

// Module state: the one keyboard, the pads in enumeration order, the pad sensitivity
// (30..100, 70 at start; sets the axis dead zone), the window of every cooperative level, and
// the DirectInput object. They live until the program ends.
extern std::unique_ptr<tkeyboard> Keyboard;
extern std::vector<std::unique_ptr<tgamepad>> GamePads;
extern int InputSensitivity;
extern HWND InputWindow;
extern IDirectInput8* DirectInputObject;
