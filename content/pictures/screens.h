#pragma once
// The menu screens' pictures: 1024 x 512 JPEG canvases with the picture the screens show in
// the top-left 800 x 450.
#include <map>
#include <string>
#include <vector>

#include "canvas.h"
#include "screentexts.h"

namespace content {

constexpr int ScreenCanvasWidth = 1024, ScreenCanvasHeight = 512;
constexpr int ScreenPictureWidth = 800, ScreenPictureHeight = 450;

// Writes mainmenu.jpg, choosecharacter.jpg, shopping.jpg, chooselevel.jpg, completed.jpg,
// escape.jpg and funeral.jpg into dir. A caption or logo painted over a text region of its
// screen (TextRegions), or a text region left busy or bright (RestlessTextRegions), stops it
// with the faults and writes nothing of that picture. captions,
// when given: each picture's painted captions, by file name.
void WriteScreens(const std::string& dir,
                  std::map<std::string, std::vector<paintedcaption>>* captions = nullptr);

// How busy a part of a picture is: the mean luminance step (0..1) between neighbouring pixels,
// across and down, over the rectangle.
double Busyness(const rgbaimage& img, const picrect& r);
// Outlined text at size 1.0 reads on a calm, not too bright part: at most this busy under a
// screen's own texts, under the panels (which the game darkens to 56 %) and at most this bright
// (mean luminance) under the own texts. The pictures before the text regions were kept free
// measured up to 0.063 busy and 0.59 bright there.
constexpr double kBusyUnderText = 0.015, kBusyUnderPanel = 0.03, kBrightUnderText = 0.55;
// The faults of a picture (rows from the top, at least 800 x 450) against those limits, one
// per text region that breaks one.
std::vector<std::string> RestlessTextRegions(const std::string& picture,
                                             const std::vector<textregion>& regions,
                                             const rgbaimage& img);

}  // namespace content
