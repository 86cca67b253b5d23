#pragma once
// Tests drive the input stand-in headless through these, the way SDL would from a real
// keyboard, window and game pads: key and focus events are pushed into SDL's queue, pads are
// SDL virtual joysticks. Nothing here is used by the game.
#include <functional>

// Pushes an SDL key event for the key at an SDL scancode (USB usage number).
void SimulateKey(int scancode, bool down, bool repeat = false);
// Pushes the game window's focus-gained or focus-lost event.
void SimulateFocus(bool gained);

// Attaches an SDL virtual joystick; returns a handle for the calls below, -1 on failure.
// Attach before the input layer enumerates its pads: pads are listed once. A game-pad
// layout rests its axes 4 and 5 (the triggers) at -32768, as SDL's game pads do.
int AttachVirtualPad(int axes, int buttons, int hats, bool gamepadLayout = false,
                     const char* name = "Virtual pad");
// SDL's axis value -32768..32767; seen at the next poll.
void SetVirtualPadAxis(int pad, int axis, int value);
void SetVirtualPadButton(int pad, int button, bool down);
// SDL's hat bits: 1 up, 2 right, 4 down, 8 left (0 centred).
void SetVirtualPadHat(int pad, int hat, int bits);
// Unplugs the pad, as pulling its cable would.
void DetachVirtualPad(int pad);

// Called once at every event pump of the input layer (keyboard reads, pad polls and reads),
// so a test can change the devices in the middle of a wait. An empty function removes it.
void SetInputPumpHook(std::function<void()> hook);

// Makes DirectInput8Create fail (as without an input system) until set back to false.
void SetDirectInputCreateFails(bool fails);

// A hidden SDL window (SDL's video started for it), as the game's window would be beside
// the input layer; null when there is no video driver. Destroy it with DestroyTestWindow.
void* CreateTestWindow();
void DestroyTestWindow(void* window);
