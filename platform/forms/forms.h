#pragma once
// The forms library's form: what the game's own forms derive from. The game form is never
// shown; its window handle is the device window and the input devices' cooperative window.
#include "platform/win32/windef.h"

class TForm {
 public:
  TForm() = default;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm() = default;

  // The form's window; none until the program's window exists (the device makes its own then).
  HWND Handle = nullptr;
};
