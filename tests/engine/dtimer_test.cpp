/*
 * Checks tdtimer against a counter that moves when a test adds to it, so due times come out as
 * exact counts. The fixture installs the frequency and counter sources before a test builds its
 * timer, because a new timer already holds the frequency. The timer keeps two references,
 * TickerRef for Tick and DeltaRef for Elapsed and Delta, and the tests move the counter and watch
 * which reference follows.
 */
#include "engine/dtimer.h"

#include <gtest/gtest.h>

#include "platform/win32/clock.h"

namespace {

// A counter the test moves by hand; frequency 1000 counts per second, so a rate of 35 has a
// period of 28 counts (1000 div 35, the remainder dropped).
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPerformanceFrequencySource([] { return int64_t(1000); });
    SetPerformanceCounterSource([this] { return now; });
  }
  void TearDown() override {
    // The counter source holds a pointer to this fixture, so it has to go before the fixture does.
    SetPerformanceCounterSource(nullptr);
    SetPerformanceFrequencySource(nullptr);
    SetTickCountSource(nullptr);
  }
  int Trues(tdtimer& t, int calls) {
    int n = 0;
    for (int i = 0; i < calls; i++) n += t.Tick();
    return n;
  }
  int64_t now = 5000;
};

TEST_F(TimerTest, CreateReadsFrequency) {
  tdtimer t;
  EXPECT_TRUE(t.HasCounter);
  EXPECT_EQ(t.Frequency, 1000);
  EXPECT_EQ(t.Rate, 0);
  EXPECT_FALSE(t.Frozen);
}

TEST_F(TimerTest, TickDueAfterExactlyOnePeriod) {
  tdtimer t;
  t.SetRate(35);
  t.StartTicker();
  now += 27;
  EXPECT_FALSE(t.Tick());
  now += 1;
  EXPECT_TRUE(t.Tick());
  EXPECT_FALSE(t.Tick());
  EXPECT_EQ(t.TickerRef, 5028);
}

TEST_F(TimerTest, LateLoopCatchesUpWholePeriodsOnly) {
  tdtimer t;
  t.SetRate(35);
  t.StartTicker();
  // 98 counts: three ticks move the reference on by 84 and leave 14, so 13 more make 27, one short
  // of a period.
  now += 28 * 3 + 14;  // 3.5 periods late
  EXPECT_TRUE(t.Tick());
  EXPECT_TRUE(t.Tick());
  EXPECT_TRUE(t.Tick());
  EXPECT_FALSE(t.Tick());
  now += 13;
  EXPECT_FALSE(t.Tick());
  now += 1;  // the fourth period has fully passed
  EXPECT_TRUE(t.Tick());
  EXPECT_FALSE(t.Tick());
}

TEST_F(TimerTest, StartTickerDropsBacklog) {
  tdtimer t;
  t.SetRate(35);
  t.StartTicker();
  now += 28 * 10;
  // Moves the reference up to 5280, so the ten periods behind it are forgotten.
  t.StartTicker();
  EXPECT_EQ(Trues(t, 5), 0);
  now += 28;
  EXPECT_EQ(Trues(t, 5), 1);
}

TEST_F(TimerTest, RateZeroNeverTicks) {
  tdtimer t;
  t.StartTicker();
  now += 1000000;
  EXPECT_FALSE(t.Tick());
  t.SetRate(35);
  t.SetRate(0);
  EXPECT_FALSE(t.Tick());
  EXPECT_EQ(t.TickerRef, 5000);
}

TEST_F(TimerTest, StopwatchElapsedAndDelta) {
  tdtimer t;
  t.Restart(0.0);
  EXPECT_EQ(t.DeltaRef, 5000);
  now += 250;
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
  now += 250;
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);  // Elapsed keeps its reference
  EXPECT_FLOAT_EQ(t.Delta(), 0.5f);
  EXPECT_FLOAT_EQ(t.Delta(), 0.0f);  // Delta moved it
  now += 100;
  EXPECT_FLOAT_EQ(t.Delta(), 0.1f);
  t.Restart(1.5);  // the reference lies 1.5 s ahead
  EXPECT_EQ(t.DeltaRef, int64_t(5600 + 1500));
  EXPECT_FLOAT_EQ(t.Elapsed(), -1.5f);
}

TEST_F(TimerTest, StopwatchStartsAtCounterZero) {
  tdtimer t;
  // No Restart ran, so the reference is zero and 5000 counts read as 5 seconds.
  EXPECT_FLOAT_EQ(t.Elapsed(), 5.0f);
}

TEST_F(TimerTest, TickerAndStopwatchAreIndependent) {
  tdtimer t;
  t.SetRate(35);
  t.Restart(0.0);
  now += 100;
  t.StartTicker();
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.1f);
  now += 20;
  t.Restart(0.0);
  now += 8;
  EXPECT_TRUE(t.Tick());  // 28 counts since StartTicker, the restart notwithstanding
}

TEST_F(TimerTest, FrozenTimerHoldsItsCount) {
  tdtimer t;
  t.SetRate(35);
  t.StartTicker();
  t.Restart(0.0);
  // 10 counts past both references, short of the 28 a tick needs; once unfrozen, the live count of
  // 6000 makes one due.
  t.FrozenCount = 5010;
  t.Frozen = true;
  now += 1000;
  EXPECT_FALSE(t.Tick());
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.01f);
  t.Frozen = false;
  EXPECT_TRUE(t.Tick());
}

TEST_F(TimerTest, WithoutCounterFallsBackToTickCount) {
  // Has to come before the timer is built, since a frequency of zero at that point selects the
  // tick count.
  SetPerformanceFrequencySource([] { return int64_t(0); });
  uint32_t ticks = 0xFFFFFFF0u;  // about to wrap
  SetTickCountSource([&ticks] { return ticks; });
  tdtimer t;
  EXPECT_FALSE(t.HasCounter);
  EXPECT_EQ(t.Frequency, 1000);
  t.SetRate(35);
  t.StartTicker();
  t.Restart(0.0);
  ticks += 27;  // wraps past zero
  // The start was 16 short of the wrap, so ticks is now 11, yet the difference must still come out
  // as 27.
  EXPECT_FALSE(t.Tick());
  ticks += 1;
  EXPECT_TRUE(t.Tick());
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.028f);
}

}  // namespace
