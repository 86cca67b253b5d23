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
// escape.jpg and funeral.jpg into dir, and prints each text region's border step and each
// frame's lowest contrast. A caption or logo painted over a text region of its screen
// (TextRegions) or on a plate (PlateUnder), a text region left busy or bright
// (RestlessTextRegions) or showing as a box (BoxedTextRegions), or a text that does not stand
// out from what lies under it (TextContrasts) stops it with the faults, and nothing is written.
// captions, when given: each picture's painted captions, by file name.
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

// A caption stands on the scene, not on a plate: under its rectangle r the picture (before the
// caption is drawn) shows no corner of a box, an upright and a flat straight edge (runs of at
// least PlateEdgeRun pixels that step the same way by PlateEdgeStep or more) meeting at their
// ends. Returns what was found, empty when there is none.
constexpr int PlateEdgeRun = 10;
constexpr double PlateEdgeStep = 0.05;
std::string PlateUnder(const rgbaimage& img, const picrect& r);

// Whether a text region shows as a box: the brightness step across its border against the
// picture's own steps. A step across a line is the mean brightness of the band of EdgeBand
// pixels on its outer side less that of the band on its inner side, averaged along one side of
// the region (signed, so an edge that runs along the whole side counts and texture that flickers
// both ways does not); it is taken on the side itself and on the lines parallel to it from
// EdgeInside pixels inside to EdgeOutside outside (a shade laid over a region fades out round
// it), and the worst side at its worst line counts. The picture's own step is the mean of
// |step| between neighbouring bands of EdgeBand pixels, across and down, everywhere. Bands
// rather than single pixels: a soft edge steps little from one pixel to the next and shows all
// the same.
constexpr int EdgeBand = 8, EdgeInside = 8, EdgeOutside = 16;
constexpr double MostEdgeStep = 1.5;  // times the picture's own step
struct regionedge {
  std::string Group;
  double Step;       // the worst side's step, absolute
  double Reference;  // the picture's own mean step
};
std::vector<regionedge> RegionEdges(const std::vector<textregion>& regions, const rgbaimage& img);
// The faults: every region whose Step exceeds MostEdgeStep x Reference.
std::vector<std::string> BoxedTextRegions(const std::string& picture,
                                          const std::vector<textregion>& regions,
                                          const rgbaimage& img);

}  // namespace content
