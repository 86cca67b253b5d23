#pragma once
// The models' materials by name, registered once.
#include <string>

namespace content {

void EnsureMaterials();
int M(const std::string& name);  // material id by name (after EnsureMaterials)

}  // namespace content
