#pragma once
// Modal message boxes, as the game shows its errors and notices: caption, text, one OK button.
#include <functional>
#include <string>

constexpr unsigned MB_OK = 0x00000000;
constexpr unsigned MB_ICONERROR = 0x00000010;
constexpr unsigned MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;

// Shows a modal box and returns IDOK once the user closed it. With no X display the text
// goes to standard error instead. owner is accepted for the call's shape and ignored.
// When the environment names a file in TARNWICK_BOX_LOG, every box is also appended to it
// as one line once it is on the screen, "caption: text" and " [label]" for each button it
// shows ("caption: text" alone without a display): end-to-end runs read what the boxes said.
int MessageBoxA(void* owner, const char* text, const char* caption, unsigned type);

struct MessageBoxRecord {
  unsigned type;
  std::string caption;
  std::string text;
};

// Tests: every box goes to the hook (and returns at once) instead of the screen.
// An empty hook restores the real boxes.
using MessageBoxHook = std::function<void(const MessageBoxRecord&)>;
void SetMessageBoxHook(MessageBoxHook hook);

// The graphics layer registers these so a box is never hidden behind the full-screen
// window: before() hides that window and shows the cursor, after() restores both.
void SetMessageBoxSurroundings(std::function<void()> before, std::function<void()> after);
