#pragma once
// Model materials: each is a region of the texture atlas painted texel by texel by a
// procedural recipe (stone courses, flagstones, cloth, pelt, metal, glow), seeded by its name.
#include <functional>
#include <string>
#include <vector>

#include "pictures/canvas.h"

namespace content {

struct rgba {
  double R = 0, G = 0, B = 0, A = 1;
};
inline rgba Opaque(rgb c) { return {c.R, c.G, c.B, 1.0}; }

// Texel recipe: region coordinates u, v in 0..1 (v downward) and the material's seed.
using texelfn = std::function<rgba(double u, double v, uint32_t seed)>;

struct material {
  std::string Name;
  int W = 32, H = 32;  // region size in texels of the 1024 set (doubled in the 2048 set)
  texelfn Paint;
  // Swatch materials get texture coordinates by projection at this many texels per cell unit
  // (1024 set); region materials map each face to the whole region.
  double Density = 96;
};

// Registers a material; returns its id. Names are unique.
int AddMaterial(const std::string& name, int w, int h, texelfn paint, double density = 96);
const std::vector<material>& Materials();
int MaterialId(const std::string& name);  // throws when unknown
uint32_t NameSeed(const std::string& name);

// Recipes.
rgba Cloth(double u, double v, uint32_t seed, rgb base, double grain);
rgba Stone(double u, double v, uint32_t seed, rgb base, rgb alt, double rough);
rgb Shade(rgb c, double f);

}  // namespace content
