#include "engine/settings.h"

int32_t KeyLeft = 203;    // LEFT ARROW
int32_t KeyRight = 205;   // RIGHT ARROW
int32_t KeyUp = 200;      // UP ARROW
int32_t KeyDown = 208;    // DOWN ARROW
int32_t KeyJump = 57;     // SPACE
int32_t KeyFire = 157;    // RIGHT CTRL
int32_t KeyChange = 184;  // RIGHT ALT
int32_t KeyGuide = 36;    // J

int32_t PadLeft = 1;     // X-axis -
int32_t PadRight = 2;    // X-axis +
int32_t PadUp = 3;       // Y-axis -
int32_t PadDown = 4;     // Y-axis +
int32_t PadJump = 19;    // Button 3
int32_t PadFire = 17;    // Button 1
int32_t PadChange = 18;  // Button 2
int32_t PadGuide = 20;   // Button 4

int32_t PadSensitivity = 70;
int32_t MusicVolume = 100;
int32_t EffectVolume = 100;
int32_t Zoom = 50;

std::string ModeText;
std::string AdapterText;
int32_t DepthSetting = 0;
int32_t TextureSizeIndex = 1;

int32_t ScreenWidth = 1024;
int32_t ScreenHeight = 768;
int32_t ScreenFormat = 23;  // D3DFMT_R5G6B5
std::string TextureDir = "gfx1024\\";
