#pragma once
// The one SDL video instance and the game's window, shared with the input layer.
#include "platform/win32/windef.h"

// Starts SDL's video subsystem once (later calls only report the result). False when there is
// no display to open (no X display and no offscreen driver asked for).
bool VideoInit();

// The window the graphics device made (an SDL_Window* as an opaque handle), or null while no
// device exists. The input layer reads its events through SDL on the same instance.
HWND GetDeviceWindow();
