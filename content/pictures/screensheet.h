#pragma once
// Contact sheets of the menu screens as the player sees them at 1024 x 768: every frame of
// ScreenFrames over its picture, its texts drawn by the game's own text routines with the
// generated font, and an overview of each picture's text regions and painted captions. Written
// beside the game folder (build/.../contact/) for a reviewer; not part of the game's data. The
// same drawing measures how every text stands out from what lies under it (TextContrasts).
#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "screentexts.h"

namespace content {

// How a text stands out from what lies under it, in one display mode: the contrast ratio
// (L1 + 0.05) / (L2 + 0.05) between the relative luminance of its fill colour and the mean
// relative luminance of the frame under its glyphs as drawn (the picture, the black bands and
// the panels, without the texts; each pixel weighed by how much of it the glyphs cover).
struct textcontrast {
  std::string Frame, Text;
  uint32_t Colour;
  int Width, Height;  // the display mode
  double Under;       // the mean relative luminance under the glyphs
  double Ratio;
  double Needed;  // ContrastOutlined or ContrastPlain
};
// What a text must reach: an outlined text reads on less than a plain one.
constexpr double ContrastOutlined = 3.0, ContrastPlain = 4.5;
// Every text of every frame (ScreenFrames) in every display mode (DisplayModes), drawn with the
// game's text routines; font: the font picture, pictures: each picture's 1024 x 512 canvas by
// file name (frames over a picture not given are left out). Sets and restores the layout
// globals and the sprite object, so it runs on one thread at a time.
std::vector<textcontrast> TextContrasts(cairo_surface_t* font,
                                        const std::map<std::string, cairo_surface_t*>& pictures);

// Reads gfx/testfont.png and the screen pictures from gameDir and writes
// <gameDir>/../contact/screens.png and one <gameDir>/../contact/screens/<frame>.png per frame.
// captions: each picture's painted captions (by file name), outlined on the overview.
void WriteScreenContactSheets(const std::string& gameDir,
                              const std::map<std::string, std::vector<paintedcaption>>& captions);

}  // namespace content
