/*
 * Keeps a running display count and applies its sign to SDL's cursor once video is initialised.
 */
#include "platform/win32/winuser.h"

#include <SDL.h>

namespace {
int CursorCount = 0;
}

int ShowCursor(BOOL show) {
  CursorCount += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(CursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return CursorCount;
}
