// The generators of a run work side by side: one that reads another's output waits for it,
// and a failure is told by the failed generator's name while the others finish.
#include "generator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

std::atomic<int> written{0}, seenByReader{-1}, finishedBesideTheFailure{0};

void Writer(const std::string&) {
  // Slow on purpose: the reader would run ahead of it if it did not wait.
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++written;
  }
}
void Reader(const std::string&) {
  content::AwaitGenerator("test-writer");
  seenByReader = written.load();
}
void Failing(const std::string&) { throw std::runtime_error("no room"); }
void Beside(const std::string&) { ++finishedBesideTheFailure; }

TARNWICK_GENERATOR("test-writer", Writer);
TARNWICK_GENERATOR("test-reader", Reader);
TARNWICK_GENERATOR("test-failing", Failing);
TARNWICK_GENERATOR("test-beside", Beside);

TEST(Generators, OneThatReadsAnothersOutputWaitsForItAndFailuresKeepTheirNames) {
  // The reader starts first and still sees everything the writer wrote.
  auto failures = content::RunGenerators("unused", {"test-reader", "test-writer"});
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(seenByReader, 5);
  // Waiting for a generator that is not running returns at once.
  content::AwaitGenerator("test-writer");
  content::AwaitGenerator("no-such-generator");

  failures = content::RunGenerators("unused", {"test-failing", "test-beside"});
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures["test-failing"], "no room");
  EXPECT_EQ(finishedBesideTheFailure, 1);
}

}  // namespace
