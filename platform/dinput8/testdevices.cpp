/*
 * Feeds made-up input into SDL: key and focus events go onto its event queue, while pads are
 * virtual joysticks whose controls are set through a handle. A pad holds its own reference on the
 * joystick subsystem from attach to detach, and g_pads maps its handle to the opened joystick. The
 * setters and the detach ignore a handle that is not in the map.
 */
#include "platform/dinput8/testdevices.h"

#include <SDL.h>

#include <map>

namespace {
// Handle -> the joystick opened to drive it (kept open until detached).
std::map<int, SDL_Joystick*> g_pads;
// Handles count up and are not reused, so the handle of a detached pad cannot reach a later one.
int g_nextPad = 1;
}  // namespace

void SimulateKey(int scancode, bool down, bool repeat) {
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  SDL_PushEvent(&e);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SimulateFocus(bool gained) {
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

int AttachVirtualPad(int axes, int buttons, int hats, bool gamepadLayout, const char* name) {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = gamepadLayout ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = static_cast<Uint16>(axes);
  desc.nbuttons = static_cast<Uint16>(buttons);
  desc.nhats = static_cast<Uint16>(hats);
  desc.name = name;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  SDL_Joystick* joy = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  if (!joy) {
    // A device that attached but would not open is taken out again, so a failure leaves neither a
    // stray pad nor a subsystem reference.
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return -1;
  }
  int pad = g_nextPad++;
  g_pads[pad] = joy;
  return pad;
}

void SetVirtualPadAxis(int pad, int axis, int value) {
  auto it = g_pads.find(pad);
  if (it != g_pads.end()) SDL_JoystickSetVirtualAxis(it->second, axis, static_cast<Sint16>(value));
}

void SetVirtualPadButton(int pad, int button, bool down) {
  auto it = g_pads.find(pad);
  if (it != g_pads.end()) SDL_JoystickSetVirtualButton(it->second, button, down ? 1 : 0);
}

void SetVirtualPadHat(int pad, int hat, int bits) {
  auto it = g_pads.find(pad);
  if (it != g_pads.end()) SDL_JoystickSetVirtualHat(it->second, hat, static_cast<Uint8>(bits));
}

void DetachVirtualPad(int pad) {
  auto it = g_pads.find(pad);
  if (it == g_pads.end()) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(it->second);
  // Device indices shift as joysticks go, so the current one is looked up by instance id: with
  // pads at 0, 1 and 2, detaching the first moves the last to 1.
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  SDL_JoystickClose(it->second);
  g_pads.erase(it);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void* CreateTestWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_Window* w = SDL_CreateWindow("Tarnwick test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  // The video reference is kept only along with a window; DestroyTestWindow gives it back.
  if (!w) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return w;
}

void DestroyTestWindow(void* window) {
  if (!window) return;
  SDL_DestroyWindow(static_cast<SDL_Window*>(window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
