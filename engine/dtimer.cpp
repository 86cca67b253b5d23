#include "engine/dtimer.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/clock.h"

tdtimer::tdtimer() {
  Frozen = false;
  HasCounter = QueryPerformanceFrequency(&Frequency) && Frequency > 0;
  if (!HasCounter) {
    // No high-resolution counter: the millisecond tick count keeps the same contract.
    Frequency = 1000;
    LastTicks = GetTickCount();
  }
}

int64_t tdtimer::Now() {
  if (Frozen) return FrozenCount;
  if (HasCounter) {
    int64_t count = 0;
    QueryPerformanceCounter(&count);
    return count;
  }
  uint32_t ticks = GetTickCount();
  TickTotal += int64_t(uint32_t(ticks - LastTicks));
  LastTicks = ticks;
  return TickTotal;
}

void tdtimer::SetRate(int32_t rate) { Rate = rate; }

void tdtimer::StartTicker() { TickerRef = Now(); }

bool tdtimer::Tick() {
  int64_t now = Now();
  // A rate of 0 has no period; no tick is ever due rather than dividing by zero.
  if (Rate == 0) return false;
  int64_t period = Frequency / Rate;
  if (now - TickerRef < period) return false;
  TickerRef += period;
  return true;
}

void tdtimer::Restart(float offset) {
  double counts = std::nearbyint(double(Frequency) * double(offset));
  // Keep the conversion defined for any offset; every caller passes 0.
  if (std::isnan(counts)) counts = 0.0;
  counts = std::clamp(counts, -9.0e18, 9.0e18);
  DeltaRef = Now() + int64_t(counts);
}

float tdtimer::Elapsed() { return float(double(Now() - DeltaRef) / double(Frequency)); }

float tdtimer::Delta() {
  int64_t now = Now();
  float seconds = float(double(now - DeltaRef) / double(Frequency));
  DeltaRef = now;
  return seconds;
}
