#pragma once
// Pieces of the game's landscape, shared by the screens and the story pages: sky, far hills,
// stepped pyramids, jungle silhouettes, palms, the hero, his plane and a few props. All take
// a cairo context in their own pixel space.
#include <cairo.h>

#include <functional>

#include "canvas.h"

namespace content {

struct skystyle {
  rgb Top, Horizon;
  double SunX, SunY, SunR;  // SunR 0: no sun
  rgb Sun;
  int Clouds = 4;
  double CloudAlpha = 0.35;
  rgb Cloud = {1, 1, 1};
};
void PaintSky(cairo_t* cr, picturerng& rng, double w, double h, const skystyle& s);

// A ridge of hills between baseY - amp and baseY, filled down to h.
void PaintRidge(cairo_t* cr, uint32_t seed, double w, double h, double baseY, double amp,
                double roughness, rgb colour);
// A stepped pyramid with a temple on top; the light comes from the left.
void PaintPyramid(cairo_t* cr, double cx, double baseY, double baseW, double height, int steps,
                  rgb lit, rgb shade, double detail = 1.0);
// A band of jungle canopy silhouettes whose tops wander around topY.
void PaintJungle(cairo_t* cr, picturerng& rng, double x0, double x1, double topY, double bottomY,
                 double size, rgb colour, rgb rim = {0, 0, 0}, double rimAlpha = 0);
void PaintPalm(cairo_t* cr, double x, double baseY, double h, double lean, rgb colour);
// Horizontal haze (depth between layers).
void PaintHaze(cairo_t* cr, double w, double y0, double y1, rgb colour, double alpha);
// Lit ground with noise texture, from y0 to h.
void PaintGround(cairo_t* cr, cairo_surface_t* s, double w, double h, double y0, rgb nearC,
                 rgb farC, uint32_t seed);
// The hero, standing (pose 0), arms up (1) or running (2); feet at (x, feetY).
void PaintHero(cairo_t* cr, double x, double feetY, double height, int pose, bool faceLeft = false);
// The hero's biplane seen from the side, nose to the right.
void PaintPlane(cairo_t* cr, double x, double y, double size, double angle);
void PaintChest(cairo_t* cr, double x, double y, double w, bool open);
void PaintGoldPile(cairo_t* cr, picturerng& rng, double cx, double baseY, double w, double h);
void PaintTorch(cairo_t* cr, double x, double y, double h);
void PaintStoneBlock(cairo_t* cr, double x, double y, double w, double h, rgb c);
// A box seen a little from above and from the left: its front at (x, y) w by h, its top and right
// side in perspective, planks or a stencilled label on the front (label may be empty).
void PaintCrate(cairo_t* cr, double x, double y, double w, double h, rgb c, const char* label);
// A barrel standing on baseY.
void PaintBarrel(cairo_t* cr, double cx, double baseY, double w, double h, rgb c);
// A stepped-fret frieze band (the land's key pattern).
void PaintFret(cairo_t* cr, double x, double y, double w, double h, rgb c);
// Light falling off from a point (torches, the fire, the sun on gold).
void PaintGlow(cairo_t* cr, double x, double y, double r, rgb c, double alpha);
// The shared valley on an 800 x 450 canvas: sky, far hills, the pyramids, jungle layers
// with haze, lit ground. grain: the surface to texture the ground on (nullptr: none, for
// scenes drawn under a transform).
struct valleystyle {
  skystyle Sky;
  rgb FarHills, NearHills, Haze;
  double HazeAlpha;
  double PyramidX, PyramidW, PyramidH;
  rgb PyramidLit, PyramidShade;
  rgb JungleFar, JungleMid, JungleNear, Rim;
  double RimAlpha;
  rgb GroundNear, GroundFar;
  double GroundY = 372;
};
void PaintValley(cairo_t* cr, cairo_surface_t* grain, picturerng& rng, const valleystyle& v,
                 uint32_t seed);

// Big fern fronds rising from baseY (the lit foreground), and grass tufts.
void PaintFerns(cairo_t* cr, picturerng& rng, double x0, double x1, double baseY, double size,
                rgb colour, rgb light);
void PaintGrass(cairo_t* cr, picturerng& rng, double x0, double x1, double y0, double y1, int count,
                rgb colour);
// Darkens the corners.
void PaintVignette(cairo_t* cr, double w, double h, double strength);

// Stars over a night sky, count of them in the rectangle, the brightest at alpha.
void PaintStars(cairo_t* cr, picturerng& rng, double x0, double y0, double x1, double y1, int count,
                double alpha);
// A campfire on the ground at (x, y): its glow, the logs and the flames.
void PaintCampfire(cairo_t* cr, double x, double y, double size);
// Draws what paint draws and lays colour over it at alpha, only where it drew: the hero and the
// props in a night's shade or a fire's light.
void PaintTinted(cairo_t* cr, rgb colour, double alpha, const std::function<void()>& paint);

}  // namespace content
