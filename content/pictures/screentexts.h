#pragma once
// What the menu screens draw over their pictures: every text at its longest, the translucent
// panels and the shop's item picture, placed as the screens place them, and from that the
// rectangles of each picture that the texts cover (where the pictures keep their captions out
// and stay calm). The texts are measured and drawn with the game's own text routines.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object3d.h"

namespace content {

// A rectangle in the 800 x 450 picture (x0 < x1, y0 < y1).
struct picrect {
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
  bool Overlaps(const picrect& o) const { return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1; }
  void Join(const picrect& o);
};

// One display mode set into the game's layout globals (ScreenWidth, ScreenHeight, the layout
// scale, LineSpacing, RowStep, MenuTop) and the font's glyph sprites (FontSprites, FontBase)
// for as long as it lives; the old values come back after.
class displaymode {
 public:
  displaymode(int width, int height);
  ~displaymode();
  displaymode(const displaymode&) = delete;
  displaymode& operator=(const displaymode&) = delete;
  // Screen pixels to the picture's pixels, through the letterbox the menu screens draw.
  picrect ToPicture(double x0, double y0, double x1, double y1) const;

 private:
  int savedWidth_, savedHeight_, savedLineSpacing_, savedRowStep_, savedMenuTop_, savedBase_;
  float savedScaleX_, savedScaleY_;
  td2dsprites* savedSprites_;
  td2dsprites* glyphs_;
};

// One text as a screen draws it, in screen pixels of the current display mode.
struct screentext {
  std::string Group;  // what it belongs to ("top-10 lists", "status panel", ...)
  std::string Text;
  int32_t X, Y;
  float Size;
  uint32_t Colour;
  bool Outlined = true;
  int32_t Sway = 0;  // pixels the text swings either way
};
// A rectangle drawn over the picture, in screen pixels: DrawMenuBackground's panel (reaching to
// the right edge), the shop's picture panel and item picture, or room a group keeps (the credit
// lines up to where the panel starts).
struct screenbox {
  std::string Group;
  double X0, Y0, X1, Y1;
  enum { Panel, Picture, Room } Kind;
};
// One frame a screen can show, with its longest texts.
struct screenframe {
  std::string Name;     // e.g. "main menu, high scores"
  std::string Picture;  // the picture file in gfx/, e.g. "mainmenu.jpg"
  std::vector<screenbox> Boxes;
  std::vector<screentext> Texts;
};
// Every frame of every menu screen in the current display mode.
std::vector<screenframe> ScreenFrames();

// The pixels a text covers (its outline and sway included), in screen pixels.
void TextBounds(const screentext& t, double& x0, double& y0, double& x1, double& y1);

// The display modes the setup dialog can offer span 640 x 480 to 1600 x 1200; the texts' pixel
// spacing and the pixel-placed rows move with the mode, so the regions and the checks cover all
// of these.
struct screenmode {
  int Width, Height;
};
extern const std::vector<screenmode> DisplayModes;

// A rectangle of a picture that a group of texts covers, over every frame and display mode.
struct textregion {
  std::string Group;
  picrect Rect;
};
// The text regions of a picture (its file name in gfx/), clipped to the picture.
std::vector<textregion> TextRegions(const std::string& picture);

// A caption, logo or label painted into a picture, as the picture generator records it.
struct paintedcaption {
  std::string Text;
  picrect Rect;
};
// The faults of a picture's captions: every one that reaches into one of its text regions.
std::vector<std::string> CaptionsOverTexts(const std::string& picture,
                                           const std::vector<textregion>& regions,
                                           const std::vector<paintedcaption>& captions);

}  // namespace content
