/*
 * Timing helpers for benchmarks: a wall clock from the performance counter, the calling thread's
 * CPU time, and the median of repeated measurements.
 */
#include "tests/win32/WinBench.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace wintest {

double Seconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / frequency;
}

double ThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto value = [](const FILETIME& t) {
    // FILETIME counts 100 ns units, so joining both halves and scaling by 1e-7 gives seconds;
    // 10,000,000 units are 1 s.
    return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
  };
  return value(kernel) + value(user);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  if (n == 0) return 0;
  // An even count averages the middle two: {1, 2, 3, 4} gives 2.5.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace wintest
