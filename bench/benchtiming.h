#ifndef QZ_BENCH_TIMING_H
#define QZ_BENCH_TIMING_H

// Median wall-clock time of repeated runs and the processor time of the
// process, for the timing programs.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace qzbench
{

// Median of `repetitions` runs of op, in milliseconds unless Unit says
// otherwise; warmUp runs op once first without timing it.
template <class Unit = std::milli, class Op>
double median(bool warmUp, int repetitions, Op op)
{
  if (warmUp)
    op();
  std::vector<double> t;
  t.reserve(repetitions);
  for (int i = 0; i < repetitions; i++)
  {
    const auto a = std::chrono::steady_clock::now();
    op();
    const auto b = std::chrono::steady_clock::now();
    t.push_back(std::chrono::duration<double, Unit>(b - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Processor time of all threads of the process so far, in seconds.
inline double processCpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}

#endif
