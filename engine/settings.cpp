#include "engine/settings.h"

int32_t KeyLeft = DefaultKeys[0];    // LEFT ARROW
int32_t KeyRight = DefaultKeys[1];   // RIGHT ARROW
int32_t KeyUp = DefaultKeys[2];      // UP ARROW
int32_t KeyDown = DefaultKeys[3];    // DOWN ARROW
int32_t KeyJump = DefaultKeys[4];    // SPACE
int32_t KeyFire = DefaultKeys[5];    // RIGHT CTRL
int32_t KeyChange = DefaultKeys[6];  // RIGHT ALT
int32_t KeyGuide = DefaultKeys[7];   // J

int32_t PadLeft = DefaultPads[0];    // X-axis -
int32_t PadRight = DefaultPads[1];   // X-axis +
int32_t PadUp = DefaultPads[2];      // Y-axis -
int32_t PadDown = DefaultPads[3];    // Y-axis +
int32_t PadJump = DefaultPads[4];    // Button 3
int32_t PadFire = DefaultPads[5];    // Button 1
int32_t PadChange = DefaultPads[6];  // Button 2
int32_t PadGuide = DefaultPads[7];   // Button 4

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
