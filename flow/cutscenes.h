#pragma once
// The intro and the epilogue: scripted pages of picture panels that fade or zoom in while the
// page scrolls up, on seconds of the game timer, skipped by any key or pad control.
#include <cstdint>

#include "world/unit1.h"

// Sprite indices of the cutscene pictures 0..34 (25 and 32 unused, -1), made by
// TForm1::PlayIntro and kept for the run. 33 is a 2 x 2 dark patch (letterbox bars, fades and
// the menu panels), 34 the patch of the intro's last fade.
extern int32_t CutsceneSprites[35];
// The four 1 x 1 warm-up pieces of gfx\intro1.png .. gfx\intro4.png.
extern int32_t IntroTextures[4];
