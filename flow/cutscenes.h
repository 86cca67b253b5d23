#pragma once
// The intro and the epilogue: scripted pages of picture panels that fade or zoom in while the
// page scrolls up, on seconds of the game timer, skipped by any key or pad control (a pad axis
// or hat only once it has been seen in its centre since the sequence began).
#include <cstdint>
#include <string>

#include "world/unit1.h"

// Sprite indices of the cutscene pictures 0..34 (25 and 32 unused, -1), made by
// TForm1::PlayIntro and kept for the run. 33 is a 2 x 2 dark patch (letterbox bars, fades and
// the menu panels), 34 the patch of the intro's last fade.
extern int32_t CutsceneSprites[35];
// The four 1 x 1 warm-up pieces of gfx\intro1.png .. gfx\intro4.png.
extern int32_t IntroTextures[4];
// The intro's picture files, in the order it makes their sprites.
extern const char* const IntroFiles[4];

// The script steps; each draws nothing outside its window (t0, t1]. Positions are in the
// 1600 x 1200 layout, pictures at y - Round(scroll), tinted white.
// From scale t1 + 1 - t and alpha Round(255 - (t1 - t) x 255), growing about the top-left corner.
void ZoomInPicture(int32_t x, int32_t y, int32_t picture, float t0, float t1, float t,
                   float scroll);
// At the given scale with alpha Round(255 - (t1 - t) x 255).
void FadeInPicture(int32_t x, int32_t y, int32_t picture, float t0, float t1, float t, float scroll,
                   float scale);
// Fully shown from t > t1 on.
void HoldPicture(int32_t x, int32_t y, int32_t picture, float t1, float t, float scroll,
                 float scale);
// scroll := start + change x (t - t0) / (t1 - t0) inside the window; kept outside it.
void ScrollKey(float start, float change, float& scroll, float t0, float t1, float t);
// Outlined text eased along sin(f pi / 2) from (x0, y0) to (x1, y1), fading in.
void SlideInText(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& text,
                 float size, uint32_t colour, uint32_t outline, float t0, float t1, float t);
// The same path, fading out linearly (alpha 255 - Round(255 f)).
void SlideOutText(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& text,
                  float size, uint32_t colour, uint32_t outline, float t0, float t1, float t);
// Outlined text at (x, y), alpha 255.
void HoldText(int32_t x, int32_t y, const std::string& text, float size, uint32_t colour,
              uint32_t outline, float t0, float t1, float t);
