/*
 * Registers the named textures that models are painted with. Each one is a name, a texel size and
 * a function that turns a face position u, v and a seed into one rgba texel, handed to
 * AddMaterial. The pattern functions at the top work out stone, mosaic and plate texels from
 * hashes and noise, so the same inputs give the same texel. Define binds them to colours through
 * small helpers and the floor and wall tables. EnsureMaterials runs Define once under a lock,
 * while M looks a name up and defines nothing itself.
 */
#include "models/materials.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "models/build.h"
#include "models/paint.h"

namespace content {

namespace {

constexpr double Pi = std::numbers::pi;

// Packs both numbers into one 64-bit word and mixes it, so neighbouring ids give unrelated
// results. Keeping the top 53 bits and dividing by 2^53 yields a value from 0 up to but not
// including 1, which is why int(Hash01(..) * 4) stays within 0..3.
double Hash01(uint32_t a, uint32_t b) {
  uint64_t z = (uint64_t(a) << 32 | b) + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  return double(z >> 11) / double(1ull << 53);
}

// Cellular pattern over a w x h face (units): distance to the nearest and second-nearest
// jittered point of a k x l grid, and the nearest point's id.
struct cells {
  // Both are in grid cells, not face units. F2 - F1 falls to zero on the line between two points'
  // areas, and the callers use that difference as the distance from a joint.
  double F1, F2;
  int Id;
};
// Tests every point of the grid rather than just the neighbouring ones, so the cost per texel
// grows with k * l. The grid does not wrap, so the pattern does not continue from one edge of the
// face to the opposite one.
cells Cellular(double x, double y, int k, int l, uint32_t seed, double jitter = 0.8) {
  cells r{1e9, 1e9, 0};
  for (int j = 0; j < l; ++j)
    for (int i = 0; i < k; ++i) {
      int id = j * k + i;
      // The jitter is centred on the middle of the point's own cell: at 0.8 it lands between 0.1
      // and 0.9 of the cell. The hashes of id * 2 and id * 2 + 1 keep the two axes independent.
      double px = (i + 0.5 + jitter * (Hash01(seed, id * 2) - 0.5)) / k;
      double py = (j + 0.5 + jitter * (Hash01(seed, id * 2 + 1) - 0.5)) / l;
      // Scaling by k and l measures in cells, so a threshold keeps its proportion to the stones
      // when the grid changes. Straight between two points F2 - F1 grows twice as fast as the
      // distance from the border: 0.08 is reached 0.04 cells away, about 1.3 texels of 96 at k =
      // 3.
      double d = std::hypot((x - px) * k, (y - py) * l);
      if (d < r.F1) {
        // The old nearest distance has to move down to second place before it is overwritten, or
        // F2 would miss it.
        r.F2 = r.F1;
        r.F1 = d;
        r.Id = id;
      } else if (d < r.F2) {
        r.F2 = d;
      }
    }
  return r;
}

// The floor and wall tables below fill this by position and leave out trailing fields to keep
// their defaults. A field added or moved in the middle would silently shift the values in those
// rows, so new ones belong at the end.
struct stonestyle {
  rgb Base, Alt, Mortar;
  double Rough = 0.35;
  double Vary = 0.18;  // colour variation between stones
  // Flagstones compares this with F2 - F1 in cells; Courses multiplies it by 0.12 to get a width
  // in units.
  double Mortarw = 0.08;
  double Moss = 0;  // share of moss
  rgb MossC = Hex(0x4E7A2A);
  // Tested only for being above zero, so it works as a switch and a larger value does not glow
  // more.
  double Seams = 0;  // glowing seams in the mortar
  rgb SeamC = Hex(0xFF3A10);
  // Scales the half width of the crack lines. Flagstones reads this and Snow but Courses does not,
  // so on a wall they show on the top and not on the sides.
  double Cracks = 0;
  double Snow = 0;
  // Walls: the bevels round the top and the faces' top lips are mixed toward this lighter
  // tone, so every wall's outline stands out from the black around the level.
  rgb Rim = Hex(0xFFFFFF);
  double RimMix = 0;
};

// Flagstones (cellular) on a floor face; a bevel at the cell's border so the grid reads.
rgba Flagstones(double u, double v, uint32_t seed, const stonestyle& s, int k) {
  // The layers go on in order: stone, moss, snow, cracks, then joints and bevel, then the border
  // lip. The joints therefore cut through whatever grows or lies on the stones.
  cells c = Cellular(u, v, k, k, seed);
  double edge = c.F2 - c.F1;
  // One tone per stone, because it hangs on the nearest point's id: with Vary 0.18 it runs from
  // 0.82 to 1.18. The changed seed keeps it unrelated to where the points lie.
  double tone = 1 + s.Vary * (Hash01(seed ^ 77, c.Id) - 0.5) * 2;
  rgba st = Stone(u, v, seed, Shade(s.Base, tone), Shade(s.Alt, tone), s.Rough);
  rgb col{st.R, st.G, st.B};
  if (s.Moss > 0) {
    double m = FractalNoise(u * 4, v * 4, seed ^ 0x55, 3);
    // Moss starts where the noise passes 1 - Moss and is full 0.2 above that; near a joint the
    // extra 0.3 starts it earlier. With Moss 0.45 it begins at 0.55 on open stone, but at 0.49
    // beside a joint.
    double t = std::clamp((m - (1 - s.Moss)) * 5 + (edge < 0.25 ? 0.3 : 0), 0.0, 1.0);
    col = Mix(col, Shade(s.MossC, 0.8 + 0.4 * FractalNoise(u * 20, v * 20, seed, 2)), t);
  }
  if (s.Snow > 0) {
    double m = FractalNoise(u * 3, v * 3, seed ^ 0x77, 3);
    // The cap of 0.9 lets a little of the stone show through the thickest snow. With Snow 0.5 it
    // starts at noise 0.5 and reaches the cap at 0.725.
    col = Mix(col, Hex(0xEEF2F6), std::clamp((m - (1 - s.Snow)) * 4, 0.0, 0.9));
  }
  if (s.Cracks > 0) {
    // The noise passes through 0.5 along winding contours, so keeping a narrow band round that
    // value draws thin lines rather than spots.
    double cr = std::fabs(FractalNoise(u * 3, v * 3, seed ^ 0x1234, 3) - 0.5);
    if (cr < 0.012 * s.Cracks) col = Shade(col, 0.55);
  }
  if (edge < s.Mortarw) {
    // t is 0 in the middle of the joint and 1 at its rim. Squaring it keeps the joint's colour
    // strong in the middle and still meets the stone without a step.
    double t = edge / s.Mortarw;
    rgb m = s.Mortar;
    // Hottest along the middle, 60 percent toward yellow at t = 0, and down to 7.5 percent at t =
    // 0.5. It replaces the mortar colour altogether.
    if (s.Seams > 0) m = Mix(s.SeamC, Hex(0xFFD040), std::pow(1 - t, 3) * 0.6);
    col = Mix(m, col, t * t);
  } else if (edge < s.Mortarw * 2.2) {
    col = Shade(col, 1.12);  // bevel catching the light
  } else if (s.Seams > 0 && edge < s.Mortarw * 4) {
    // A faint glow spilling onto the stone beyond the bevel: 0.25 where the bevel ends at 2.2
    // joint widths, fading to 0 at 4, so it has no visible outer edge.
    col = Mix(col, s.SeamC, 0.25 * (1 - (edge - s.Mortarw * 2.2) / (s.Mortarw * 1.8)));
  }
  // Cell border: darker lip, so neighbouring tiles read as separate slabs.
  double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
  // Darkest at the very edge with 0.72, rising to 0.96 at b = 0.03.
  if (b < 0.03) col = Shade(col, 0.72 + 8 * b);
  return Opaque(col);
}

// Courses of blocks on a wall side: u across its 1 unit, v down its `height` units; the frieze
// is a band `frieze` units below the top (none when negative).
rgba Courses(double u, double v, uint32_t seed, const stonestyle& s, int rows, double height,
             double frieze = -1, rgb friezeC = Hex(0xD8B040), bool whitewash = false) {
  // v is split into a course number and the position fy inside it, 0 at the top of the course
  // since v runs down.
  double y = v * rows;
  int row = int(y);
  double fy = y - row;
  // Each course is shifted by its own share of a block, up to 0.6, and holds either 2 or 3 blocks,
  // so the upright joints of neighbouring courses seldom line up.
  double off = Hash01(seed, row) * 0.6;
  int per = 2 + int(Hash01(seed ^ 9, row) * 2);
  double x = u * per + off;
  int col = int(std::floor(x));
  double fx = x - col;
  // Each course has 16 ids of its own. With at most 3 blocks plus the shift, col stays below 4, so
  // no two blocks share an id; the double modulo would keep the id in range for a negative col as
  // well.
  int id = row * 16 + ((col % 16) + 16) % 16;
  double tone = 1 + s.Vary * (Hash01(seed ^ 77, id) - 0.5) * 2;
  // Adding id to the seed gives every block its own grain, and v * height puts the grain in units
  // so it is not stretched on a face that isn't square.
  rgba st = Stone(u, v * height, seed + id, Shade(s.Base, tone), Shade(s.Alt, tone), s.Rough);
  rgb c{st.R, st.G, st.B};
  // Both distances to the block's edge are converted to units before they are compared, so upright
  // and level joints come out equally wide whatever the block's shape.
  double ex = std::min(fx, 1 - fx) / per, ey = std::min(fy, 1 - fy) / rows * height;
  double e = std::min(ex, ey);
  double mw = s.Mortarw * 0.12;
  // Plaster covers the courses and their joints down to v = 0.62. From 0.55 it blends into the
  // darkened base colour, which it reaches exactly at 0.62 where the bare blocks begin.
  if (whitewash && v < 0.62) {
    double n = FractalNoise(u * 8, v * 8, seed ^ 3, 3);
    c = Mix(Hex(0xEDE6D6), Hex(0xCFC4AE), n);
    if (v > 0.55) c = Mix(c, Shade(s.Base, 0.8), (v - 0.55) / 0.07);
  } else if (e < mw) {
    rgb m = s.Mortar;
    if (s.Seams > 0) m = Mix(s.SeamC, Hex(0xFFC040), std::pow(1 - e / mw, 2) * 0.7);
    c = Mix(m, c, std::pow(e / mw, 2));
  } else if (fy < 0.12) {
    // The top of a course is lightened and its bottom darkened, so the blocks look rounded under
    // light from above.
    c = Shade(c, 1.12);
  } else if (fy > 0.86) {
    c = Shade(c, 0.86);
  }
  if (s.Moss > 0) {
    // The lowest fifth gets a growing bonus, up to 0.4 at the foot, so moss gathers near the
    // floor.
    double m = FractalNoise(u * 5, v * 9, seed ^ 0x55, 3) + (v > 0.8 ? (v - 0.8) * 2 : 0);
    double t = std::clamp((m - (1 - s.Moss)) * 5, 0.0, 1.0);
    c = Mix(c, Shade(s.MossC, 0.8 + 0.4 * FractalNoise(u * 30, v * 30, seed, 2)), t);
  }
  // The band is 0.24 units high whatever the wall's height. A frieze of 0.36 covers 0.24 to 0.48
  // units below the top.
  const double band = 0.12 / height, fv0 = frieze / height;  // half width and middle in v
  if (frieze >= 0 && std::fabs(v - fv0) < band) {
    // Stepped fret: a square spiral repeated along the band.
    double fu = u * 4, fv = (v - fv0 + band) / (2 * band);
    double px = fu - std::floor(fu), py = fv;
    bool on = (py < 0.15 || py > 0.85) || (px < 0.15 && py < 0.7) ||
              (px > 0.3 && px < 0.45 && py > 0.3) ||
              (py > 0.3 && py < 0.45 && px > 0.3 && px < 0.8) ||
              (px > 0.65 && px < 0.8 && py > 0.3 && py < 0.7);
    c = on ? Shade(friezeC, 0.9 + 0.2 * FractalNoise(u * 40, v * 40, seed, 2))
           : Shade(s.Base, 0.55);
  }
  // Baked shade over the last 0.2 units where the wall meets the floor, and a light top lip.
  const double floorUnits = (1 - v) * height;
  // The factor falls from 1 at 0.2 units above the floor to 0.65 at the floor itself. It comes
  // after the frieze, plaster and moss so that it darkens them too.
  if (floorUnits < 0.2) c = Shade(c, 1 - (0.2 - floorUnits) * 1.75);
  if (v * height < 0.06) c = Mix(Shade(c, 1.2), s.Rim, s.RimMix);
  return Opaque(c);
}

rgba Capstone(double u, double v, uint32_t seed, const stonestyle& s) {
  // The wall's top, which the camera above sees most: two or three big slabs inside the bevel
  // that slopes down to the faces all round, its upper arris catching the light.
  stonestyle t = s;
  // Works on a copy, since the caller's style also has to serve the sides. The joint width is
  // fixed here, so the style's own Mortarw has no effect on the top.
  t.Mortarw = 0.06;
  rgba f = Flagstones(u, v, seed, t, 2);
  rgb c{f.R, f.G, f.B};
  double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
  // WallBevel ties the painted slope to the width of the bevel: the slope is mixed toward the rim
  // tone, and a strip 0.03 wide round its inner edge goes a further 0.25 that way. The min keeps
  // the mix from passing 1.
  if (b < WallBevel - 0.02)
    c = Mix(Shade(c, 0.95 + b), s.Rim, s.RimMix);
  else if (b < WallBevel + 0.01)
    c = Mix(Shade(c, 1.25), s.Rim, std::min(1.0, s.RimMix + 0.25));
  return Opaque(c);
}

// pal must not be empty, because its size is the divisor of the modulo that picks a tile's colour.
// The tile grid spans the whole face and the border hides its outer tenth, so with n = 5 half of
// each outermost row shows.
rgba Mosaic(double u, double v, uint32_t seed, const std::vector<rgb>& pal, int n, rgb grout,
            rgb border) {
  double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
  if (b < 0.1) {
    // Stepped border band.
    double t = std::fmod((u + v) * 10, 2.0) < 1 ? 1.0 : 0.85;
    if (b < 0.025) return Opaque(Shade(border, 0.7));
    return Opaque(Shade(border, t * (0.9 + 0.2 * FractalNoise(u * 30, v * 30, seed, 2))));
  }
  double x = u * n, y = v * n;
  int i = int(x), j = int(y);
  double fx = x - i, fy = y - j;
  // The grout lies on the left and upper side of each tile only; the next tile's grout closes the
  // other two sides.
  if (fx < 0.08 || fy < 0.08) return Opaque(grout);
  rgb c = pal[size_t(Hash01(seed, j * n + i) * pal.size()) % pal.size()];
  return Opaque(Shade(c, 0.85 + 0.3 * FractalNoise(u * 20, v * 20, seed, 2)));
}

// The pressure plate, the same in every area: a turquoise slab of small tiles set into the
// floor, a dark gap round it and a bright stone rim, a cream sun glyph in its middle. Its
// hue is one no area's floor has, and the rim reads in the darkest light.
rgba PressurePlate(double u, double v, uint32_t seed, const stonestyle& s, int tiles) {
  // b is the distance to the nearest edge, and the returns below peel off nested square rings from
  // the outside in. Code further down can rely on b being at least 0.13. Of the style, just Base,
  // Alt and Mortar are used.
  const double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
  const double grain = 0.9 + 0.2 * FractalNoise(u * 24, v * 24, seed, 2);
  if (b < 0.035) {  // the floor round the inset, cut square
    rgba st = Stone(u, v, seed, s.Base, s.Alt, 0.4);
    return Opaque(Shade({st.R, st.G, st.B}, b < 0.015 ? 0.7 : 1.0));
  }
  if (b < 0.06) return Opaque(Shade(s.Mortar, grain));  // the gap the slab sinks into
  if (b < 0.13) {
    // The rim, lit from the top left: its two upper sides brighter than the lower ones.
    const bool upper = (u < v ? u : v) <= (1 - u < 1 - v ? 1 - u : 1 - v);
    return Opaque(Shade(upper ? Hex(0xF6EBC8) : Hex(0xD8C896), grain));
  }
  // The slab: small tiles with dark grout, a ring and a stepped cross in the middle.
  const double x = (u - 0.13) / 0.74 * tiles, y = (v - 0.13) / 0.74 * tiles;
  const int i = int(x), j = int(y);
  const double fx = x - i, fy = y - j;
  const double r = std::hypot(u - 0.5, v - 0.5);
  // Tested before the grout so that no tile lines cut through the glyph. The ring covers radii
  // 0.175 to 0.225 and the cross stops at 0.12, leaving tiles visible between them.
  if (std::fabs(r - 0.2) < 0.025 ||
      (r < 0.12 && (std::fabs(u - 0.5) < 0.035 || std::fabs(v - 0.5) < 0.035)))
    return Opaque(Shade(Hex(0xF2E6C0), grain));
  if (fx < 0.08 || fy < 0.08) return Opaque(Hex(0x1A6670));
  const rgb pal[4] = {Hex(0x30C4C8), Hex(0x22ACBC), Hex(0x4AD4CC), Hex(0x2AB4D8)};
  return Opaque(Shade(pal[size_t(Hash01(seed, j * tiles + i) * 4) % 4], grain));
}

// The crumbling floor, the same in every area: a dark umber slab broken into shards, black
// cracks between them, pale chipped edges along the cracks, wide enough to see from afar.
rgba CrumblingFloor(double u, double v, uint32_t seed, const stonestyle& s, int k) {
  // Crack widths, tone range and roughness are fixed in this function; the style supplies only its
  // three colours, so changing Vary or Mortarw in a floor row does nothing here.
  const cells c = Cellular(u, v, k, k, seed, 0.9);
  const double edge = c.F2 - c.F1;
  const double tone = 0.8 + 0.35 * Hash01(seed ^ 77, c.Id);
  rgba st = Stone(u, v, seed, Shade(s.Base, tone), Shade(s.Alt, tone), 0.5);
  rgb col{st.R, st.G, st.B};
  // A second, finer web of hairline cracks over every shard.
  const double fine = std::fabs(FractalNoise(u * 5, v * 5, seed ^ 0x4321, 3) - 0.5);
  if (fine < 0.018) col = Shade(col, 0.45);
  // Returning at once keeps the cracks dark right to the face's edge, untouched by the chipped
  // tone and the border shading below.
  if (edge < 0.07)
    return Opaque(Shade(s.Mortar, 0.8 + 0.4 * FractalNoise(u * 30, v * 30, seed, 2)));
  if (edge < 0.11) col = Mix(col, Hex(0xD0BC98), 0.6);  // chipped, dusty edges
  const double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
  if (b < 0.03) col = Shade(col, 0.6 + 10 * b);
  return Opaque(col);
}

// Guards the flag below and the whole run of Define, so two threads cannot register materials at
// the same time.
std::mutex once;
bool defined = false;

// The texel functions capture their colours and styles by value, so they do not depend on this
// function's locals whenever they are run.
void Define() {
  // Swatches for characters and props.
  auto cloth = [](const char* n, uint32_t hex, double grain = 0.35) {
    rgb c = Hex(hex);
    AddMaterial(n, 32, 32,
                [c, grain](double u, double v, uint32_t s) { return Cloth(u, v, s, c, grain); });
  };
  auto stone = [](const char* n, uint32_t a, uint32_t b, double rough = 0.4) {
    rgb ca = Hex(a), cb = Hex(b);
    AddMaterial(n, 32, 32, [ca, cb, rough](double u, double v, uint32_t s) {
      return Stone(u, v, s, ca, cb, rough);
    });
  };
  auto metal = [](const char* n, uint32_t hex, double sheen) {
    rgb c = Hex(hex);
    AddMaterial(n, 32, 32, [c, sheen](double u, double v, uint32_t s) {
      // Noise with a low frequency along u and a high one along v gives long brushed streaks. The
      // slanted sine adds the sheen: at sheen 0.5 it moves the brightness by up to 0.25 either
      // way.
      double n1 = FractalNoise(u * 2, v * 14, s, 2);
      double band = 0.5 + 0.5 * std::sin((u * 0.7 + v) * 9);
      return Opaque(Shade(c, 1 + sheen * (band - 0.5) + 0.15 * (n1 - 0.5)));
    });
  };
  auto glow = [](const char* n, uint32_t inner, uint32_t outer, double alpha = 1) {
    rgb a = Hex(inner), b = Hex(outer);
    AddMaterial(n, 32, 32, [a, b, alpha](double u, double v, uint32_t s) {
      double n1 = FractalNoise(u * 4, v * 4, s, 3);
      // Stretching the noise and clamping it leaves flat areas of both pure colours: fully inner
      // below about 0.115, fully outer above about 0.885.
      rgb c = Mix(a, b, std::clamp(n1 * 1.3 - 0.15, 0.0, 1.0));
      return rgba{c.R, c.G, c.B, alpha};
    });
  };
  cloth("khaki", 0xC2AC72);
  cloth("khaki dark", 0x8C7748);
  cloth("red cloth", 0xB3261C, 0.3);
  cloth("skin", 0xD9A27A, 0.15);
  cloth("hair", 0x4A2E16, 0.4);
  cloth("hat", 0x7C5E34, 0.3);
  cloth("leather", 0x4E3019, 0.4);
  cloth("zombie skin", 0x7E8E68, 0.5);
  cloth("zombie rags", 0x5C5844, 0.6);
  cloth("zombie dark", 0x3C4434, 0.5);
  cloth("warrior skin", 0x9C5E38, 0.25);
  cloth("loincloth", 0xE8DCC0, 0.3);
  cloth("bone", 0xE6DEC6, 0.2);
  cloth("eye glow", 0xF2E65A, 0.1);
  cloth("dark", 0x1A1614, 0.2);
  cloth("clay", 0xB0643A, 0.35);
  cloth("clay dark", 0x6A3A20, 0.35);
  AddMaterial("jaguar", 32, 32, [](double u, double v, uint32_t s) {
    rgb base = Mix(Hex(0xE0A840), Hex(0xC88428), FractalNoise(u * 3, v * 3, s, 2));
    cells c = Cellular(u, v, 4, 4, s, 0.9);
    // The distance to the nearest of 16 points makes the rosettes: a brown centre to 0.16 cells, a
    // dark ring to 0.27, and fur beyond.
    double ring = c.F1;
    if (ring < 0.16) return Opaque(Hex(0xB87020));
    if (ring < 0.27) return Opaque(Hex(0x2A1808));
    return Opaque(Shade(base, 0.9 + 0.2 * FractalNoise(u * 20, v * 20, s, 2)));
  });
  AddMaterial("feathers", 32, 32, [](double u, double v, uint32_t s) {
    const rgb pal[4] = {Hex(0x1E8C4A), Hex(0xC42A1E), Hex(0x22B0A8), Hex(0xE8C030)};
    // Eight bands run down the face, so the four colours appear twice.
    int band = int(v * 8) % 4;
    double vein = std::fabs(std::fmod(u * 6, 1.0) - 0.5);
    return Opaque(Shade(pal[band], 0.75 + 0.5 * vein + 0.1 * FractalNoise(u * 20, v * 20, s, 2)));
  });
  AddMaterial("shield", 32, 32, [](double u, double v, uint32_t) {
    // Doubled so that r is 1 at the middle of a side. The corners reach about 1.41 and take the
    // last colour.
    double r = std::hypot(u - 0.5, v - 0.5) * 2;
    rgb c = r < 0.25   ? Hex(0xE8C030)
            : r < 0.5  ? Hex(0xC42A1E)
            : r < 0.62 ? Hex(0xF0E8D8)
            : r < 0.85 ? Hex(0x22A0A0)
                       : Hex(0x6A3A18);
    return Opaque(c);
  });
  AddMaterial("ghost", 32, 32, [](double u, double v, uint32_t s) {
    double n = FractalNoise(u * 3, v * 3, s, 3);
    rgb c = Mix(Hex(0xBFE4FF), Hex(0x7AB4F0), n);
    // The same noise drives colour and opacity, so the bluer patches are also the denser ones.
    return rgba{c.R, c.G, c.B, 0.42 + 0.25 * n};
  });
  AddMaterial("ghost eye", 32, 32, [](double, double, uint32_t) {
    return rgba{0.08, 0.12, 0.35, 0.95};
  });
  metal("gun metal", 0x34363C, 0.35);
  metal("steel", 0x9AA2AC, 0.5);
  metal("iron", 0x54565A, 0.3);
  metal("brass", 0xC89C3C, 0.5);
  metal("gold", 0xE8B438, 0.6);
  cloth("gun wood", 0x6A4022, 0.35);
  cloth("wood", 0x74482A, 0.4);
  cloth("wood dark", 0x4A2C18, 0.4);
  AddMaterial("jade", 32, 32, [](double u, double v, uint32_t s) {
    double n = FractalNoise(u * 3, v * 3, s, 4);
    // The exponent pulls middle values toward the dark green: 0.5 becomes about 0.35, leaving the
    // pale green as veins.
    return Opaque(Mix(Hex(0x1E7A50), Hex(0x6CCB98), std::pow(n, 1.5)));
  });
  cloth("ruby", 0xD0102A, 0.3);
  cloth("emerald", 0x10B050, 0.3);
  cloth("sapphire", 0x1840D0, 0.3);
  cloth("turquoise", 0x28B4A8, 0.3);
  // Potions: liquid, glass, cork.
  cloth("liquid speed", 0xF2D422, 0.15);
  cloth("liquid health", 0xD41616, 0.15);
  cloth("liquid invisibility", 0xC8B0F2, 0.15);
  cloth("liquid invincibility", 0xF0A818, 0.2);
  cloth("liquid blessing", 0xF6F6F0, 0.1);
  cloth("liquid life", 0xF27EB2, 0.15);
  cloth("liquid kill", 0x141014, 0.2);
  cloth("glass", 0xD6ECF2, 0.1);
  cloth("cork", 0xA4743E, 0.4);
  glow("flame", 0xFFF4A0, 0xFF8A10);
  glow("tracer", 0xFFFFE0, 0xFFD050);
  glow("lava", 0xFFB020, 0xE02808);
  cloth("blood", 0x8E0A0A, 0.3);
  stone("rock", 0x8A8072, 0x5E564C, 0.5);
  stone("trap stone", 0x9A9284, 0x6E665A, 0.45);
  stone("statue stone", 0xB0A890, 0x8A8270, 0.35);
  stone("dark stone", 0x4A4640, 0x2E2A28, 0.4);
  cloth("guide", 0xF0E040, 0.1);
  // The arrow, bright enough to see coming in every area's light.
  cloth("arrow shaft", 0xF2E6C4, 0.15);
  metal("arrow head", 0xF4D070, 0.3);
  AddMaterial("fletching", 32, 32, [](double u, double v, uint32_t s) {
    const bool white = std::fmod(v * 3, 1.0) < 0.35;
    rgb c = white ? Hex(0xF8F4EC) : Hex(0xE02818);
    return Opaque(Shade(c, 0.9 + 0.2 * FractalNoise(u * 12, v * 12, s, 2)));
  });
  cloth("black", 0x000000, 0.0);
  // Region materials: whole faces.
  AddMaterial("shadow", 32, 32, [](double u, double v, uint32_t) {
    double r = std::hypot(u - 0.5, v - 0.5) * 2;
    // Clamping comes first because a negative base with the power 0.7 would give NaN in the
    // corners. The alpha is 0.6 in the middle and 0 from r = 1 outward.
    double a = std::clamp(1 - r, 0.0, 1.0);
    return rgba{0, 0, 0, 0.6 * std::pow(a, 0.7)};
  });
  AddMaterial("empty", 64, 64, [](double u, double v, uint32_t s) {
    double n = FractalNoise(u * 3, v * 3, s, 3);
    rgb c = Mix(Hex(0x06070A), Hex(0x14171D), n);
    return Opaque(c);
  });
  AddMaterial("create tile", 64, 64, [](double u, double v, uint32_t s) {
    double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    double n = FractalNoise(u * 4, v * 4, s, 2);
    double a = b < 0.08 ? 0.9 : 0.25 + 0.2 * n;
    double glyph = std::fabs(std::hypot(u - 0.5, v - 0.5) - 0.25) < 0.03 ? 0.6 : 0;
    rgb c = Mix(Hex(0x60F0FF), Hex(0xFFFFFF), glyph);
    // The ring adds 0.6 to an inner alpha of 0.25 or more, which passes 1 where the noise is above
    // 0.75, hence the min.
    return rgba{c.R, c.G, c.B, std::min(1.0, a + glyph)};
  });
  AddMaterial("teleport", 96, 96, [](double u, double v, uint32_t s) {
    double x = u - 0.5, y = v - 0.5, r = std::hypot(x, y) * 2, a = std::atan2(y, x);
    rgb c = Mix(Hex(0x4A5058), Hex(0x30343C), FractalNoise(u * 5, v * 5, s, 3));
    if (r < 0.9) {
      // A whole multiple of the angle makes the three arms join up where atan2 jumps from pi to
      // -pi; the r term winds them.
      double spiral = std::sin(a * 3 + r * 14);
      c = Mix(Hex(0x1830A0), Hex(0x70E8FF), 0.5 + 0.5 * spiral);
      // The white core ends at r of about 0.45. Without the max, squaring the negative values
      // beyond it would turn the outer part white again.
      c = Mix(c, Hex(0xFFFFFF), std::pow(std::max(0.0, 1 - r * 2.2), 2));
    }
    if (std::fabs(r - 0.9) < 0.05) c = Hex(0xD8B040);
    double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    if (b < 0.03) c = Shade(c, 0.6);
    return Opaque(c);
  });
  AddMaterial("goal", 96, 96, [](double u, double v, uint32_t s) {
    double x = u - 0.5, y = v - 0.5, r = std::hypot(x, y) * 2, a = std::atan2(y, x);
    rgb c = Mix(Hex(0xE8E0C8), Hex(0xC8BEA0), FractalNoise(u * 5, v * 5, s, 3));
    double rays = 0.5 + 0.5 * std::cos(a * 12);
    if (r < 0.42)
      c = Mix(Hex(0xF8D048), Hex(0xC88A18), r / 0.42);
    else if (r < 0.8 && rays > 0.6 && r < 0.5 + 0.3 * rays)
      c = Hex(0xE8A828);
    if (std::fabs(r - 0.88) < 0.04) c = Hex(0x2AB0A8);
    double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    if (b < 0.04) c = Hex(0xC89C30);
    return Opaque(c);
  });
  AddMaterial("spike plate", 96, 96, [](double u, double v, uint32_t s) {
    rgb c = Mix(Hex(0x707478), Hex(0x4C5054), FractalNoise(u * 6, v * 6, s, 3));
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        double d = std::hypot(u - (i + 0.5) / 3, v - (j + 0.5) / 3);
        if (d < 0.07)
          c = Hex(0x0C0C0E);
        else if (d < 0.095)
          c = Hex(0x9CA0A6);
      }
    double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    if (b < 0.05) c = Shade(c, 0.6 + 6 * b);
    return Opaque(c);
  });
  AddMaterial("belt", 192, 96, [](double u, double v, uint32_t s) {
    // A band of wooden slats with two periods of painted chevrons pointing along +u (the
    // belt's +X), carried between stone lips: one look for every area.
    double x = u * 2, y = v;
    double fx = x - std::floor(x);
    // The offset grows away from the centre line, so the same stripe sits further back at the
    // sides. In the middle it covers fx 0.5 to 0.8, at y = 0.14 about 0.28 to 0.58, which puts the
    // tip toward +u.
    double chev = std::fmod(fx + std::fabs(y - 0.5) * 0.6 + 10, 1.0);
    rgb c = Mix(Hex(0x4E3824), Hex(0x644830), FractalNoise(u * 16, v * 4, s, 2));
    if (std::fmod(u * 32, 1.0) < 0.14) c = Shade(c, 0.7);  // the joints between the slats
    if (chev > 0.5 && chev < 0.8 && y > 0.14 && y < 0.86)
      c = chev < 0.54 || chev > 0.76
              ? Hex(0x8A2E1C)
              : Shade(Hex(0xECD49A), 0.92 + 0.16 * FractalNoise(u * 40, v * 40, s, 2));
    // Drawn last so that the lips cover the ends of the slats and their joints.
    if (y < 0.08 || y > 0.92)
      c = Shade(Hex(0x9A907C), 0.9 + 0.2 * FractalNoise(u * 20, v * 8, s, 2));
    return Opaque(c);
  });
  AddMaterial("conveyor side", 32, 32, [](double u, double v, uint32_t s) {
    // Carved stone: a running stepped fret cut into the frame.
    rgba st = Stone(u, v, s, Hex(0x8A8270), Hex(0x6C6556), 0.35);
    rgb c{st.R, st.G, st.B};
    const double fu = std::fmod(u * 4, 1.0), fv = v;
    const bool cut = (fv > 0.3 && fv < 0.4) || (fv > 0.6 && fv < 0.7 && fu < 0.6) ||
                     (fu > 0.5 && fu < 0.6 && fv > 0.3 && fv < 0.7);
    return Opaque(cut ? Shade(c, 0.55) : c);
  });
  // Cut-outs for plants and hangings (alpha).
  AddMaterial("fern", 32, 64, [](double u, double v, uint32_t s) {
    double x = u - 0.5;
    // The sine narrows the fern to nothing at both ends. The rippled width gives about eight
    // leaflets down its length, and the 0.03 minimum below keeps the stem unbroken between them.
    double w = 0.45 * std::sin(Pi * (1 - v)) * (0.6 + 0.4 * v);
    double leaflet = std::fabs(std::sin(v * 26)) * w;
    bool on = std::fabs(x) < std::max(0.03, leaflet);
    rgb c = Mix(Hex(0x2E7A28), Hex(0x8CCB4A), FractalNoise(u * 8, v * 8, s, 2) * (1 - v * 0.4));
    if (std::fabs(x) < 0.03) c = Hex(0x3A5A1E);
    return rgba{c.R, c.G, c.B, on ? 1.0 : 0.0};
  });
  AddMaterial("grass", 64, 32, [](double u, double v, uint32_t s) {
    double best = 0;
    for (int i = 0; i < 14; ++i) {
      // The offsets 40 and 80 keep place, height and lean on separate hash inputs; with more than
      // 40 blades they would begin to overlap.
      double x0 = Hash01(s, i), h = 0.5 + 0.5 * Hash01(s, i + 40),
             lean = (Hash01(s, i + 80) - 0.5) * 0.3;
      double t = 1 - v;
      // Above its tip a blade is skipped, as its width would turn negative there.
      if (t > h) continue;
      double x = x0 + lean * t / h;
      double w = 0.025 * (1 - t / h);
      // best is both the brightness, rising toward the tips, and the mark that some blade covers
      // this texel: it starts at 0 and any hit makes it at least 0.5.
      if (std::fabs(u - x) < w) best = std::max(best, 0.5 + 0.5 * t);
    }
    rgb c = Mix(Hex(0x3E7A20), Hex(0xB0D860), best);
    return rgba{c.R, c.G, c.B, best > 0 ? 1.0 : 0.0};
  });
  AddMaterial("vines", 32, 64, [](double u, double v, uint32_t s) {
    double a = 0;
    for (int i = 0; i < 4; ++i) {
      double x = (i + 0.5) / 4 + 0.08 * std::sin(v * 9 + i * 2);
      double len = 0.55 + 0.45 * Hash01(s, i);
      if (v < len && std::fabs(u - x) < 0.025) a = 1;
      // Leaves sit to the right of each strand, one every seventh of the height, and i * 0.3
      // staggers them between strands. They stop with the strand at len.
      double ly = std::fmod(v * 7 + i * 0.3, 1.0);
      if (v < len && std::hypot((u - x - 0.05) * 1.6, ly - 0.5) < 0.14) a = 1;
    }
    rgb c = Mix(Hex(0x245E1E), Hex(0x6EAE3A), FractalNoise(u * 6, v * 6, s, 2));
    return rgba{c.R, c.G, c.B, a};
  });
  AddMaterial("flowers", 32, 32, [](double u, double v, uint32_t s) {
    double a = 0;
    rgb c = Hex(0xE84A8A);
    for (int i = 0; i < 5; ++i) {
      double x = Hash01(s, i) * 0.8 + 0.1, y = Hash01(s, i + 9) * 0.8 + 0.1;
      double d = std::hypot(u - x, v - y);
      double ang = std::atan2(v - y, u - x);
      // The radius swings between 0.05 and 0.13 five times round the centre, making five petals.
      // Where flowers overlap, the later one wins.
      double petal = 0.09 + 0.04 * std::cos(ang * 5);
      if (d < petal) {
        a = 1;
        c = d < 0.035 ? Hex(0xF8E040) : (i % 2 ? Hex(0xE84A8A) : Hex(0xF08A20));
      }
    }
    return rgba{c.R, c.G, c.B, a};
  });
  AddMaterial("banner", 32, 64, [](double u, double v, uint32_t s) {
    rgb c = Mix(Hex(0xA01818), Hex(0x801010), FractalNoise(u * 6, v * 6, s, 2));
    double fu = std::fmod(v * 4, 1.0);
    if (u < 0.12 || u > 0.88)
      c = Hex(0xE0B030);
    else if (fu > 0.35 && fu < 0.65 && std::fabs(u - 0.5) < 0.25)
      c = Hex(0x28B0A8);
    // Cuts the lower end to a point: what stays opaque narrows from the full width at v = 0.85 to
    // half of it at 0.925 and to the centre line at 1.
    double tail = v > 0.85 ? std::fabs(u - 0.5) * 2 - (1 - v) / 0.15 : -1;
    return rgba{c.R, c.G, c.B, tail > 0 ? 0.0 : 1.0};
  });
  AddMaterial("moss", 32, 32, [](double u, double v, uint32_t s) {
    double n = FractalNoise(u * 5, v * 5, s, 3);
    rgb c = Mix(Hex(0x2E5A1C), Hex(0x6A9A34), n);
    // Bare below noise 0.3 and fully opaque from about 0.63, so the patches have soft edges.
    return rgba{c.R, c.G, c.B, std::clamp((n - 0.3) * 3, 0.0, 1.0)};
  });
  AddMaterial("crystal", 32, 32, [](double u, double v, uint32_t s) {
    double n = FractalNoise(u * 3, v * 3, s, 2);
    rgb c = Mix(Hex(0x60E0FF), Hex(0xE0FFFF), n);
    return rgba{c.R, c.G, c.B, 0.75};
  });
  AddMaterial("torch flame", 32, 32, [](double u, double v, uint32_t s) {
    double x = (u - 0.5) * 2;
    double h = 1 - v;
    // Equals the square root of v times a flicker, so the flame is wide at the bottom and closes
    // at the top. The minimum of 0.01 below avoids dividing by zero at that tip.
    double w = std::sqrt(std::max(0.0, 1 - h)) * (0.8 + 0.2 * FractalNoise(u * 4, v * 4, s, 2));
    double a = std::fabs(x) < w ? 1.0 : 0.0;
    rgb c = Mix(Hex(0xFFF6B0), Hex(0xFF6A10),
                std::clamp(std::fabs(x) / std::max(w, 0.01) * 0.7 + h * 0.5, 0.0, 1.0));
    return rgba{c.R, c.G, c.B, a * 0.9};
  });

  // Floors: top regions and side swatches.
  struct floordef {
    const char* Name;
    int Kind;  // 0 flagstones, 1 earth, 2 mosaic, 3 gold plate, 4 pressure plate, 5 crumbling
    stonestyle S;
    // Grid points per side for the stone and crumbling kinds, tiles per side for mosaic and plate.
    // The earth kind does not read it.
    int K;
  };
  // The loop below picks the mosaics' palettes and borders by row number (5, 6, 9 and 12), so
  // inserting or reordering rows means changing those numbers too. A mosaic row without a palette
  // would reach Mosaic with an empty one.
  const floordef floors[13] = {
      {"floor mossy stone",
       0,
       {Hex(0x7E8272), Hex(0x5E6652), Hex(0x2C3022), 0.4, 0.2, 0.08, 0.45},
       3},
      {"floor valley earth", 1, {Hex(0x7A5634), Hex(0x5A3E26), Hex(0x3A2818), 0.5}, 0},
      {"floor pressure plate", 4, {Hex(0x5C5A54), Hex(0x46443F), Hex(0x121110)}, 6},
      {"floor ochre limestone",
       0,
       {Hex(0xC49A5C), Hex(0xA87E44), Hex(0x5A4026), 0.3, 0.15, 0.07, 0, Hex(0), 0, Hex(0), 1.5},
       2},
      {"floor pale limestone",
       0,
       {Hex(0xD2CEC2), Hex(0xB4B0A4), Hex(0x6A665C), 0.25, 0.12, 0.06},
       4},
      {"floor jade inlay", 2, {Hex(0x2E9A6A), Hex(0x1E6E4A), Hex(0x1A1A18)}, 5},
      {"floor gold inlay", 2, {Hex(0xE8E4D8), Hex(0xD0CCBE), Hex(0xB8A888)}, 3},
      {"floor granite", 0, {Hex(0x6C7480), Hex(0x505864), Hex(0x2A2E36), 0.45}, 3},
      {"floor snowy granite",
       0,
       {Hex(0x7A8290), Hex(0x5A6270), Hex(0x30343C), 0.4, 0.15, 0.08, 0, Hex(0), 0, Hex(0), 0, 0.5},
       3},
      {"floor terracotta", 2, {Hex(0xB85E34), Hex(0x9A4A28), Hex(0xD8CCB4)}, 4},
      {"floor crumbling", 5, {Hex(0xA07C56), Hex(0x806244), Hex(0x0C0907)}, 4},
      {"floor basalt seams",
       0,
       {Hex(0x2C2A2C), Hex(0x1C1A1E), Hex(0x100808), 0.35, 0.15, 0.08, 0, Hex(0), 1, Hex(0xE83010)},
       3},
      {"floor obsidian mosaic", 2, {Hex(0x1A1620), Hex(0x8A1414), Hex(0x0C0A0E)}, 6},
  };
  for (int i = 0; i < 13; ++i) {
    floordef f = floors[i];
    texelfn fn;
    if (f.Kind == 0) {
      fn = [f](double u, double v, uint32_t s) { return Flagstones(u, v, s, f.S, f.K); };
    } else if (f.Kind == 1) {
      fn = [f](double u, double v, uint32_t s) {
        double n = FractalNoise(u * 6, v * 6, s, 4);
        rgb c = Mix(f.S.Base, f.S.Alt, n);
        cells pc = Cellular(u, v, 6, 6, s ^ 5, 0.9);
        // Hashing the point's id turns about four in ten of the 36 points into pebbles, each
        // shaded from a light middle to a darker edge.
        if (pc.F1 < 0.18 && Hash01(s, pc.Id) < 0.4)
          c = Mix(Hex(0x8C847A), Hex(0x6A645A), pc.F1 / 0.18);
        double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        double g = FractalNoise(u * 10, v * 10, s ^ 0x99, 2);
        // Grass creeps in from the border only where a separate noise is high, which leaves a
        // ragged edge instead of an even frame.
        if (b < 0.12 && g > 0.45) c = Mix(c, Hex(0x5C8E2C), 0.8);
        if (b < 0.02) c = Shade(c, 0.7);
        return Opaque(c);
      };
    } else if (f.Kind == 2) {
      std::vector<rgb> pal;
      if (i == 9) pal = {Hex(0xB85E34), Hex(0xA8522C), Hex(0xC86E3E)};
      if (i == 5) pal = {Hex(0x2E9A6A), Hex(0x1E7A52), Hex(0x3EAA7A), Hex(0x238860)};
      // The repeated dark colour is deliberate weighting: a tile takes it in two of five cases.
      if (i == 12)
        pal = {Hex(0x1A1620), Hex(0x221C28), Hex(0x8A1414), Hex(0x1A1620), Hex(0x28A8A0)};
      if (i == 6) pal = {Hex(0xE8E4D8), Hex(0xDCD8CA), Hex(0xECE8DE), Hex(0xE0B040)};
      rgb border = i == 5 || i == 6 ? Hex(0xD8A830) : i == 12 ? Hex(0x28A8A0) : Hex(0x8A4020);
      fn = [f, pal, border](double u, double v, uint32_t s) {
        return Mosaic(u, v, s, pal, f.K, f.S.Mortar, border);
      };
    } else if (f.Kind == 4) {
      fn = [f](double u, double v, uint32_t s) { return PressurePlate(u, v, s, f.S, f.K); };
    } else if (f.Kind == 5) {
      fn = [f](double u, double v, uint32_t s) { return CrumblingFloor(u, v, s, f.S, f.K); };
    } else {
      fn = [f](double u, double v, uint32_t s) {
        double n = FractalNoise(u * 3, v * 3, s, 3);
        rgb c = Mix(f.S.Base, f.S.Alt, n);
        double b = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        double fu = std::fmod((u + v) * 6, 1.0);
        if (b < 0.14 && b > 0.04 && fu < 0.5) c = Shade(c, 0.75);
        if (std::fabs(std::hypot(u - 0.5, v - 0.5) - 0.22) < 0.03) c = Hex(0x28A8A0);
        if (b < 0.03) c = f.S.Mortar;
        return Opaque(Shade(c, 0.95 + 0.1 * std::sin((u - v) * 20)));
      };
    }
    AddMaterial(std::string(f.Name), 96, 96, fn);
    stonestyle side = f.S;
    AddMaterial(std::string(f.Name) + " side", 32, 32, [side](double u, double v, uint32_t s) {
      // The side starts as the darkened base colour and turns to brown soil between v of about
      // 0.08 and 0.92. For a mosaic this is where the row's Base is used, as its top takes its
      // tiles from pal.
      rgb c = Mix(Shade(side.Base, 0.7), Hex(0x3A2A1C), std::clamp(v * 1.2 - 0.1, 0.0, 1.0));
      return Opaque(Shade(c, 0.85 + 0.3 * FractalNoise(u * 6, v * 6, s, 3)));
    });
  }

  // Walls: side (1 unit across, WallFaceHeight down) and top regions; courses and the
  // frieze (units below the top) keep the blocks about as large as on a 2-unit face.
  struct walldef {
    const char* Name;
    stonestyle S;
    int Rows;
    double Frieze;
    uint32_t FriezeC;
    bool Whitewash;
  };
  const walldef walls[12] = {
      {"wall grey blocks", {Hex(0x8A8882), Hex(0x6A6864), Hex(0x302E2A)}, 3, -1, 0, false},
      {"wall mossy blocks",
       {Hex(0x7A7E6E), Hex(0x5A6250), Hex(0x2A2E20), 0.4, 0.18, 0.09, 0.5},
       3,
       -1,
       0,
       false},
      {"wall ochre blocks",
       {Hex(0xC29858), Hex(0xA07A42), Hex(0x5A4026), 0.35, 0.15},
       3,
       -1,
       0,
       false},
      {"wall pale limestone",
       {Hex(0xC4C0B2), Hex(0xA4A092), Hex(0x5A564C), 0.3, 0.12, 0.08, 0, Hex(0), 0, Hex(0), 1.5},
       3,
       0.32,
       0x6A665C,
       false},
      {"wall jade frieze",
       {Hex(0x2A8A60), Hex(0x1C6A48), Hex(0x102A20), 0.3, 0.12},
       3,
       0.36,
       0xE0B030,
       false},
      {"wall dark stone gold",
       {Hex(0x5C5854), Hex(0x46423E), Hex(0x1C1A18), 0.35, 0.12},
       3,
       0.6,
       0xE0AC30,
       false},
      {"wall granite", {Hex(0x6A7280), Hex(0x4E5664), Hex(0x262A32), 0.45, 0.15}, 3, -1, 0, false},
      {"wall snowy granite",
       {Hex(0x747C8A), Hex(0x566070), Hex(0x262A32), 0.45, 0.15, 0.08, 0, Hex(0), 0, Hex(0), 0,
        0.7},
       3,
       -1,
       0,
       false},
      {"wall terracotta",
       {Hex(0xB05A32), Hex(0x904828), Hex(0x4A2414), 0.3, 0.12},
       4,
       -1,
       0,
       false},
      {"wall whitewash", {Hex(0xB05A32), Hex(0x904828), Hex(0x4A2414), 0.3, 0.12}, 4, -1, 0, true},
      {"wall basalt seams",
       {Hex(0x524E56), Hex(0x3E3A44), Hex(0x100808), 0.35, 0.15, 0.09, 0, Hex(0), 1, Hex(0xFF7A20)},
       3,
       -1,
       0,
       false},
      {"wall obsidian turquoise",
       {Hex(0x443E52), Hex(0x322C3E), Hex(0x0C0A10), 0.3, 0.1},
       2,
       0.6,
       0x28B0A8,
       false},
  };
  // Rim tone and how far the bevels and lips go toward it, per wall.
  const struct {
    uint32_t C;
    double Mix;
  } rims[12] = {{0xE0DCD4, 0.65}, {0xD0D8B8, 0.4},  {0xF8E2B4, 0.5}, {0xF0ECE0, 0.3},
                {0xA0F0C8, 0.45}, {0xF0C860, 0.65}, {0xD8E0F0, 0.5}, {0xF4F6FA, 0.3},
                {0xF8C8A0, 0.55}, {0xF4EEE0, 0.3},  {0xFFD080, 0.8}, {0x90FFF0, 0.8}};
  for (size_t i = 0; i < 12; ++i) {
    walldef d = walls[i];
    // Row i of rims belongs to row i of walls, so both tables must keep the same order and length.
    // The tone is set before the style is copied for the top, so the lip and the bevel that meet
    // at the edge match.
    d.S.Rim = Hex(rims[i].C);
    d.S.RimMix = rims[i].Mix;
    // 96 texels per unit downward as well as across, so the texels stay square if WallFaceHeight
    // changes.
    AddMaterial(std::string(d.Name), 96, int(std::lround(96 * WallFaceHeight)),
                [d](double u, double v, uint32_t s) {
                  return Courses(u, v, s, d.S, d.Rows, WallFaceHeight, d.Frieze, Hex(d.FriezeC),
                                 d.Whitewash);
                });
    stonestyle top = d.S;
    if (d.Whitewash) {  // the plaster runs over the top
      top.Base = Hex(0xE8E2D4);
      top.Alt = Hex(0xD2C8B2);
      top.Mortar = Hex(0xA08A6A);
    }
    AddMaterial(std::string(d.Name) + " top", 96, 96,
                [top](double u, double v, uint32_t s) { return Capstone(u, v, s, top); });
  }
}

}  // namespace

// A thread arriving during the first run waits until Define has finished. Define must not call
// back into this function, since the mutex is not recursive. The flag is set last, so if Define
// throws, the next call starts it again from the beginning.
void EnsureMaterials() {
  std::lock_guard<std::mutex> l(once);
  if (!defined) {
    Define();
    defined = true;
  }
}

int M(const std::string& name) { return MaterialId(name); }

}  // namespace content
