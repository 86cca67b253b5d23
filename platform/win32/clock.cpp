/*
 * Answers time queries from the system clocks, or from a replacement function while one is set.
 * The replacements are globals tested at each query, so a change shows at the next call. The real
 * counter and the default frequency belong together: both are in nanoseconds.
 */
#include "platform/win32/clock.h"

#include <ctime>
#include <sys/time.h>

namespace {
std::function<int64_t()> g_counter, g_frequency;
std::function<uint32_t()> g_ticks;
std::function<SYSTEMTIME()> g_now;

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

bool QueryPerformanceCounter(int64_t* count) {
  *count = g_counter ? g_counter() : MonotonicNs();
  return true;
}

bool QueryPerformanceFrequency(int64_t* frequency) {
  *frequency = g_frequency ? g_frequency() : 1000000000;
  return *frequency != 0;
}

uint32_t GetTickCount() {
  if (g_ticks) return g_ticks();
  // Keeps the low 32 bits, so the count wraps to 0 after 4294967295, about 49.7 days.
  return uint32_t(uint64_t(MonotonicNs() / 1000000));
}

void GetLocalTime(SYSTEMTIME* st) {
  if (g_now) {
    *st = g_now();
    return;
  }
  timeval tv;
  gettimeofday(&tv, nullptr);
  tm local;
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  // The C library counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  st->wYear = uint16_t(local.tm_year + 1900);
  st->wMonth = uint16_t(local.tm_mon + 1);
  st->wDayOfWeek = uint16_t(local.tm_wday);
  st->wDay = uint16_t(local.tm_mday);
  st->wHour = uint16_t(local.tm_hour);
  st->wMinute = uint16_t(local.tm_min);
  st->wSecond = uint16_t(local.tm_sec);
  // Truncates rather than rounds, so 999999 microseconds give 999 and never 1000.
  st->wMilliseconds = uint16_t(tv.tv_usec / 1000);
}

void SetPerformanceCounterSource(std::function<int64_t()> counter) { g_counter = std::move(counter); }
void SetPerformanceFrequencySource(std::function<int64_t()> f) { g_frequency = std::move(f); }
void SetTickCountSource(std::function<uint32_t()> ticks) { g_ticks = std::move(ticks); }
void SetLocalTimeSource(std::function<SYSTEMTIME()> now) { g_now = std::move(now); }
