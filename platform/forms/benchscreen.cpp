/*
 * Watches and drives an X screen from outside the program on it, over a private Xlib connection:
 * it finds a window by title, measures how much of a rectangle shows a colour, and sends pointer
 * and key input. Without a connection the queries and input calls report false or 0. The input
 * calls go through LoadInput first, which resolves the XTest functions on demand. Request errors
 * are swallowed, so results are judged by return values.
 */
#include "platform/forms/benchscreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

Display* X(void* d) { return static_cast<Display*>(d); }

// Windows of a program that has just ended can go between two requests about them.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

BenchScreen::BenchScreen(const std::string& display) {
  // The handler is process-wide, not tied to this connection; Xlib's default one would end the
  // process on the first error.
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(display.c_str());
}

BenchScreen::~BenchScreen() {
  // The connection goes first: closing it can run hooks that the XTest library registered, so that
  // code must still be loaded.
  if (display_) XCloseDisplay(X(display_));
  if (xtest_) dlclose(xtest_);
}

bool BenchScreen::LoadInput() {
  if (key_) return true;
  if (!display_) return false;
  if (!xtest_) xtest_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!xtest_) return false;
  motion_ = reinterpret_cast<decltype(motion_)>(dlsym(xtest_, "XTestFakeMotionEvent"));
  button_ = reinterpret_cast<decltype(button_)>(dlsym(xtest_, "XTestFakeButtonEvent"));
  key_ = reinterpret_cast<decltype(key_)>(dlsym(xtest_, "XTestFakeKeyEvent"));
  // A non-null key_ stands for all three functions, which is what the early return above relies
  // on.
  if (!motion_ || !button_) key_ = nullptr;
  return key_ != nullptr;
}

bool BenchScreen::MovePointer(int x, int y) {
  if (!LoadInput()) return false;
  // Screen -1 means the one the pointer is on; XSync then waits until the server has processed the
  // motion.
  motion_(display_, -1, x, y, 0);
  XSync(X(display_), False);
  return true;
}

bool BenchScreen::Button(bool down) {
  if (!LoadInput()) return false;
  button_(display_, 1, down, 0);
  XSync(X(display_), False);
  return true;
}

bool BenchScreen::Key(const char* name, bool down) {
  if (!LoadInput()) return false;
  const KeySym sym = XStringToKeysym(name);
  // Code 0 covers both an unknown key name and a key the current keyboard mapping lacks.
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(X(display_), sym);
  if (!code) return false;
  key_(display_, code, down, 0);
  XFlush(X(display_));
  return true;
}

bool BenchScreen::WindowManaged() {
  if (!display_) return false;
  Display* d = X(display_);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* value = nullptr;
  // The call also succeeds when the property is absent, so the item count decides.
  const bool there = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &left, &value) == Success &&
                     items == 1;
  if (value) XFree(value);
  return there;
}

bool BenchScreen::FindShownWindow(const std::string& title, int* x, int* y) {
  if (!display_) return false;
  Display* d = X(display_);
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return false;
  bool found = false;
  // Under a window manager the program's window is a child of its frame: look one level down.
  for (unsigned i = 0; i < n && !found; ++i) {
    Window top = children[i], r = 0, p = 0, *inner = nullptr;
    unsigned m = 0;
    XQueryTree(d, top, &r, &p, &inner, &m);
    // Step 0 tests the top-level window itself, steps 1 to m its children; a failed query leaves m
    // at 0.
    for (unsigned k = 0; k <= m && !found; ++k) {
      const Window w = k == 0 ? top : inner[k - 1];
      char* name = nullptr;
      XWindowAttributes a;
      if (XFetchName(d, w, &name) && name) {
        if (title == name && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
          Window child = 0;
          found = XTranslateCoordinates(d, w, root, 0, 0, x, y, &child);
        }
        XFree(name);
      }
    }
    if (inner) XFree(inner);
  }
  if (children) XFree(children);
  return found;
}

double BenchScreen::Share(int left, int top, int width, int height, uint32_t colour) {
  if (!display_ || width <= 0 || height <= 0) return 0;
  Display* d = X(display_);
  XImage* image = XGetImage(d, DefaultRootWindow(d), left, top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // A rectangle reaching off the screen yields no image, hence a share of 0.
  if (!image) return 0;
  const int want[3] = {static_cast<int>(colour >> 16 & 255), static_cast<int>(colour >> 8 & 255),
                       static_cast<int>(colour & 255)};
  int hits = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      bool near = true;
      // 38 is 15 % of 255, rounded down: a wanted 128 accepts 90 to 166.
      for (int c = 0; c < 3; ++c)
        near = near && std::abs(static_cast<int>(p >> (16 - 8 * c) & 255) - want[c]) <= 38;
      hits += near;
    }
  XDestroyImage(image);
  return static_cast<double>(hits) / (width * height);
}
