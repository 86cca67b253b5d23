/*
 * Keeps the table of materials and supplies the colour helpers for painting them. A material's id
 * is its index in one shared vector that is only appended to here, so ids stay valid as more are
 * added.
 */
#include "models/paint.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace content {

// Built on first call, so it is ready however early a material is registered.
static std::vector<material>& Store() {
  static std::vector<material> m;
  return m;
}

int AddMaterial(const std::string& name, int w, int h, texelfn paint, double density) {
  auto& s = Store();
  for (auto& m : s)
    if (m.Name == name) throw std::runtime_error("models: material twice: " + name);
  s.push_back(material{name, w, h, std::move(paint), density});
  return int(s.size()) - 1;
}

const std::vector<material>& Materials() { return Store(); }

int MaterialId(const std::string& name) {
  auto& s = Store();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].Name == name) return int(i);
  throw std::runtime_error("models: no material " + name);
}

uint32_t NameSeed(const std::string& name) {
  // The unsigned loop variable keeps bytes above 127 from sign-extending, and the product wraps at
  // 32 bits, so a name gives the same seed everywhere.
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

rgb Shade(rgb c, double f) {
  return {std::clamp(c.R * f, 0.0, 1.0), std::clamp(c.G * f, 0.0, 1.0),
          std::clamp(c.B * f, 0.0, 1.0)};
}

rgba Cloth(double u, double v, uint32_t seed, rgb base, double grain) {
  double n = FractalNoise(u * 6, v * 6, seed, 3);
  double weave = 0.5 + 0.5 * std::sin(u * 80) * std::sin(v * 80);
  return Opaque(Shade(base, 1 + grain * (n - 0.5) * 1.2 + grain * 0.25 * (weave - 0.5)));
}

rgba Stone(double u, double v, uint32_t seed, rgb base, rgb alt, double rough) {
  double n = FractalNoise(u * 5, v * 5, seed, 4);
  double m = FractalNoise(u * 2 + 7, v * 2 + 3, seed ^ 0x9e37u, 3);
  // The blend weight is 0 for m up to 1/7 and 1 from 6/7, leaving patches of unmixed colour.
  rgb c = Mix(base, alt, std::clamp(m * 1.4 - 0.2, 0.0, 1.0));
  return Opaque(Shade(c, 1 + rough * (n - 0.5)));
}

}  // namespace content
