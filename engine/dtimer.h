#pragma once
// The fixed-rate timer over the performance counter: a ticker that paces every loop at a fixed
// number of logic steps per second, and a stopwatch in seconds. The ticker and the stopwatch
// have separate references; neither operation of one touches the other's.
#include <cstdint>

class tdtimer {
 public:
  // Reads the counter frequency once. When the performance counter is missing, the timer
  // falls back to the millisecond tick count (frequency 1000) and HasCounter is false.
  tdtimer();

  // Ticker periods per second from now on; the period is Frequency div rate counts.
  void SetRate(int32_t rate);
  // Begins a ticker period now and drops any backlog of due periods (after a pause or a
  // screenshot, so the loop does not race to catch up).
  void StartTicker();
  // True once per elapsed period: the reference advances by exactly one period per true, so
  // a loop m periods late gets m trues in a row. Never waits. False while the rate is 0.
  bool Tick();
  // Stopwatch reference := now + offset seconds (to the nearest count).
  void Restart(float offset);
  // Seconds since the stopwatch reference; the reference stays.
  float Elapsed();
  // Seconds since the stopwatch reference; the reference then moves to now.
  float Delta();

  int64_t Frequency = 0;  // counts per second
  int64_t TickerRef = 0;  // counter value at which the current ticker period began
  int64_t DeltaRef = 0;   // counter value from which Elapsed and Delta measure
  bool HasCounter = false;
  int32_t Rate = 0;         // ticker periods per second; 0 until SetRate
  int64_t FrozenCount = 0;  // held counter value, read instead of the counter while Frozen
  bool Frozen = false;

 private:
  int64_t Now();
  // The fallback clock: the 32-bit tick count widened by summing its unsigned differences.
  uint32_t LastTicks = 0;
  int64_t TickTotal = 0;
};
