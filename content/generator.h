#pragma once
// Each generator module registers itself here. The generators of a run work side by side, each
// on a thread of its own: they write separate files, and what they share is either locked (the
// built models) or waited for (AwaitGenerator), so the output never depends on their timing.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace content {

using GeneratorFn = std::function<void(const std::string& gameDir)>;

// Registers a generator at static-initialisation time. Returns true so it can seed a static.
bool RegisterGenerator(const char* name, GeneratorFn fn);

// Every registered generator by name.
const std::map<std::string, GeneratorFn>& Generators();

// Runs the named generators side by side, each on a thread of its own, and waits for all of
// them. Returns each failed generator's message by its name (empty when all succeeded).
std::map<std::string, std::string> RunGenerators(const std::string& gameDir,
                                                 const std::vector<std::string>& names);

// Returns once the named generator has finished, when it is part of the RunGenerators call
// under way; at once when it is not (it was not asked for, or has finished).
void AwaitGenerator(const std::string& name);

}  // namespace content

#define TARNWICK_GENERATOR(name, fn) \
  static const bool tarnwick_generator_registered_##fn = ::content::RegisterGenerator(name, fn)
