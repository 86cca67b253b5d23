#pragma once
// The one SDL video instance and the game's window, shared with the input layer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/windef.h"

// Starts SDL's video subsystem once (later calls only report the result). False when there is
// no display to open (no X display and no offscreen driver asked for).
bool VideoInit();

// Makes the GL context that the next device will take, if it is not made yet, and compiles in
// it the present's copy of a frame of that size into the window, which GL would otherwise
// compile at the device's first present. For a moment when nothing else is to be done (the
// setup dialog waits for the player); nothing when a device exists or there is no display.
void PrepareDeviceContext(UINT frameWidth, UINT frameHeight);

// The window the graphics device made (an SDL_Window* as an opaque handle), or null while no
// device exists. The input layer reads its events through SDL on the same instance.
HWND GetDeviceWindow();

// The caption of the device's window: shown now when a window exists, and by every window a
// device makes later. "Tarnwick" until set.
void SetDeviceWindowCaption(const std::string& caption);
// The caption the device's window shows (the one set last when no window exists).
std::string DeviceWindowCaption();

// Test hook: called after every Present, when the frame just shown can be read back from the
// front buffer. An empty function removes it.
void SetPresentHook(std::function<void()> hook);

// Test hook: called by Present just before the swap with the window's whole picture as it is
// about to be shown (ARGB, top row first), its width and its height. An empty function
// removes it.
void SetWindowPictureHook(std::function<void(const std::vector<uint32_t>&, int, int)> hook);
