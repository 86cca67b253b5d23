/*
 * Routes a message to the test hook, to standard error when DISPLAY is unset or empty, or else to
 * a modal FLTK box, and answers IDOK on each route. For a real box, a zero-delay timeout fires
 * inside the box's own event loop and logs the text with the buttons read from the live window.
 * The hook route writes no log line.
 */
#include "platform/win32/msgbox.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
MessageBoxHook g_hook;
std::function<void()> g_before, g_after;

void LogBox(const MessageBoxRecord& rec, const std::string& buttons) {
  const char* path = std::getenv("TARNWICK_BOX_LOG");
  if (!path || !*path) return;
  std::FILE* log = std::fopen(path, "a");
  if (!log) return;
  std::string line = rec.caption + ": " + rec.text + buttons;
  // A line break in the text would spread one box over several log lines, so both kinds become
  // spaces.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
}

// " [label]" for every button the group shows, its inner groups included.
std::string ShownButtons(const Fl_Group& group) {
  std::string buttons;
  for (int i = 0; i < group.children(); ++i) {
    const Fl_Widget* w = group.child(i);
    if (!w->visible()) continue;
    if (const auto* inner = dynamic_cast<const Fl_Group*>(w)) buttons += ShownButtons(*inner);
    if (dynamic_cast<const Fl_Button*>(w) && w->label())
      buttons += std::string(" [") + w->label() + "]";
  }
  return buttons;
}

// A box on the screen, logged once it is up with the buttons it shows.
struct tshownbox {
  const MessageBoxRecord& rec;
  bool logged = false;
};

void LogShownBox(void* data) {
  auto* box = static_cast<tshownbox*>(data);
  const Fl_Window* window = Fl::modal();
  box->logged = true;
  LogBox(box->rec, window ? ShownButtons(*window) : "");
}
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_hook = std::move(hook); }

void SetMessageBoxSurroundings(std::function<void()> before, std::function<void()> after) {
  g_before = std::move(before);
  g_after = std::move(after);
}

int MessageBoxA(void*, const char* text, const char* caption, unsigned type) {
  MessageBoxRecord rec{type, caption ? caption : "", text ? text : ""};
  if (g_hook) {
    g_hook(rec);
    return IDOK;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    LogBox(rec, "");
    std::fprintf(stderr, "%s: %s\n", rec.caption.c_str(), rec.text.c_str());
    return IDOK;
  }
  if (g_before) g_before();
  // The boxes' one button: Enter presses it, Esc closes the box as well.
  fl_close = "OK";
  fl_message_title(rec.caption.c_str());
  tshownbox shown{rec};
  // fl_alert and fl_message block until the box closes, so the timeout must be queued before them.
  Fl::add_timeout(0.0, LogShownBox, &shown);
  if (type & MB_ICONERROR)
    fl_alert("%s", rec.text.c_str());
  else
    fl_message("%s", rec.text.c_str());
  // The timeout points at shown on this stack frame, so one still pending must go before the
  // function returns.
  Fl::remove_timeout(LogShownBox, &shown);
  // When the box closed before the timeout ran, the line is still written, without button labels.
  if (!shown.logged) LogBox(rec, "");
  if (g_after) g_after();
  return IDOK;
}
