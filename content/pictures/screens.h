#pragma once
// The menu screens' pictures: 1024 x 512 JPEG canvases with the picture the screens show in
// the top-left 800 x 450.
#include <map>
#include <string>
#include <vector>

#include "screentexts.h"

namespace content {

constexpr int ScreenCanvasWidth = 1024, ScreenCanvasHeight = 512;
constexpr int ScreenPictureWidth = 800, ScreenPictureHeight = 450;

// Writes mainmenu.jpg, choosecharacter.jpg, shopping.jpg, chooselevel.jpg, completed.jpg,
// escape.jpg and funeral.jpg into dir. A caption or logo painted over a text region of its
// screen (TextRegions) stops it with the faults and writes nothing of that picture. captions,
// when given: each picture's painted captions, by file name.
void WriteScreens(const std::string& dir,
                  std::map<std::string, std::vector<paintedcaption>>* captions = nullptr);

}  // namespace content
