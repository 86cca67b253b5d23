#pragma once
// The models' materials by name, registered once.
#include <string>

namespace content {

void EnsureMaterials();
int M(const std::string& name);  // material id by name (after EnsureMaterials)

// The floor and wall variants: names and the areas whose palette they carry.
struct variantinfo {
  const char* Name;
  const char* Areas;
};
extern const variantinfo FloorVariants[13];
extern const variantinfo WallVariants[12];

}  // namespace content
