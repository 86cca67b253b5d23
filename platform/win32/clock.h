#pragma once
// The system's clocks: the performance counter (the only clock of the fixed step and the
// cutscene time line), the millisecond tick count and the local time of day.
// Tests replace the sources; the game never sleeps on them.
#include <cstdint>
#include <functional>

// Nanoseconds of CLOCK_MONOTONIC; the frequency is 1,000,000,000. Both return true.
bool QueryPerformanceCounter(int64_t* count);
bool QueryPerformanceFrequency(int64_t* frequency);

// Milliseconds since an arbitrary start; callers take differences as unsigned 32-bit.
uint32_t GetTickCount();

struct SYSTEMTIME {
  uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
// The local date and time now, with milliseconds.
void GetLocalTime(SYSTEMTIME* st);

// Test hooks: an empty function restores the real clock.
void SetPerformanceCounterSource(std::function<int64_t()> counter);
void SetPerformanceFrequencySource(std::function<int64_t()> frequency);  // 0 makes the query fail
void SetTickCountSource(std::function<uint32_t()> ticks);
void SetLocalTimeSource(std::function<SYSTEMTIME()> now);
