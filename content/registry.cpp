/*
 * Keeps a table of named generators and runs a chosen set in parallel, one thread per name. A
 * generator can wait for another through a shared set of unfinished names. Registration must be
 * over before a run, since the threads read the table without a lock.
 */
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "generator.h"

namespace content {

static std::map<std::string, GeneratorFn>& Registry() {
  // Built on first use, so registering during static initialisation works in any order.
  static std::map<std::string, GeneratorFn> registry;
  return registry;
}

const std::map<std::string, GeneratorFn>& Generators() { return Registry(); }

bool RegisterGenerator(const char* name, GeneratorFn fn) {
  Registry()[name] = std::move(fn);
  return true;
}

namespace {
// The generators of the run under way that have not finished yet.
std::mutex runningLock;
std::condition_variable finished;
std::set<std::string> running;
}  // namespace

void AwaitGenerator(const std::string& name) {
  std::unique_lock<std::mutex> l(runningLock);
  // A name outside the current run returns at once.
  finished.wait(l, [&] { return !running.count(name); });
}

std::map<std::string, std::string> RunGenerators(const std::string& gameDir,
                                                 const std::vector<std::string>& names) {
  std::map<std::string, std::string> failures;
  std::mutex failuresLock;
  {
    // Every name is entered before any thread starts; otherwise an early waiter could miss one not
    // yet begun.
    std::lock_guard<std::mutex> l(runningLock);
    running.insert(names.begin(), names.end());
  }
  std::vector<std::thread> threads;
  for (const std::string& name : names)
    threads.emplace_back([&, name] {
      const auto began = std::chrono::steady_clock::now();
      try {
        // An unregistered name throws here and is recorded as a failure.
        Registry().at(name)(gameDir);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        std::printf("%s done in %.1f s\n", name.c_str(), took.count());
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> l(failuresLock);
        failures[name] = e.what();
      }
      {
        std::lock_guard<std::mutex> l(runningLock);
        // Also reached after a caught failure, so waiters wake but learn nothing of the outcome.
        running.erase(name);
      }
      finished.notify_all();
    });
  for (auto& t : threads) t.join();
  return failures;
}

}  // namespace content
