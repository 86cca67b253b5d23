/*
 * Packs each message into a record, which then leaves by one of three ways: to the hook when one
 * is set, to standard error when DISPLAY is unset or empty, or to an FLTK dialog between the two
 * surroundings callbacks. The hook returns before the log is written, so hooked boxes never reach
 * the log file.
 */
#include "platform/win32/msgbox.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
MessageBoxHook g_hook;
std::function<void()> g_before, g_after;

void LogBox(const MessageBoxRecord& rec) {
  const char* path = std::getenv("TARNWICK_BOX_LOG");
  if (!path || !*path) return;
  std::FILE* log = std::fopen(path, "a");
  if (!log) return;
  std::string line = rec.caption + ": " + rec.text;
  // Line breaks become spaces, so a message of several lines stays one line of the log.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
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
  LogBox(rec);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "%s: %s\n", rec.caption.c_str(), rec.text.c_str());
    return IDOK;
  }
  if (g_before) g_before();
  fl_message_title(rec.caption.c_str());
  if (type & MB_ICONERROR)
    fl_alert("%s", rec.text.c_str());
  else
    fl_message("%s", rec.text.c_str());
  if (g_after) g_after();
  return IDOK;
}
