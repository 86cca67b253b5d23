#pragma once
// For the start-to-menu benchmark only: an X server's screen and pointer and keyboard through
// a connection of its own, as a player sees and uses them. The input goes through the XTest
// extension's library, loaded when the first input is sent (the game does not link it).
#include <cstdint>
#include <string>

class BenchScreen {
 public:
  // Connects to display (":N"); Connected() says whether that worked.
  explicit BenchScreen(const std::string& display);
  ~BenchScreen();
  BenchScreen(const BenchScreen&) = delete;
  BenchScreen& operator=(const BenchScreen&) = delete;
  bool Connected() const { return display_ != nullptr; }
  // The screen position of the client area of the shown top-level window with that title;
  // false when there is none.
  bool FindShownWindow(const std::string& title, int* x, int* y);
  // The share (0 to 1) of the screen rectangle's pixels within 15 % of colour 0xRRGGBB on
  // every channel.
  double Share(int left, int top, int width, int height, uint32_t colour);
  // Whether a window manager has taken the screen over (it says so on the root window).
  bool WindowManaged();
  // Moves the pointer to (x, y) on the screen; false when input cannot be sent.
  bool MovePointer(int x, int y);
  // Presses (down) or lets go of the first mouse button, or the key of that X key name ("a").
  bool Button(bool down);
  bool Key(const char* name, bool down);

 private:
  bool LoadInput();
  void* display_ = nullptr;  // the Xlib Display
  void* xtest_ = nullptr;    // the XTest library
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
  int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
};
