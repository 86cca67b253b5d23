#pragma once
// The mouse cursor's display count, as the game hides and shows it around the full screen.
#include "platform/win32/windef.h"

// Raises (show) or lowers the display count and returns the new count; the cursor is shown
// while the count is 0 or more (it starts at 0). Applied to the game's window when one exists.
int ShowCursor(BOOL show);
