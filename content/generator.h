#pragma once
// Each generator module registers itself here; main runs them in name order so the
// output never depends on link order.
#include <functional>
#include <map>
#include <string>

namespace content {

using GeneratorFn = std::function<void(const std::string& gameDir)>;

// Registers a generator at static-initialisation time. Returns true so it can seed a static.
bool RegisterGenerator(const char* name, GeneratorFn fn);

// Every registered generator by name.
const std::map<std::string, GeneratorFn>& Generators();

}  // namespace content

#define TARNWICK_GENERATOR(name, fn) \
  static const bool tarnwick_generator_registered_##fn = ::content::RegisterGenerator(name, fn)
