/*
 * Paints landscape pieces and props with cairo, each built as paths in the caller's coordinate
 * space and then filled or stroked. Later paint covers earlier paint, so call order is depth
 * order: PaintValley stacks sky, hills, pyramids, haze, jungle and ground from back to front.
 * Functions that take a picturerng use up a run of its numbers, so one more cloud, coin or star
 * changes what later random pieces look like; seed arguments feed noise and leave that run alone.
 * Colour, line width and line cap are often left changed on the context, and the painters expect
 * no unfinished path on entry.
 */
#include "scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace content {

// Adds one gradient stop from an rgb, opaque unless a is given. Stops of the same colour with
// different a make the fades of PaintHaze and PaintGlow.
static void Stops(cairo_pattern_t* p, double at, rgb c, double a = 1.0) {
  cairo_pattern_add_color_stop_rgba(p, at, c.R, c.G, c.B, a);
}

// The gradient runs over h, not over the whole canvas, so the full horizon colour is reached
// exactly at h. PaintValley passes 300 for that reason and fills the rest itself.
void PaintSky(cairo_t* cr, picturerng& rng, double w, double h, const skystyle& s) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  Stops(g, 0, s.Top);
  Stops(g, 0.65, Mix(s.Top, s.Horizon, 0.7));
  Stops(g, 1, s.Horizon);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  if (s.SunR > 0) {
    // The glow goes down first so that the disc stays crisp on top. It reaches eight radii out: a
    // SunR of 20 gives a glow of radius 160.
    PaintGlow(cr, s.SunX, s.SunY, s.SunR * 8, s.Sun, 0.45);
    cairo_arc(cr, s.SunX, s.SunY, s.SunR, 0, 2 * M_PI);
    SetColour(cr, Mix(s.Sun, {1, 1, 1}, 0.6));
    cairo_fill(cr);
  }
  // A cloud is nine flat puffs scattered around one centre. Each is filled separately, so their
  // alphas add up where they overlap and the cloud is densest in the middle.
  for (int i = 0; i < s.Clouds; ++i) {
    double cx = rng.Range(0, w), cy = rng.Range(h * 0.08, h * 0.55),
           cw = rng.Range(w * 0.12, w * 0.3);
    for (int k = 0; k < 9; ++k) {
      double px = cx + rng.Range(-cw / 2, cw / 2), py = cy + rng.Range(-cw * 0.04, cw * 0.04);
      double r = rng.Range(cw * 0.05, cw * 0.12);
      // The scale is in force only while the arc is added. Cairo stores the path already
      // transformed and does not drop it on restore, so the fill after the restore still paints an
      // ellipse. The same pattern is used for the hat brim, the propeller, the coins and the
      // hoops.
      cairo_save(cr);
      cairo_translate(cr, px, py);
      cairo_scale(cr, 2.2, 0.8);
      cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
      cairo_restore(cr);
      SetColour(cr, s.Cloud, s.CloudAlpha * rng.Range(0.5, 1.0));
      cairo_fill(cr);
    }
  }
}

// Noise is sampled at x / (w * 0.18), so a ridge shows about five and a half noise cells whatever
// its width. The exponent pulls values below 1 down and leaves narrower peaks: a noise value of
// 0.5 with roughness 0.6 becomes 0.33, which puts the line a third of amp above baseY.
void PaintRidge(cairo_t* cr, uint32_t seed, double w, double h, double baseY, double amp,
                double roughness, rgb colour) {
  cairo_move_to(cr, 0, h);
  // Running on to w + 4 makes the last sample fall on or past the right edge even when w is not a
  // multiple of 4, so no sliver stays bare there.
  for (double x = 0; x <= w + 4; x += 4) {
    double n = FractalNoise(x / (w * 0.18), 0.5, seed, 5);
    double y = baseY - amp * std::pow(n, 1.0 + roughness);
    cairo_line_to(cr, x, y);
  }
  cairo_line_to(cr, w + 4, h);
  cairo_close_path(cr);
  SetColour(cr, colour);
  cairo_fill(cr);
}

// Steps take 82% of the height and the temple the rest, while the width shrinks linearly from
// baseW towards 26% of it. With height 100 and 9 steps each step is about 9.1 high and the temple
// zone 18. steps must be at least 1 because it is a divisor.
void PaintPyramid(cairo_t* cr, double cx, double baseY, double baseW, double height, int steps,
                  rgb lit, rgb shade, double detail) {
  double stepH = height * 0.82 / steps;
  double topW = baseW * 0.26;
  for (int i = 0; i < steps; ++i) {
    double f0 = double(i) / steps, f1 = double(i + 1) / steps;
    double w0 = baseW + (topW - baseW) * f0, w1 = baseW + (topW - baseW) * f1;
    double y0 = baseY - stepH * i, y1 = y0 - stepH;
    // Only 35% of a step's narrowing is slope; the other 65% shows as a ledge, because the next
    // step starts at w1. With baseW 200 and 9 steps, the first step goes from 200 to about 194 at
    // its top and the second starts at about 184.
    double wTop = w0 - (w0 - w1) * 0.35;
    // front face of the step (lit left half, shaded right half), with a lighter ledge on top
    rgb l = Mix(lit, shade, 0.15 * f0), d = Mix(shade, lit, 0.08 * f0);
    // The two stops at 0.48 and 0.52 squeeze the change from lit to shaded into a narrow strip,
    // which reads as an edge down the middle rather than a round body.
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - w0 / 2, 0, cx + w0 / 2, 0);
    Stops(g, 0, l);
    Stops(g, 0.48, Mix(l, d, 0.2));
    Stops(g, 0.52, d);
    Stops(g, 1, Mix(d, {0, 0, 0}, 0.2));
    cairo_move_to(cr, cx - w0 / 2, y0);
    cairo_line_to(cr, cx - wTop / 2, y1);
    cairo_line_to(cr, cx + wTop / 2, y1);
    cairo_line_to(cr, cx + w0 / 2, y0);
    cairo_close_path(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_move_to(cr, cx - wTop / 2, y1 + 0.5);
    cairo_line_to(cr, cx + wTop / 2, y1 + 0.5);
    SetColour(cr, Mix(lit, {1, 1, 1}, 0.25), 0.7);
    cairo_set_line_width(cr, std::max(1.0, stepH * 0.12));
    cairo_stroke(cr);
    // mortar lines on bigger pyramids
    if (detail > 0.5 && stepH > 6) {
      // Steps of 6 or less are left plain, since joints this close together would merge into a
      // dark smear.
      SetColour(cr, {0, 0, 0}, 0.18);
      cairo_set_line_width(cr, 0.8);
      double bw = stepH * 1.6;
      // Odd steps start their joints half a block in and even steps a whole block in, so the
      // joints do not line up from step to step as in laid masonry. The joints and the course line
      // below are gathered in one path and stroked together.
      for (double x = cx - w0 / 2 + bw * (i % 2 ? 0.5 : 1); x < cx + w0 / 2 - 2; x += bw) {
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y0 - stepH * 0.9);
      }
      cairo_move_to(cr, cx - w0 / 2 + 2, y0 - stepH * 0.5);
      cairo_line_to(cr, cx + w0 / 2 - 2, y0 - stepH * 0.5);
      cairo_stroke(cr);
    }
  }
  // stairway up the middle
  double sw0 = baseW * 0.14, sw1 = topW * 0.35, top = baseY - stepH * steps;
  // The stair is one tapering strip laid over the finished steps, from 14% of baseW at the foot to
  // about 9% at the platform.
  cairo_move_to(cr, cx - sw0 / 2, baseY);
  cairo_line_to(cr, cx - sw1 / 2, top);
  cairo_line_to(cr, cx + sw1 / 2, top);
  cairo_line_to(cr, cx + sw0 / 2, baseY);
  cairo_close_path(cr);
  SetColour(cr, Mix(lit, shade, 0.45));
  cairo_fill(cr);
  SetColour(cr, Mix(shade, {0, 0, 0}, 0.3), 0.6);
  cairo_set_line_width(cr, std::max(0.6, stepH * 0.05));
  // Three treads per step, without the first and last line, which would fall on the strip's own
  // ends. hw follows the same taper as the strip, so the treads stop at its sides.
  int treads = steps * 3;
  for (int k = 1; k < treads; ++k) {
    double f = double(k) / treads, y = baseY - (baseY - top) * f;
    double hw = (sw0 + (sw1 - sw0) * f) / 2;
    cairo_move_to(cr, cx - hw, y);
    cairo_line_to(cr, cx + hw, y);
  }
  cairo_stroke(cr);
  // temple house on the top platform
  double tw = topW * 0.62, th = height - stepH * steps;
  // th is what the steps left over, so ty comes out at baseY - height. The walls begin at 30% of
  // th and the roof ends at 32%, an overlap that leaves no gap between them.
  double tx = cx - tw / 2, ty = top - th;
  cairo_rectangle(cr, tx, ty + th * 0.3, tw, th * 0.7);
  cairo_pattern_t* g = cairo_pattern_create_linear(tx, 0, tx + tw, 0);
  Stops(g, 0, lit);
  Stops(g, 0.5, Mix(lit, shade, 0.3));
  Stops(g, 0.52, shade);
  Stops(g, 1, shade);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_rectangle(cr, tx - tw * 0.06, ty + th * 0.12, tw * 1.12, th * 0.2);  // roof comb
  SetColour(cr, Mix(lit, shade, 0.3));
  cairo_fill(cr);
  cairo_rectangle(cr, cx - tw * 0.14, ty + th * 0.55, tw * 0.28, th * 0.45);  // doorway
  SetColour(cr, Mix(shade, {0, 0, 0}, 0.7));
  cairo_fill(cr);
}

// Crowns are collected before painting because the silhouette and the rim light both need the same
// positions and radii. size must be positive, since x advances by a share of it.
void PaintJungle(cairo_t* cr, picturerng& rng, double x0, double x1, double topY, double bottomY,
                 double size, rgb colour, rgb rim, double rimAlpha) {
  cairo_new_path(cr);
  // Starting one size left of x0 and ending one size past x1 puts the edges of the band inside the
  // foliage instead of on a cut-off crown.
  double x = x0 - size;
  std::vector<std::array<double, 3>> blobs;
  while (x < x1 + size) {
    double r = size * rng.Range(0.6, 1.25);
    double y = topY + rng.Range(-size * 0.5, size * 0.6);
    blobs.push_back({x, y, r});
    x += r * rng.Range(0.9, 1.4);
  }
  for (auto& b : blobs) {
    // Without a new sub-path cairo would draw a line from the end of one circle to the start of
    // the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, b[0], b[1] + b[2] * 0.3, b[2], 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b[0] - b[2] * 0.5, b[1] + b[2] * 0.55, b[2] * 0.7, 0, 2 * M_PI);
  }
  // The rectangle closes the band below the crowns. The lowest, smallest crown still tops out near
  // topY + 0.18 * size, above the rectangle's edge at 0.4 * size, so the straight edge stays
  // hidden behind leaves. Everything is filled as one path, which keeps the silhouette even where
  // crowns overlap.
  cairo_rectangle(cr, x0 - size * 2, topY + size * 0.4, (x1 - x0) + size * 4, bottomY - topY);
  SetColour(cr, colour);
  cairo_fill(cr);
  if (rimAlpha > 0) {
    // light catching the top-left of each crown
    for (auto& b : blobs) {
      cairo_save(cr);
      // With y pointing down, angle pi is the left and 1.5 pi the top, so this arc runs from just
      // above the left side to just past the crown's top.
      cairo_arc(cr, b[0], b[1] + b[2] * 0.3, b[2], M_PI * 1.05, M_PI * 1.6);
      cairo_set_line_width(cr, std::max(1.0, b[2] * 0.12));
      SetColour(cr, rim, rimAlpha);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
  }
}

// lean is a share of the height: h 100 and lean 0.2 put the crown 20 to the right of the foot. The
// trunk narrows from 5% of h at the ground to 2.4% at the top.
void PaintPalm(cairo_t* cr, double x, double baseY, double h, double lean, rgb colour) {
  double tx = x + lean * h, ty = baseY - h;
  cairo_move_to(cr, x - h * 0.025, baseY);
  cairo_curve_to(cr, x, baseY - h * 0.5, tx - h * 0.1 * lean, ty + h * 0.2, tx - h * 0.012, ty);
  cairo_line_to(cr, tx + h * 0.012, ty);
  cairo_curve_to(cr, tx - h * 0.08 * lean, ty + h * 0.2, x + h * 0.03, baseY - h * 0.5,
                 x + h * 0.025, baseY);
  cairo_close_path(cr);
  SetColour(cr, colour);
  cairo_fill(cr);
  for (int i = 0; i < 7; ++i) {
    // Seven fronds fan over the upper half circle, from left to right. The sine and cosine of i
    // only roughen the spacing and length, so no random numbers are used and equal arguments give
    // an equal palm.
    double a = -M_PI + i * M_PI / 6 + 0.1 * std::sin(i * 3.1);
    double len = h * (0.38 + 0.06 * std::cos(i * 1.7));
    // The added 0.35 * len makes the tips hang: the outer fronds end about 0.35 * len below the
    // crown, while the middle one ends only about 0.15 * len above it.
    double ex = tx + std::cos(a) * len, ey = ty + std::sin(a) * len * 0.5 + len * 0.35;
    double mx = tx + std::cos(a) * len * 0.5, my = ty + std::sin(a) * len * 0.45 - len * 0.08;
    double nx = -std::sin(a) * h * 0.05, ny = std::cos(a) * h * 0.05;
    cairo_move_to(cr, tx, ty);
    // The end control point equals the tip in both curves, which gives a pointed leaf; nx and ny
    // push the two sides apart at the middle. The colour is still the one set for the trunk.
    cairo_curve_to(cr, mx + nx, my + ny, ex, ey, ex, ey);
    cairo_curve_to(cr, ex, ey, mx - nx, my - ny, tx, ty);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

// The band fades in from nothing at y0 but still has 60% of alpha at y1, so its lower edge is
// visible until something covers it. PaintValley paints the next layer over that edge both times.
void PaintHaze(cairo_t* cr, double w, double y0, double y1, rgb c, double alpha) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  Stops(g, 0, c, 0);
  Stops(g, 0.6, c, alpha);
  Stops(g, 1, c, alpha * 0.6);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, y0, w, y1 - y0);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void PaintGround(cairo_t* cr, cairo_surface_t* s, double w, double h, double y0, rgb nearC,
                 rgb farC, uint32_t seed) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, h);
  Stops(g, 0, farC);
  Stops(g, 1, nearC);
  cairo_set_source(cr, g);
  cairo_move_to(cr, 0, y0 + 6);
  // Two waves move the edge up to 9 either side of y0, and seed shifts the longer one so that
  // different scenes do not share an outline.
  for (double x = 0; x <= w + 8; x += 8)
    cairo_line_to(cr, x, y0 + 6 * std::sin(x * 0.013 + seed) + 3 * std::sin(x * 0.05));
  cairo_line_to(cr, w + 8, h);
  cairo_line_to(cr, 0, h);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // Grain is written to the surface, not through cr, so it cannot follow a transform set on cr;
  // such callers pass nullptr and get the plain gradient.
  if (!s) return;
  // The region begins 8 above y0 to take in the wave crests and still ends at h: y0 372 and h 450
  // give rows 364 to 450. The second pass is weaker and uses another seed so that the two textures
  // do not coincide.
  AddGrain(s, 0, int(y0) - 8, int(w), int(h - y0) + 8, 0.35, seed, 3.0);
  AddGrain(s, 0, int(y0) - 8, int(w), int(h - y0) + 8, 0.12, seed + 7, 1.0);
}

// The figure is drawn in units of a hundredth of height, with the feet at 0 and up being negative.
// Height is nominal: at height 100 the hat tops out near 105 and raised arms near 116. Facing left
// mirrors x, which also swaps the side the scarf flies to. Line widths scale along because the
// strokes are made under the transform.
void PaintHero(cairo_t* cr, double x, double feetY, double height, int pose, bool faceLeft) {
  cairo_save(cr);
  cairo_translate(cr, x, feetY);
  double s = height / 100.0;
  cairo_scale(cr, faceLeft ? -s : s, s);
  const rgb khaki = Hex(0xB8A070), khakiDark = Hex(0x7A6840), skin = Hex(0xD9A070),
            red = Hex(0xC0281C), boot = Hex(0x3A2414), hat = Hex(0x8A6A3A);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Strokes two segments through three joints as one path, so the bend is rounded. The boots pass
  // their first point twice, which reduces the limb to a single segment from ankle to toe.
  auto limb = [&](double x0, double y0, double x1, double y1, double x2, double y2, double wdt,
                  rgb c) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_set_line_width(cr, wdt);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, c);
    cairo_stroke(cr);
  };
  // legs
  if (pose == 2) {
    // Parts on the far side use the darker khaki and are painted first. Any pose other than 1 and
    // 2 falls through to the standing legs and arms.
    limb(-2, -48, -16, -26, -26, -6, 11, khakiDark);
    limb(2, -48, 12, -26, 20, -2, 11, khaki);
    limb(-26, -6, -26, -6, -20, -2, 9, boot);
    limb(20, -2, 20, -2, 28, -2, 9, boot);
  } else {
    limb(-4, -48, -6, -24, -7, -4, 11, khakiDark);
    limb(4, -48, 6, -24, 7, -4, 11, khaki);
    limb(-7, -3, -7, -3, -12, -2, 9, boot);
    limb(7, -3, 7, -3, 12, -2, 9, boot);
  }
  // back arm
  if (pose == 1)
    limb(-6, -78, -16, -96, -14, -112, 8, khakiDark);
  else if (pose == 2)
    limb(-6, -76, -18, -62, -10, -50, 8, khakiDark);
  else
    limb(-6, -76, -10, -60, -9, -46, 8, khakiDark);
  // torso: shirt, belt, bag strap
  cairo_move_to(cr, -11, -82);
  cairo_line_to(cr, 11, -82);
  cairo_line_to(cr, 9, -48);
  cairo_line_to(cr, -9, -48);
  cairo_close_path(cr);
  SetColour(cr, khaki);
  cairo_fill(cr);
  cairo_rectangle(cr, -9.5, -52, 19, 4);
  SetColour(cr, boot);
  cairo_fill(cr);
  cairo_move_to(cr, -10, -80);
  cairo_line_to(cr, 9, -52);
  cairo_set_line_width(cr, 2.5);
  SetColour(cr, Hex(0x5A3A1A));
  cairo_stroke(cr);
  // red scarf
  cairo_move_to(cr, -8, -84);
  cairo_line_to(cr, 8, -84);
  cairo_line_to(cr, 4, -78);
  cairo_line_to(cr, -4, -78);
  cairo_close_path(cr);
  SetColour(cr, red);
  cairo_fill(cr);
  // The loose end of the scarf is stroked with the red still set from the fill above.
  cairo_move_to(cr, -6, -82);
  cairo_curve_to(cr, -14, -80, -18, -74, -20, -70);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // head and hat
  cairo_arc(cr, 0, -92, 8, 0, 2 * M_PI);
  SetColour(cr, skin);
  cairo_fill(cr);
  // a face: eyes, brows and a moustache, readable in the close-ups
  SetColour(cr, Hex(0x2A1A10));
  cairo_arc(cr, -3, -92, 1.1, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 3.2, -92, 1.1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_line_width(cr, 0.9);
  cairo_move_to(cr, -5, -94.5);
  cairo_line_to(cr, -1.5, -94);
  cairo_move_to(cr, 1.5, -94);
  cairo_line_to(cr, 5, -94.5);
  cairo_stroke(cr);
  cairo_move_to(cr, -3, -87.5);
  cairo_curve_to(cr, -1, -88.8, 1, -88.8, 3, -87.5);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, 0, -97);
  cairo_scale(cr, 1, 0.28);
  cairo_arc(cr, 0, 0, 16, 0, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Mix(hat, {0, 0, 0}, 0.2));
  cairo_fill(cr);
  cairo_move_to(cr, -9, -97);
  cairo_curve_to(cr, -9, -108, 9, -108, 9, -97);
  cairo_close_path(cr);
  SetColour(cr, hat);
  cairo_fill(cr);
  cairo_rectangle(cr, -9, -100, 18, 2.5);
  SetColour(cr, Hex(0x3A2010));
  cairo_fill(cr);
  // front arm
  if (pose == 1)
    limb(6, -78, 16, -96, 14, -112, 8, khaki);
  else if (pose == 2)
    limb(6, -76, 18, -64, 26, -72, 8, khaki);
  else
    limb(6, -76, 10, -60, 9, -46, 8, khaki);
  // Besides the transform this gives the caller back the line cap, join and width changed above.
  cairo_restore(cr);
}

// Drawn in units of a hundredth of size around (x, y), which lies in the fuselage; the plane spans
// a little over 100 units from tail to propeller. With y pointing down a positive angle, in
// radians, dips the nose.
void PaintPlane(cairo_t* cr, double x, double y, double size, double angle) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  double s = size / 100.0;
  cairo_scale(cr, s, s);
  const rgb body = Hex(0xC03A22), bodyDark = Hex(0x6A1A10), wing = Hex(0xE0C070),
            wingDark = Hex(0x8A6A30);
  // lower wing
  cairo_rectangle(cr, -20, 8, 46, 6);
  SetColour(cr, wingDark);
  cairo_fill(cr);
  // fuselage
  cairo_move_to(cr, -50, -6);
  cairo_curve_to(cr, -20, -10, 20, -12, 36, -10);
  cairo_line_to(cr, 40, 6);
  cairo_curve_to(cr, 20, 10, -20, 6, -50, 0);
  cairo_close_path(cr);
  // The gradient is set as source while the rotation is in force, so the bright upper side turns
  // with the plane instead of staying level.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, -12, 0, 10);
  Stops(g, 0, Mix(body, {1, 1, 1}, 0.25));
  Stops(g, 1, bodyDark);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // tail
  cairo_move_to(cr, -44, -6);
  cairo_line_to(cr, -56, -22);
  cairo_line_to(cr, -48, -22);
  cairo_line_to(cr, -34, -8);
  cairo_close_path(cr);
  SetColour(cr, body);
  cairo_fill(cr);
  // struts and upper wing
  SetColour(cr, Hex(0x3A2A1A));
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, -10, -26);
  cairo_line_to(cr, -6, 8);
  cairo_move_to(cr, 16, -26);
  cairo_line_to(cr, 20, 8);
  cairo_stroke(cr);
  cairo_rectangle(cr, -22, -30, 50, 6);
  g = cairo_pattern_create_linear(0, -30, 0, -24);
  Stops(g, 0, Mix(wing, {1, 1, 1}, 0.3));
  Stops(g, 1, wingDark);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // cockpit with the hero's head
  cairo_arc(cr, -6, -12, 4.5, 0, 2 * M_PI);
  SetColour(cr, Hex(0x8A6A3A));
  cairo_fill(cr);
  // engine and propeller blur
  cairo_rectangle(cr, 36, -10, 6, 16);
  SetColour(cr, Hex(0x2A2A2E));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 44, -2);
  cairo_scale(cr, 0.18, 1);
  cairo_arc(cr, 0, 0, 18, 0, 2 * M_PI);
  cairo_restore(cr);
  SetColour(cr, {0.9, 0.9, 0.9}, 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
}

// (x, y) is the top left corner of the box, not of the whole chest: the lid rises above y. With w
// 100 the box reaches 60 below y, an open lid 42 above it and a closed one about 20.
void PaintChest(cairo_t* cr, double x, double y, double w, bool open) {
  double h = w * 0.6;
  const rgb wood = Hex(0x7A4420), woodDark = Hex(0x3A1C0C), gold = Hex(0xF0C040);
  // The open lid and the gold come before the box so that its front covers their lower edges; the
  // closed lid is added at the end instead.
  if (open) {
    PaintGlow(cr, x + w / 2, y, w * 0.9, gold, 0.5);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w * 0.1, y - h * 0.7);
    cairo_line_to(cr, x + w * 1.1, y - h * 0.7);
    cairo_line_to(cr, x + w, y);
    cairo_close_path(cr);
    SetColour(cr, woodDark);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + 2);
    cairo_scale(cr, w / 2, h * 0.25);
    // Angles pi to 2 pi are the upper half of the ellipse, a mound that shows above the rim.
    cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, gold);
    cairo_fill(cr);
  }
  cairo_rectangle(cr, x, y, w, h);
  cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
  Stops(g, 0, Mix(wood, {1, 1, 1}, 0.15));
  Stops(g, 1, woodDark);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, gold);
  cairo_set_line_width(cr, std::max(1.0, w * 0.04));
  for (double f : {0.12, 0.88}) {
    cairo_move_to(cr, x + w * f, y);
    cairo_line_to(cr, x + w * f, y + h);
  }
  cairo_stroke(cr);
  cairo_rectangle(cr, x + w * 0.44, y + h * 0.1, w * 0.12, h * 0.25);
  cairo_fill(cr);
  if (!open) {
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x, y - h * 0.45, x + w, y - h * 0.45, x + w, y);
    cairo_close_path(cr);
    SetColour(cr, wood);
    cairo_fill(cr);
  }
}

// The heap's control points lie at h, but a cubic curve reaches only three quarters of the way to
// them, so the visible top is 0.75 * h above baseY.
void PaintGoldPile(cairo_t* cr, picturerng& rng, double cx, double baseY, double w, double h) {
  PaintGlow(cr, cx, baseY - h * 0.4, w * 0.8, Hex(0xFFD060), 0.4);
  cairo_move_to(cr, cx - w / 2, baseY);
  cairo_curve_to(cr, cx - w * 0.3, baseY - h, cx + w * 0.3, baseY - h, cx + w / 2, baseY);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, baseY - h, 0, baseY);
  Stops(g, 0, Hex(0xFFE890));
  Stops(g, 1, Hex(0xA06A10));
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The number of coins follows the area, so 120 by 40 gives 160 coins. Resizing a pile therefore
  // also changes how many random numbers it takes.
  int coins = int(w * h / 30);
  for (int i = 0; i < coins; ++i) {
    double fx = rng.Range(-0.45, 0.45), x = cx + fx * w;
    // A parabola that roughly follows the heap's outline limits how high a coin may lie: 0.75 * h
    // in the middle, but only about 0.14 * h at fx 0.45.
    double top = baseY - h * 0.75 * (1 - 4 * fx * fx);
    double y = rng.Range(top, baseY - 1);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, rng.Range(1.5, 3.2) * w / 120, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, Mix(Hex(0xFFF0A0), Hex(0xC08018), rng.Uniform()));
    cairo_fill(cr);
  }
  for (int i = 0; i < 6; ++i) {  // sparkles
    double x = cx + rng.Range(-0.3, 0.3) * w, y = baseY - rng.Range(0.2, 0.7) * h, r = w * 0.05;
    cairo_move_to(cr, x - r, y);
    cairo_line_to(cr, x + r, y);
    cairo_move_to(cr, x, y - r);
    cairo_line_to(cr, x, y + r);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 1, 1, 0.9, 0.9);
    cairo_stroke(cr);
  }
}

// (x, y) is where flame and shaft meet. With h 100 the shaft hangs 100 below that point, the flame
// rises 45 above it and the glow has a radius of 220.
void PaintTorch(cairo_t* cr, double x, double y, double h) {
  PaintGlow(cr, x, y - h * 0.1, h * 2.2, Hex(0xFF9030), 0.55);
  cairo_rectangle(cr, x - h * 0.05, y, h * 0.1, h);
  SetColour(cr, Hex(0x3A2010));
  cairo_fill(cr);
  cairo_move_to(cr, x - h * 0.12, y);
  cairo_curve_to(cr, x - h * 0.15, y - h * 0.2, x, y - h * 0.35, x + h * 0.02, y - h * 0.45);
  cairo_curve_to(cr, x + h * 0.1, y - h * 0.3, x + h * 0.15, y - h * 0.2, x + h * 0.12, y);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y - h * 0.45, 0, y);
  Stops(g, 0, Hex(0xFFF0A0));
  Stops(g, 1, Hex(0xFF5010));
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void PaintStoneBlock(cairo_t* cr, double x, double y, double w, double h, rgb c) {
  cairo_rectangle(cr, x, y, w, h);
  cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
  Stops(g, 0, Mix(c, {1, 1, 1}, 0.15));
  Stops(g, 1, Mix(c, {0, 0, 0}, 0.3));
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The half-unit inset centres the one-unit line on pixels when the block sits at whole
  // coordinates, which keeps the outline sharp. The highlight lies one unit further in so that it
  // does not paint over the outline.
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  SetColour(cr, Mix(c, {0, 0, 0}, 0.6), 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 1.5, y + h - 1);
  cairo_line_to(cr, x + 1.5, y + 1.5);
  cairo_line_to(cr, x + w - 1, y + 1.5);
  SetColour(cr, Mix(c, {1, 1, 1}, 0.4), 0.6);
  cairo_stroke(cr);
}

void PaintCrate(cairo_t* cr, double x, double y, double w, double h, rgb c, const char* label) {
  // The back edges are shifted right by d and up by 0.6 * d, so the crate needs room outside its w
  // by h front: 100 by 50 gives d 14, reaching 14 further right and 8.4 higher.
  const double d = std::min(w, h) * 0.28;  // depth of the top and the side
  cairo_move_to(cr, x, y);                 // top
  cairo_line_to(cr, x + d, y - d * 0.6);
  cairo_line_to(cr, x + w + d, y - d * 0.6);
  cairo_line_to(cr, x + w, y);
  cairo_close_path(cr);
  SetColour(cr, Mix(c, {1, 1, 1}, 0.18));
  cairo_fill(cr);
  cairo_move_to(cr, x + w, y);  // side
  cairo_line_to(cr, x + w + d, y - d * 0.6);
  cairo_line_to(cr, x + w + d, y + h - d * 0.6);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
  SetColour(cr, Mix(c, {0, 0, 0}, 0.45));
  cairo_fill(cr);
  cairo_rectangle(cr, x, y, w, h);  // front
  cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + w, y + h);
  Stops(g, 0, Mix(c, {1, 1, 1}, 0.05));
  Stops(g, 1, Mix(c, {0, 0, 0}, 0.25));
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, Mix(c, {0, 0, 0}, 0.6), 0.7);
  cairo_set_line_width(cr, 1);
  // A null or empty label selects the planks with a diagonal brace.
  if (label && *label) {
    cairo_rectangle(cr, x + w * 0.12, y + h * 0.3, w * 0.76, h * 0.42);
    cairo_stroke(cr);
    // The font must be selected before the label is measured, because the width depends on it and
    // is needed to centre the text.
    SelectFont(cr, "DejaVu Sans", true, h * 0.26);
    const double tw = TextAdvance(cr, label);
    cairo_move_to(cr, x + (w - tw) / 2, y + h * 0.62);
    SetColour(cr, Mix(c, {1, 0.95, 0.8}, 0.6));
    cairo_show_text(cr, label);
  } else {
    for (double f : {1 / 3.0, 2 / 3.0}) {  // planks
      cairo_move_to(cr, x, y + h * f);
      cairo_line_to(cr, x + w, y + h * f);
    }
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y + h);
    cairo_stroke(cr);
  }
}

// The sides bulge to about 1.035 times w at the middle and narrow to 0.9 * w at the ends. The
// lid's ellipse adds another 0.14 * w above baseY - h.
void PaintBarrel(cairo_t* cr, double cx, double baseY, double w, double h, rgb c) {
  const double top = baseY - h, rx = w / 2, ry = w * 0.14;
  cairo_move_to(cr, cx - rx * 0.9, top);
  cairo_curve_to(cr, cx - rx * 1.08, top + h * 0.35, cx - rx * 1.08, top + h * 0.65, cx - rx * 0.9,
                 baseY);
  cairo_line_to(cr, cx + rx * 0.9, baseY);
  cairo_curve_to(cr, cx + rx * 1.08, top + h * 0.65, cx + rx * 1.08, top + h * 0.35, cx + rx * 0.9,
                 top);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(cx - rx, 0, cx + rx, 0);
  Stops(g, 0, Mix(c, {1, 1, 1}, 0.15));
  Stops(g, 0.4, c);
  Stops(g, 1, Mix(c, {0, 0, 0}, 0.6));
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, Hex(0x2A2420), 0.9);  // hoops
  cairo_set_line_width(cr, std::max(1.0, h * 0.04));
  for (double f : {0.15, 0.85}) {
    cairo_save(cr);
    cairo_translate(cr, cx, top + h * f);
    cairo_scale(cr, rx * 1.02, ry);
    // Angles 0 to pi give the lower half of the ellipse, the front of a hoop seen from above. The
    // stroke waits until after the restore, as otherwise the uneven scale would distort the line's
    // thickness too.
    cairo_arc(cr, 0, 0, 1, 0, M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  // Painted last so that it covers the straight top edge of the body.
  EllipsePath(cr, cx, top, rx * 0.9, ry);  // the lid
  SetColour(cr, Mix(c, {0, 0, 0}, 0.3));
  cairo_fill(cr);
}

void PaintFret(cairo_t* cr, double x, double y, double w, double h, rgb c) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  // The clip cuts the last repeat at the right edge, so w need not be a multiple of the pattern's
  // length. The restore at the end lifts the clip again.
  cairo_clip(cr);
  double u = h / 5;
  SetColour(cr, c);
  cairo_set_line_width(cr, u);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  for (double px = x; px < x + w; px += u * 6) {
    cairo_move_to(cr, px, y + h - u * 0.5);
    cairo_line_to(cr, px + u * 3, y + h - u * 0.5);
    cairo_line_to(cr, px + u * 3, y + u * 0.5);
    cairo_line_to(cr, px + u * 0.5, y + u * 0.5);
    cairo_line_to(cr, px + u * 0.5, y + u * 2.5);
    cairo_line_to(cr, px + u * 1.8, y + u * 2.5);
    // Runs along the bottom from the end of this hook to the start of the next one.
    cairo_move_to(cr, px + u * 3, y + h - u * 0.5);
    cairo_line_to(cr, px + u * 6, y + h - u * 0.5);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// r is where the light ends, not its bright core: alpha has dropped to 40% at 0.35 * r and to
// nothing at r, so the circle's rim cannot be seen.
void PaintGlow(cairo_t* cr, double x, double y, double r, rgb c, double alpha) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  Stops(g, 0, c, alpha);
  Stops(g, 0.35, c, alpha * 0.4);
  Stops(g, 1, c, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void PaintVignette(cairo_t* cr, double w, double h, double strength) {
  // Half the diagonal puts full strength exactly in the corners. At 800 by 450 r is about 459 and
  // the middle stays clear out to about 207, so the left and right edges darken much more than the
  // top and bottom.
  double r = std::hypot(w, h) / 2;
  cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, r * 0.45, w / 2, h / 2, r);
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, strength);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void PaintStars(cairo_t* cr, picturerng& rng, double x0, double y0, double x1, double y1, int count,
                double alpha) {
  for (int i = 0; i < count; ++i) {
    const double x = rng.Range(x0, x1), y = rng.Range(y0, y1), r = rng.Range(0.35, 0.9);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.9, 0.92, 1.0, alpha * rng.Range(0.3, 1.0));
    cairo_fill(cr);
  }
}

void PaintCampfire(cairo_t* cr, double x, double y, double size) {
  PaintGlow(cr, x, y - size * 0.3, size * 3.2, Hex(0xFF7A20), 0.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, size * 0.14);
  for (int i = 0; i < 4; ++i) {  // logs crossed under the flames
    // The angles are -0.75, -0.25, 0.25 and 0.75, two mirrored pairs that cross at the centre. The
    // small sine factor keeps the logs nearly flat on the ground.
    const double a = (i - 1.5) * 0.5;
    cairo_move_to(cr, x - std::cos(a) * size * 0.55, y + std::sin(a) * size * 0.08);
    cairo_line_to(cr, x + std::cos(a) * size * 0.55, y - std::sin(a) * size * 0.08);
  }
  SetColour(cr, Hex(0x2A160A));
  cairo_stroke(cr);
  for (int k = 0; k < 3; ++k) {  // three tongues of flame, the middle one tallest
    const double fx = x + (k - 1) * size * 0.2, fh = size * (k == 1 ? 1.0 : 0.65);
    const double fw = size * 0.2;
    cairo_move_to(cr, fx - fw, y);
    cairo_curve_to(cr, fx - fw * 1.2, y - fh * 0.45, fx - fw * 0.1, y - fh * 0.7, fx + fw * 0.2,
                   y - fh);
    cairo_curve_to(cr, fx + fw * 0.6, y - fh * 0.6, fx + fw * 1.2, y - fh * 0.4, fx + fw, y);
    cairo_close_path(cr);
    // Each flame's gradient spans its own height, so the shorter side flames also run through the
    // whole range from pale tip to red foot.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - fh, 0, y);
    Stops(g, 0, Hex(0xFFF0A0));
    Stops(g, 0.5, Hex(0xFFA030));
    Stops(g, 1, Hex(0xE04010));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
}

void PaintTinted(cairo_t* cr, rgb colour, double alpha, const std::function<void()>& paint) {
  // The group catches what paint draws to this same cr, with its transparency, and popping it also
  // undoes graphics state that paint changed.
  cairo_push_group(cr);
  paint();
  cairo_pattern_t* drawn = cairo_pop_group(cr);
  cairo_set_source(cr, drawn);
  cairo_paint(cr);
  SetColour(cr, colour, alpha);
  // Using the group as a mask scales the tint by how opaque each pixel was. At alpha 0.4 a solid
  // pixel takes 40% of the colour, a half-covered edge pixel 20% and an empty one none, so the
  // background keeps its own colours.
  cairo_mask(cr, drawn);
  cairo_pattern_destroy(drawn);
}

void PaintValley(cairo_t* cr, cairo_surface_t* grain, picturerng& rng, const valleystyle& v,
                 uint32_t seed) {
  const double W = 800, H = 450;
  PaintSky(cr, rng, W, 300, v.Sky);
  // Starts one row above the end of the sky so that no seam shows, and gives the haze and gaps
  // between layers a backdrop in the horizon's colour.
  cairo_rectangle(cr, 0, 299, W, H - 299);
  SetColour(cr, v.Sky.Horizon);
  cairo_fill(cr);
  PaintRidge(cr, seed, W, H, 250, 70, 0.6, v.FarHills);
  PaintHaze(cr, W, 180, 290, v.Haze, v.HazeAlpha * 0.7);
  // A second pyramid at 45% of the size stands to the right. Its colours are mixed 55% towards the
  // far hills and its mortar is switched off to push it into the distance; the near ridge is
  // painted over its foot.
  PaintPyramid(cr, v.PyramidX + v.PyramidW * 0.9, 282, v.PyramidW * 0.45, v.PyramidH * 0.45, 6,
               Mix(v.PyramidLit, v.FarHills, 0.55), Mix(v.PyramidShade, v.FarHills, 0.55), 0);
  PaintRidge(cr, seed + 3, W, H, 290, 40, 0.3, v.NearHills);
  // The base at 318 lies below the canopy that starts around 300, so the pyramid rises from behind
  // the trees.
  PaintPyramid(cr, v.PyramidX, 318, v.PyramidW, v.PyramidH, 9, v.PyramidLit, v.PyramidShade);
  PaintHaze(cr, W, 250, 320, v.Haze, v.HazeAlpha);
  PaintJungle(cr, rng, 0, W, 300, H, 16, v.JungleFar, v.Rim, v.RimAlpha * 0.5);
  // The nearer layer sits lower, with larger crowns and twice the rim light of the one behind.
  // Both run down to H, so nothing shows through wherever GroundY places the ground.
  PaintJungle(cr, rng, 0, W, 336, H, 22, v.JungleMid, v.Rim, v.RimAlpha);
  PaintGround(cr, grain, W, H, v.GroundY, v.GroundNear, v.GroundFar, seed);
}

}  // namespace content

namespace content {

// Plants are set 0.35 to 0.7 of size apart from x0 until x1 is passed, so size must be positive.
// Fronds may reach beyond both ends.
void PaintFerns(cairo_t* cr, picturerng& rng, double x0, double x1, double baseY, double size,
                rgb colour, rgb light) {
  for (double x = x0; x < x1; x += size * rng.Range(0.35, 0.7)) {
    int fronds = 5 + rng.Below(3);
    double h = size * rng.Range(0.7, 1.2);
    for (int i = 0; i < fronds; ++i) {
      // Spreads the fronds evenly around straight up. Five fronds lean -0.84, -0.42, 0, 0.42 and
      // 0.84 radians before the jitter.
      double a = -M_PI / 2 + (i - (fronds - 1) / 2.0) * 0.42 + rng.Range(-0.1, 0.1);
      double len = h * rng.Range(0.7, 1.0);
      double ex = x + std::cos(a) * len, ey = baseY + std::sin(a) * len * 0.9;
      // The sign bends each frond away from the root's side, so tips curl outwards and down on
      // both halves of the plant.
      double bend = (ex > x ? 1 : -1) * len * 0.35;
      double mx = (x + ex) / 2 + bend * 0.2, my = (baseY + ey) / 2 - len * 0.12;
      double wdt = len * 0.09;
      cairo_move_to(cr, x, baseY);
      cairo_curve_to(cr, mx - wdt, my - wdt, ex + bend * 0.4, ey + len * 0.1, ex + bend * 0.5,
                     ey + len * 0.25);
      cairo_curve_to(cr, ex + bend * 0.2, ey + len * 0.1, mx + wdt, my + wdt, x, baseY);
      cairo_close_path(cr);
      rgb c = Mix(colour, light, rng.Range(0.0, 0.35));
      SetColour(cr, c);
      cairo_fill(cr);
    }
  }
}

void PaintGrass(cairo_t* cr, picturerng& rng, double x0, double x1, double y0, double y1, int count,
                rgb colour) {
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    double x = rng.Range(x0, x1), y = rng.Range(y0, y1);
    // f is the depth in the band, 0 at y0 and 1 at y1, and nearer tufts are taller and brighter.
    // Halfway down a blade measures up to 9 and its colour is darkened by 15%. The floor of 1.0
    // avoids a division by zero when y0 equals y1.
    double f = (y - y0) / std::max(1.0, y1 - y0), h = 4 + 10 * f;
    for (int k = 0; k < 3; ++k) {
      cairo_move_to(cr, x + k * 1.5, y);
      cairo_line_to(cr, x + k * 1.5 + rng.Range(-3, 3), y - h * rng.Range(0.6, 1.0));
    }
    SetColour(cr, Mix(colour, {0, 0, 0}, 0.3 * (1 - f)), 0.8);
    cairo_stroke(cr);
  }
}

}  // namespace content
