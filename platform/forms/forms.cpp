#include "platform/forms/forms.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/d3d8/window.h"
#include "platform/win32/application.h"
#include "platform/win32/msgbox.h"

namespace {

void DeferActivation(TForm& form) {
  Fl::add_timeout(
      0.0, [](void* f) { static_cast<TForm*>(f)->Activate(); }, &form);
}

// "MS Sans Serif" at 8 points reads as a 12-pixel sans face.
int PointsToPixels(int points) { return points * 3 / 2; }

// An empty DISPLAY counts as none. Only the variable is looked at here; DisplayAvailable tries the
// connection itself.
bool DisplayThere() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// The dialog window: Esc does not close it (only the close box does), and the window tells
// its form when it becomes the active window.
class tdialogwindow : public Fl_Double_Window {
 public:
  tdialogwindow(TForm& form, int w, int h, const char* caption)
      : Fl_Double_Window(w, h), form_(form), caption_(caption) {
    label(caption_.c_str());
    callback(
        [](Fl_Widget* w, void*) {
          if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
          w->hide();
        },
        nullptr);
  }
  int handle(int event) override {
    const int r = Fl_Double_Window::handle(event);
    if (event == FL_SHOW && !shownOnce_) {
      shownOnce_ = true;
      // The window is being made, with the server held (TForm::Show): the form's event runs
      // from the loop, where it may ask the display itself.
      DeferActivation(form_);
    }
    return r;
  }
  void draw() override {
    Fl_Double_Window::draw();
    drawn_ = true;
  }
  bool Drawn() const { return drawn_; }
  TForm& form_;

 private:
  std::string caption_;
  bool shownOnce_ = false;
  bool drawn_ = false;
};

// X focus-in on a form's window (after its first showing) is its activation.
int FocusHandler(void* event, void*) {
  const XEvent* xe = static_cast<const XEvent*>(event);
  if (xe->type != FocusIn) return 0;
  if (xe->xfocus.mode == NotifyGrab || xe->xfocus.mode == NotifyUngrab) return 0;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    auto* dialog = dynamic_cast<tdialogwindow*>(w);
    if (dialog && fl_xid(dialog) == xe->xfocus.window && dialog->shown()) {
      // The handler runs inside FLTK's event dispatch: defer the form's event to the loop.
      DeferActivation(dialog->form_);
    }
  }
  return 0;
}

bool FocusHandlerAdded = false;

// The dialog's frame: a fixed border whose title bar offers moving and the close box only.
// FLTK's hints for a fixed-size window leave minimising (and under some window managers
// maximising) on offer, and it has no call for this, so the hints go to the window itself.
// Window managers read them when they take the window on, not later: TForm::Show holds the
// server from making the window until they are written.
void SetDialogFrame(const Fl_Window* w) {
  const ::Window xid = fl_xid(w);
  if (!xid) return;
  // The Motif hints: which fields count, the functions and the decorations allowed. Without
  // the "all" bit, the bits name what is allowed rather than what is taken away.
  constexpr long HintFunctions = 1, HintDecorations = 2;
  constexpr long FunctionMove = 4, FunctionClose = 32;
  constexpr long DecorBorder = 2, DecorTitle = 8, DecorMenu = 16;
  long motif[5] = {HintFunctions | HintDecorations, FunctionMove | FunctionClose,
                   DecorBorder | DecorTitle | DecorMenu, 0, 0};
  const Atom motifHints = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, xid, motifHints, motifHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);
  Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                  32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
}

}  // namespace

// ---- The application's message loop --------------------------------------------------------

void TApplication::Run() {
  if (!MainForm || !MainForm->HasWindow()) return;
  if (!DisplayThere()) {
    std::fprintf(stderr, "%s: no X display to show the setup dialog on\n", Title.c_str());
    return;
  }
  if (!FocusHandlerAdded) {
    Fl::add_system_handler(FocusHandler, nullptr);
    FocusHandlerAdded = true;
  }
  MainForm->Show();
  while (!Terminated() && MainForm->Visible()) {
    Fl::wait();
    if (OnIdle && !Fl::ready()) {
      Fl::flush();  // what changed is drawn before the idle work
      if (static_cast<tdialogwindow*>(MainForm->Window)->Drawn()) RunEvent(OnIdle);
    }
  }
}

void TApplication::ProcessMessages() {
  if (DisplayThere() && Fl::first_window()) Fl::check();
}

void TApplication::ShowException(const std::exception& e) {
  MessageBoxA(nullptr, e.what(), Title.c_str(), MB_OK | MB_ICONERROR);
}

void RunEvent(const TNotifyEvent& event) {
  // Calling an empty std::function would throw, so an unset event is simply skipped. Only
  // exceptions derived from std::exception are caught below; others pass on to the caller.
  if (!event) return;
  try {
    event();
  } catch (const std::exception& e) {
    Application.ShowException(e);
  }
}

bool DisplayAvailable() {
  if (!DisplayThere()) return false;
  if (fl_display) return true;
  // Xlib reports a failed connection with a null return, whereas FLTK's own opening would end the
  // program.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // The toolkit keeps this connection. Closing it would leave an X server with no other client
  // free to reset just as the toolkit connects, and the dialog would not come up.
  fl_open_display(display);
  return true;
}

int ScreenPixelsWide() { return DisplayThere() ? Fl::w() : 0; }
int ScreenPixelsHigh() { return DisplayThere() ? Fl::h() : 0; }

// ---- The form -------------------------------------------------------------------------------

TForm::~TForm() {
  if (Application.MainForm == this) Application.MainForm = nullptr;
  // The window deletes the child widgets it still holds, so combo boxes and buttons, which delete
  // their own widgets, must be destroyed before their form. Labels and bevels keep no pointer and
  // go with the window.
  delete static_cast<tdialogwindow*>(Window);
}

void TForm::SetName(const std::string& name) {
  // Compared before name_ changes. Both start empty, so a first SetName("A") also makes the
  // caption "A"; after SetCaption("B"), further names leave the caption alone.
  const bool captionFollows = caption_ == name_;
  name_ = name;
  if (captionFollows) SetCaption(name);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Window)
    static_cast<tdialogwindow*>(Window)->copy_label(caption_.c_str());
  else
    SetDeviceWindowCaption(caption_);
}

void TForm::CreateFormWindow(int width, int height, const std::string& caption) {
  width_ = width;
  height_ = height;
  caption_ = caption;
  // A new FLTK window makes itself the current group, which collects every widget made afterwards.
  // Ending it and restoring the former group means controls join the window only through
  // AddWidget.
  Fl_Group* current = Fl_Group::current();
  auto* w = new tdialogwindow(*this, width, height, caption.c_str());
  w->end();
  Fl_Group::current(current);
  Window = w;
  if (!Application.MainForm) Application.MainForm = this;
}

void TForm::SetPosition(int left, int top) {
  // These record the position asked for; dragging the window does not update them.
  left_ = left;
  top_ = top;
  if (Window) static_cast<tdialogwindow*>(Window)->position(left, top);
}

void TForm::Show() {
  if (!Window || !DisplayThere()) return;
  auto* w = static_cast<tdialogwindow*>(Window);
  // Fixed border: the window cannot be resized.
  w->size_range(width_, height_, width_, height_);
  if (w->shown()) {
    w->show();
    return;
  }
  // FLTK maps the window as soon as it makes it; the window manager's request to take it on
  // waits until the server is let go, by which time the frame's hints are in place.
  fl_open_display();
  XGrabServer(fl_display);
  w->show();
  SetDialogFrame(w);
  XUngrabServer(fl_display);
  XFlush(fl_display);
}

void TForm::Close() {
  if (Window) static_cast<tdialogwindow*>(Window)->hide();
}

// A minimised window is still shown (FLTK's visible() is false while it is iconified): only
// closing the form hides it.
bool TForm::Visible() const { return Window && static_cast<tdialogwindow*>(Window)->shown(); }

void TForm::Activate() { RunEvent(OnActivate); }

// ---- Controls ------------------------------------------------------------------------------

namespace {

// Makes a widget and hands it to the form's window, which places and draws it. The label starts at
// 8 points, 8 * 3 / 2 = 12 pixels; the division drops halves, so 9 points would give 13.
template <class W, class... A>
W* AddWidget(TForm& owner, A... args) {
  auto* window = static_cast<Fl_Group*>(owner.Window);
  W* w = new W(args...);
  if (window) window->add(w);
  w->labelsize(PointsToPixels(8));
  return w;
}

}  // namespace

TComboBox::TComboBox(TForm& owner, int left, int top, int width, TNotifyEvent onChange)
    : OnChange(std::move(onChange)) {
  if (!owner.Window) return;
  auto* c = AddWidget<Fl_Choice>(owner, left, top, width, 21, nullptr);
  c->textsize(PointsToPixels(8));
  // The widget keeps this pointer for its callback, so the control must stay at the same address
  // while the widget lives.
  c->callback(
      [](Fl_Widget* w, void* self) {
        static_cast<TComboBox*>(self)->Pick(static_cast<Fl_Choice*>(w)->value());
      },
      this);
  widget_ = c;
}

TComboBox::~TComboBox() { delete static_cast<Fl_Choice*>(widget_); }

void TComboBox::Rebuild() {
  auto* c = static_cast<Fl_Choice*>(widget_);
  if (!c) return;
  c->clear();
  for (const std::string& item : items_) {
    // Item texts are shown as they are: no menu shortcuts, submenus or escapes.
    const int i = c->add("x", 0, nullptr, nullptr, 0);
    // add() would split a text such as "4/3" into a submenu "4" with an entry "3"; replace()
    // stores it unparsed. One entry per item keeps menu positions equal to those in items_.
    c->replace(i, item.c_str());
  }
  c->value(index_);
  c->redraw();
}

void TComboBox::Clear() {
  items_.clear();
  index_ = -1;
  Rebuild();
}

void TComboBox::Add(const std::string& text) {
  items_.push_back(text);
  Rebuild();
}

void TComboBox::SetItemIndex(int i) {
  // With three items, 0 to 2 are kept, while 3 or -5 becomes -1.
  index_ = i >= 0 && i < Count() ? i : -1;
  if (auto* c = static_cast<Fl_Choice*>(widget_)) {
    c->value(index_);
    c->redraw();
  }
}

int TComboBox::FindString(const std::string& text) const {
  auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
  for (int i = 0; i < Count(); ++i) {
    const std::string& item = items_[static_cast<size_t>(i)];
    // Shorter items cannot match, and skipping them keeps item[k] in range. An empty text matches
    // the first item.
    if (item.size() < text.size()) continue;
    bool same = true;
    for (size_t k = 0; k < text.size() && same; ++k)
      same =
          lower(static_cast<unsigned char>(item[k])) == lower(static_cast<unsigned char>(text[k]));
    if (same) return i;
  }
  return -1;
}

void TComboBox::Pick(int i) {
  // The selection changes before the event, so OnChange already reads the new ItemIndex. A
  // position that does not exist clears the selection and still raises the event.
  SetItemIndex(i);
  RunEvent(OnChange);
}

TButton::TButton(TForm& owner, const std::string& caption, int left, int top, int width, int height,
                 bool isDefault, int fontPoints, TNotifyEvent onClick)
    : OnClick(std::move(onClick)) {
  if (!owner.Window) return;
  Fl_Button* b = isDefault ? AddWidget<Fl_Return_Button>(owner, left, top, width, height, nullptr)
                           : AddWidget<Fl_Button>(owner, left, top, width, height, nullptr);
  b->copy_label(caption.c_str());
  // Replaces the 8-point size AddWidget has set.
  b->labelsize(PointsToPixels(fontPoints));
  b->callback([](Fl_Widget*, void* self) { static_cast<TButton*>(self)->Click(); }, this);
  widget_ = b;
}

TButton::~TButton() { delete static_cast<Fl_Button*>(widget_); }

void TButton::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (auto* b = static_cast<Fl_Button*>(widget_)) {
    if (enabled)
      b->activate();
    else
      b->deactivate();
  }
}

void TButton::Click() {
  // FLTK holds back only the user's presses on a deactivated widget; this test also covers Click
  // called from code, and a button without a widget.
  if (enabled_) RunEvent(OnClick);
}

namespace {

// A label whose text starts at its left edge (Fl_Box insets a left-aligned label by 3 pixels).
class tlabelbox : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
  void draw() override { draw_label(x(), y(), w(), h(), align()); }
};

}  // namespace

// The width is at least 1 even when left lies past the form's edge: a form 300 wide and left 310
// would otherwise give -10.
TLabel::TLabel(TForm& owner, const std::string& caption, int left, int top, bool bold) {
  if (!owner.Window) return;
  // As wide as the form leaves room for, so no caption is cut for want of a guessed width.
  auto* box =
      AddWidget<tlabelbox>(owner, left, top, std::max(owner.Width() - left, 1), 13, nullptr);
  box->copy_label(caption.c_str());
  // Without FL_ALIGN_INSIDE, a left-aligned label would be drawn outside the box, to its left.
  box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  if (bold) box->labelfont(FL_HELVETICA_BOLD);
}

TBevel::TBevel(TForm& owner, int left, int top, int width, int height) {
  if (!owner.Window) return;
  // The frame type draws only the edges and no fill, so whatever lies within the rectangle is not
  // painted over.
  AddWidget<Fl_Box>(owner, FL_ENGRAVED_FRAME, left, top, width, height, nullptr);
}
