#pragma once
// What the game's camera shows of a cell model under a level's lights, worked out from the
// built mesh and its painted regions the way the device draws them: flat facets lit per
// vertex (the ambient plus one directional light, clamped), the 8-bit texture sampled
// linearly and modulated by that light, 8-bit channels, every facet that faces the camera
// weighted by the screen area it covers. The level generator checks with it that the
// mechanics read against the floors and the walls against the void; the content tests draw
// the same on the real device.

namespace content {

// A level's lights as its file stores them (colours 0..255, intensities in percent).
struct levellight {
  int SunR, SunG, SunB;
  double SunX, SunY, SunZ;
  int SunPercent;
  int AmbR, AmbG, AmbB, AmbPercent;
};

// A mean colour of drawn pixels.
struct drawnlook {
  double L = 0, A = 0, B = 0;  // mean CIELAB (D65) of the pixels
  double Luminance = 0;        // mean relative luminance (linear light, 0..1)
};

// One 8-bit sRGB pixel as CIELAB and as relative luminance.
drawnlook PixelLook(int r, int g, int b);
// CIE76 difference of two mean colours.
double DeltaE(const drawnlook& a, const drawnlook& b);
// The contrast ratio (L1 + 0.05) / (L2 + 0.05) of two luminances, the lighter one as L1.
double ContrastRatio(double l1, double l2);

// The top face of floor variant v (laatta v + 1) seen from the camera over its cell at zoom 0.
drawnlook DrawnFloorTop(int variant, const levellight& light);
// A wall of variant v: its top, bevels and the face toward the camera, seen by a player
// standing in the cell south of it.
drawnlook DrawnWallTopAndSides(int variant, const levellight& light);
// An unseen cell as the level draws it (ModelEmpty), the lighter part of the void around the
// level (the rest is the black clear colour).
drawnlook DrawnEmptyCell(const levellight& light);

}  // namespace content
