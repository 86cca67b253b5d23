/*
 * Computes the mean colour that floors, walls and empty cells show on screen under a level's
 * light, without drawing anything. Each public Drawn function fetches a checked model through
 * BuiltModel and hands it to Drawn with a camera and a facet filter. Drawn cuts the facets into
 * small pieces, samples the painted material, applies the light, converts each result with
 * PixelLook and averages them by their area on screen. Painted materials are kept for later calls
 * behind their own lock. DeltaE and ContrastRatio then compare two such results.
 */
#include "models/look.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "models/build.h"
#include "models/materials.h"
#include "models/paint.h"

namespace content {

namespace {

// Undoes the sRGB curve for a channel in 0..1; half brightness, 0.5, comes out near 0.214. Light
// has to be summed in this linear scale.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// A material's region as the atlas holds it in the 1024 set: 8-bit texels painted at their
// centres, sampled with linear filtering between texel centres as the device does.
class region {
 public:
  explicit region(const material& m) : W(m.W), H(m.H), Texels(size_t(W) * H * 3) {
    const uint32_t seed = NameSeed(m.Name);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const rgba c = m.Paint((x + 0.5) / W, (y + 0.5) / H, seed);
        const double a = std::clamp(c.A, 0.0, 1.0);
        const double ch[3] = {c.R, c.G, c.B};
        // Multiplies by alpha and rounds to 8 bits as WriteModels does, so the samples carry the
        // same rounding as the atlas.
        for (int k = 0; k < 3; ++k)
          Texels[(size_t(y) * W + x) * 3 + size_t(k)] =
              double(std::lround(std::clamp(ch[k], 0.0, 1.0) * a * 255)) / 255;
      }
  }
  // u, v in 0..1 across the region (the face's texture coordinates).
  void Sample(double u, double v, double out[3]) const {
    // Position in texel centres, the same mapping ToExp uses for given coordinates.
    const double x = std::clamp(u, 0.0, 1.0) * (W - 1), y = std::clamp(v, 0.0, 1.0) * (H - 1);
    // Stops one short of the last texel so that x0 + 1 exists. For W = 64 and u = 1, x is 63, x0
    // is 62 and fx is 1, which takes the last texel whole. The region must be at least 2 by 2.
    const int x0 = std::min(int(x), W - 2), y0 = std::min(int(y), H - 2);
    const double fx = x - x0, fy = y - y0;
    for (int k = 0; k < 3; ++k) {
      auto t = [&](int a, int b) { return Texels[(size_t(b) * W + a) * 3 + size_t(k)]; };
      out[k] = (t(x0, y0) * (1 - fx) + t(x0 + 1, y0) * fx) * (1 - fy) +
               (t(x0, y0 + 1) * (1 - fx) + t(x0 + 1, y0 + 1) * fx) * fy;
    }
  }

 private:
  // Must stay declared before Texels, whose initializer uses both to find its size.
  int W, H;
  std::vector<double> Texels;
};

const region& Region(int materialId) {
  // A std::map does not move its entries when it grows and none is erased here, so the returned
  // reference stays valid after the lock is released.
  static std::mutex lock;
  static std::map<int, region> regions;
  std::lock_guard<std::mutex> l(lock);
  auto it = regions.find(materialId);
  if (it == regions.end())
    it = regions.emplace(materialId, region(Materials()[size_t(materialId)])).first;
  return it->second;
}

// The game's camera at zoom 0 over the point (tx, 0, tz): eye 9 above and 3 south. Project
// gives a point's place on the picture plane at distance 1; the field of view and the
// screen's shape scale every area alike, so the means do not depend on them.
struct camera {
  vec3 Eye, X, Y, Z;
  camera(double tx, double tz) : Eye{tx, 9, tz - 3} {
    // The order matters: X is built from Z, and Y from both. The step of 3 to the south keeps the
    // view off the vertical, where the cross product with the up axis would vanish.
    Z = Normalized(vec3{tx, 0, tz} - Eye);
    X = Normalized(Cross(vec3{0, 1, 0}, Z));
    Y = Cross(Z, X);
  }
  void Project(vec3 p, double& sx, double& sy) const {
    const vec3 d = p - Eye;
    // Distance along the view direction, which must be positive for the division to make sense.
    // The point looked at has depth sqrt(90), about 9.49, and lands at 0, 0.
    const double depth = Dot(d, Z);
    sx = Dot(d, X) / depth;
    sy = Dot(d, Y) / depth;
  }
};

// Accumulates the mean look of the region-mapped facets of a model that face the camera;
// keep(facet normal, centre) picks the facets that count.
template <class Keep>
drawnlook Drawn(const builtmodel& model, vec3 at, const camera& cam, const levellight& light,
                Keep keep) {
  const double amb[3] = {light.AmbR / 255.0 * light.AmbPercent / 100,
                         light.AmbG / 255.0 * light.AmbPercent / 100,
                         light.AmbB / 255.0 * light.AmbPercent / 100};
  const double sun[3] = {light.SunR / 255.0 * light.SunPercent / 100,
                         light.SunG / 255.0 * light.SunPercent / 100,
                         light.SunB / 255.0 * light.SunPercent / 100};
  // The light gives the direction the sun shines in; reversing it lets a positive dot product mean
  // a lit facet.
  const vec3 toSun = Normalized(vec3{-light.SunX, -light.SunY, -light.SunZ});
  double sum[4] = {0, 0, 0, 0}, weight = 0;
  for (const meshtri& t : model.Mesh.Tris) {
    // Automatically mapped facets get their coordinates in ToExp, so T is not used for them.
    if (t.Auto) continue;
    const vec3 n = Normalized(Cross(t.P[1] - t.P[0], t.P[2] - t.P[0]));
    const vec3 p[3] = {t.P[0] + at, t.P[1] + at, t.P[2] + at};
    const vec3 mid = (p[0] + p[1] + p[2]) * (1.0 / 3);
    // Skips facets turned away from the eye. The filter gets the centre in model space, so its
    // height tests do not depend on where the model is placed.
    if (Dot(n, cam.Eye - mid) <= 0 || !keep(n, mid - at)) continue;
    const double lit = std::max(0.0, Dot(n, toSun));
    double k[3];
    // The light is capped before it meets the texel: 0.6 ambient plus 0.8 sun at 0.75 gives 1.2
    // and counts as 1.
    for (int c = 0; c < 3; ++c) k[c] = std::clamp(amb[c] + sun[c] * lit, 0.0, 1.0);
    const material& m = Materials()[size_t(t.Material)];
    const region& r = Region(t.Material);
    // Cut the facet into pieces about two texels across, finer than any of the patterns.
    double span = 0;
    for (int e = 0; e < 3; ++e) {
      const uv a = t.T[e], b = t.T[(e + 1) % 3];
      span = std::max(span, std::hypot((b.u - a.u) * m.W, (b.v - a.v) * m.H));
    }
    // The longest edge, in texels, sets the number of cuts: 64 texels give 32 steps. Beyond 1024
    // texels the cap of 512 makes the pieces coarser.
    const int steps = std::clamp(int(std::ceil(span / 2)), 4, 512);
    std::vector<double> sx(size_t((steps + 1) * (steps + 1))), sy(sx.size());
    auto at2 = [&](int a, int b) { return size_t(a * (steps + 1) + b); };
    for (int a = 0; a <= steps; ++a)
      for (int b = 0; a + b <= steps; ++b)
        cam.Project(
            p[0] + (p[1] - p[0]) * (double(a) / steps) + (p[2] - p[0]) * (double(b) / steps),
            sx[at2(a, b)], sy[at2(a, b)]);
    auto piece = [&](int a0, int b0, int a1, int b1, int a2, int b2) {
      const size_t i0 = at2(a0, b0), i1 = at2(a1, b1), i2 = at2(a2, b2);
      // This is twice the triangle's area, but the factor cancels when the sums are divided by
      // weight.
      const double area =
          std::fabs((sx[i1] - sx[i0]) * (sy[i2] - sy[i0]) - (sx[i2] - sx[i0]) * (sy[i1] - sy[i0]));
      const double wa = (a0 + a1 + a2) / (3.0 * steps), wb = (b0 + b1 + b2) / (3.0 * steps);
      const double u = t.T[0].u + (t.T[1].u - t.T[0].u) * wa + (t.T[2].u - t.T[0].u) * wb;
      const double v = t.T[0].v + (t.T[1].v - t.T[0].v) * wa + (t.T[2].v - t.T[0].v) * wb;
      double texel[3];
      r.Sample(u, v, texel);
      int px[3];
      // Rounds to whole 8-bit values before the conversion, so the average is taken over colours a
      // screen can show.
      for (int c = 0; c < 3; ++c) px[c] = int(std::lround(texel[c] * k[c] * 255));
      const drawnlook d = PixelLook(px[0], px[1], px[2]);
      sum[0] += d.L * area;
      sum[1] += d.A * area;
      sum[2] += d.B * area;
      sum[3] += d.Luminance * area;
      weight += area;
    };
    for (int a = 0; a < steps; ++a)
      for (int b = 0; a + b < steps; ++b) {
        piece(a, b, a + 1, b, a, b + 1);
        // The second, reversed triangle of a grid square exists only where the square lies fully
        // inside the facet. With 4 steps that makes 10 + 6 = 16 pieces.
        if (a + b + 2 <= steps) piece(a + 1, b, a + 1, b + 1, a, b + 1);
      }
  }
  drawnlook out;
  // If no facet counted, the default look is returned instead of dividing by zero.
  if (weight > 0) {
    out.L = sum[0] / weight;
    out.A = sum[1] / weight;
    out.B = sum[2] / weight;
    out.Luminance = sum[3] / weight;
  }
  return out;
}

}  // namespace

drawnlook PixelLook(int r, int g, int b) {
  // The table is filled once, on the first call, and spares a power function for each channel of
  // each piece.
  static const std::vector<double> linear = [] {
    std::vector<double> t(256);
    for (int i = 0; i < 256; ++i) t[size_t(i)] = Linear(i / 255.0);
    return t;
  }();
  auto lin = [](int c) { return linear[size_t(std::clamp(c, 0, 255))]; };
  const double lr = lin(r), lg = lin(g), lb = lin(b);
  const double X = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) / 0.95047,
               Y = 0.2126 * lr + 0.7152 * lg + 0.0722 * lb,
               Z = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) / 1.08883;
  auto f = [](double t) {
    // The straight part near black avoids the steep start of the cube root. For black, f gives
    // 16/116, so L comes out as 0.
    return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
  };
  drawnlook d;
  d.L = 116 * f(Y) - 16;
  d.A = 500 * (f(X) - f(Y));
  d.B = 200 * (f(Y) - f(Z));
  d.Luminance = Y;
  return d;
}

// Plain distance in L, A and B; Luminance takes no part.
double DeltaE(const drawnlook& a, const drawnlook& b) {
  return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.A - b.A) * (a.A - b.A) +
                   (a.B - b.B) * (a.B - b.B));
}

double ContrastRatio(double l1, double l2) {
  // The order of the arguments does not matter. White against black gives 1.05 / 0.05 = 21, and
  // equal values give 1.
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

drawnlook DrawnFloorTop(int variant, const levellight& light) {
  // Variants count from 0 and files from 1, so variant 0 reads laatta1.exp. The filter keeps
  // facets that face up at height 0, where CheckModel demands the floor's top, and leaves out
  // sides and lowered parts.
  return Drawn(BuiltModel("laatta" + std::to_string(variant + 1) + ".exp"), {0, 0, 0}, camera(0, 0),
               light, [](vec3 n, vec3 c) { return n.y > 0.999 && c.y > -1e-9; });
}

drawnlook DrawnWallTopAndSides(int variant, const levellight& light) {
  return Drawn(BuiltModel("seina" + std::to_string(variant + 1) + ".exp"), {0, 0, 0}, camera(0, -1),
               light, [](vec3, vec3) { return true; });
}

drawnlook DrawnEmptyCell(const levellight& light) {
  return Drawn(BuiltModel("empty.exp"), {0, 0, 0}, camera(0, 0), light,
               [](vec3, vec3) { return true; });
}

}  // namespace content
