#pragma once
// What the benchmark programs run under Wine share: a clock, the thread's CPU
// time and the median of repeated runs (the message pump is WinTestUtil's).
#include <vector>

namespace wintest {

// Seconds on the performance counter.
double Seconds();
// CPU time of this thread (user and kernel): less disturbed than the clock by
// other work on the machine, but blind to what the Wine server and the X
// server do for the program.
double ThreadCpuSeconds();
// The median (0 for none).
double Median(std::vector<double> values);

}  // namespace wintest
