/*
 * Keeps generators by name in a map built on first use; registering a name again replaces its
 * earlier function.
 */
#include <map>

#include "generator.h"

namespace content {

static std::map<std::string, GeneratorFn>& Registry() {
  static std::map<std::string, GeneratorFn> registry;
  return registry;
}

const std::map<std::string, GeneratorFn>& Generators() { return Registry(); }

bool RegisterGenerator(const char* name, GeneratorFn fn) {
  Registry()[name] = std::move(fn);
  return true;
}

}  // namespace content
