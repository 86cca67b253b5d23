#pragma once
// The forms library's form and the few controls the setup dialog is made of, over FLTK: a
// fixed-size dialog window, drop-down lists that cannot be typed into, push buttons (one of
// them the default button, Enter), labels and a bevel line. Positions and sizes are in pixels
// of the form's client area. Events are plain functions; an error that escapes one is shown by
// the application's standard box (Application.ShowException) and the form stays.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/windef.h"

using TNotifyEvent = std::function<void()>;

class TForm {
 public:
  TForm() = default;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  // The form's window; none until the program's window exists (the device makes its own then).
  HWND Handle = nullptr;

  // Makes the form's window, hidden: client area width x height, the caption, a fixed border
  // with only the close box (at its showing the window manager is asked for a dialog window
  // that can be moved and closed only). The first form that makes one becomes
  // Application.MainForm.
  void CreateFormWindow(int width, int height, const std::string& caption);
  bool HasWindow() const { return Window != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetPosition(int left, int top);
  int Left() const { return left_; }
  int Top() const { return top_; }
  // Shows the window (the first showing counts as an activation); without a window, nothing.
  void Show();
  // Hides the window; when it is the main window, the message loop then ends.
  void Close();
  // From Show until Close (or the close box), minimised or not.
  bool Visible() const;
  // Runs every time the window becomes the active window, the first showing included.
  TNotifyEvent OnActivate;
  // Runs OnActivate under the form's error handler (the message loop calls it).
  void Activate();

  // The form's component name and its caption. While the caption equals the name, a new name
  // becomes the caption too. A form without a window of its own (the game form) shows its
  // caption on the window the graphics device makes for it.
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // The FLTK window (an Fl_Double_Window), opaque outside platform/.
  void* Window = nullptr;

 private:
  int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
  std::string name_, caption_;
};

// True when the X display the dialog needs can be opened (DISPLAY is set and answers); the
// connection opened to find out is the one the dialog and the boxes then use.
bool DisplayAvailable();

// The screen's size in pixels (0 with no display).
int ScreenPixelsWide();
int ScreenPixelsHigh();

// Runs an event under the application's error handler: an exception becomes its standard box.
void RunEvent(const TNotifyEvent& event);

// A fixed-height drop-down list (Fl_Choice). Setting the selection from code raises no event;
// picking an item raises OnChange.
class TComboBox {
 public:
  TComboBox(TForm& owner, int left, int top, int width, TNotifyEvent onChange = {});
  ~TComboBox();
  TComboBox(const TComboBox&) = delete;
  TComboBox& operator=(const TComboBox&) = delete;
  void Clear();
  void Add(const std::string& text);
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int i) const { return items_[static_cast<size_t>(i)]; }
  // The selected item's position, -1 for none.
  int ItemIndex() const { return index_; }
  // Selects position i (-1 or a position that does not exist: nothing selected); no event.
  void SetItemIndex(int i);
  // The first item (from the top) that begins with text, ignoring ASCII letter case; -1 if
  // none.
  int FindString(const std::string& text) const;
  // Tests and the widget: selects i as if the user picked it, raising OnChange.
  void Pick(int i);
  TNotifyEvent OnChange;

 private:
  void Rebuild();
  void* widget_ = nullptr;
  std::vector<std::string> items_;
  int index_ = -1;
};

// A push button (Fl_Button; the default one an Fl_Return_Button, which Enter presses).
class TButton {
 public:
  TButton(TForm& owner, const std::string& caption, int left, int top, int width, int height,
          bool isDefault, int fontPoints, TNotifyEvent onClick);
  ~TButton();
  TButton(const TButton&) = delete;
  TButton& operator=(const TButton&) = delete;
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  // Presses the button as the user would: nothing when it is disabled.
  void Click();
  TNotifyEvent OnClick;

 private:
  void* widget_ = nullptr;
  bool enabled_ = true;
};

// A text label (Fl_Box), optionally bold, its text starting at left.
class TLabel {
 public:
  TLabel(TForm& owner, const std::string& caption, int left, int top, bool bold);
};

// A bevel line (a framed Fl_Box).
class TBevel {
 public:
  TBevel(TForm& owner, int left, int top, int width, int height);
};
