#pragma once
// The game's settings: plain globals with built-in defaults that live for the whole run.
// The settings file overrides them at start-up and gets them back at quit; the setup dialog,
// the setup screen and play change them. Keys are DirectInput key codes, pad bindings pad
// control codes (1..12 axis directions, 13..16 POV, 17..48 buttons 1..32).
#include <array>
#include <cstdint>
#include <string>

// The built-in key and pad bindings of the eight actions, in the order Left, Right, Up, Down,
// Jump, Fire, Change weapon, Guide: arrows, Space, right Ctrl, right Alt, J; the X and Y axes
// and buttons 3, 1, 2, 4.
constexpr std::array<int32_t, 8> DefaultKeys = {203, 205, 200, 208, 57, 157, 184, 36};
constexpr std::array<int32_t, 8> DefaultPads = {1, 2, 3, 4, 19, 17, 18, 20};

// Action keys (DefaultKeys at start).
extern int32_t KeyLeft, KeyRight, KeyUp, KeyDown, KeyJump, KeyFire, KeyChange, KeyGuide;
// Pad bindings (DefaultPads at start). PadLeft/PadRight also lower and
// raise a value on the setup screen, PadUp/PadDown move in every menu.
extern int32_t PadLeft, PadRight, PadUp, PadDown, PadJump, PadFire, PadChange, PadGuide;
// Pad sensitivity in percent as read from the settings file (default 70); handed to the input
// object when it is made, whose own value is the one that runs and gets stored, and back here
// when that object is released.
extern int32_t PadSensitivity;
// Volumes in percent 0..100 (default 100): songs play at MusicVolume / 100, effects at
// EffectVolume / 100.
extern int32_t MusicVolume, EffectVolume;
// Camera distance 0..100 (default 50); F3 and F4 change it during play.
extern int32_t Zoom;
// The display choices remembered for the setup dialog: the mode line and adapter text it
// re-selects (default empty), the depth-stencil format number (default 0) and the
// texture-size list index (0 = 1024x1024, 1 = 2048x2048; default 1).
extern std::string ModeText, AdapterText;
extern int32_t DepthSetting, TextureSizeIndex;

// Fixed keys that cannot be rebound and are never stored: Esc retreats, P pauses.
constexpr int32_t KeyRetreat = 1;  // Esc
constexpr int32_t KeyPause = 25;   // P

// The display mode and texture folder in use, set by the setup dialog at every start and
// never stored; defaults 1024 x 768, format 23 (R5G6B5), "gfx1024\".
extern int32_t ScreenWidth, ScreenHeight, ScreenFormat;
extern std::string TextureDir;
