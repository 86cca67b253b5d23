#pragma once
// The menu screens' pictures: 1024 x 512 JPEG canvases with the picture the screens show in
// the top-left 800 x 450.
#include <string>

namespace content {

constexpr int ScreenCanvasWidth = 1024, ScreenCanvasHeight = 512;
constexpr int ScreenPictureWidth = 800, ScreenPictureHeight = 450;

// Writes mainmenu.jpg, choosecharacter.jpg, shopping.jpg, chooselevel.jpg, completed.jpg,
// escape.jpg and funeral.jpg into dir.
void WriteScreens(const std::string& dir);

}  // namespace content
