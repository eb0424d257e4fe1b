// Process-wide counts of processing units and worker threads.
#include <gutil/thread.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace gutil
{

namespace
{

// Both 0 until first determined. Concurrent first calls at worst determine
// the same value twice.
std::atomic<int> processingUnits(0);
std::atomic<int> maxThreads(0);

int determineProcessingUnits()
{
  long n = sysconf(_SC_NPROCESSORS_CONF);
  if (n < 1)
  {
    std::fputs("Cannot determine number of CPUs, assuming one!\n", stderr);
    std::fflush(stderr);
    n = 1;
  }

  if (n > INT_MAX)
  {
    n = INT_MAX;
  }

  // The environment can only lower the count; values below 1 count as 1.
  const char* limit = std::getenv("TOLVIA_MAX_THREADS");
  if (limit != nullptr)
  {
    long v = std::strtol(limit, nullptr, 10);
    if (v < 1)
    {
      v = 1;
    }

    if (v < n)
    {
      n = v;
    }
  }

  return static_cast<int>(n);
}

}

int Thread::getProcessingUnits()
{
  int n = processingUnits.load(std::memory_order_relaxed);
  if (n <= 0)
  {
    n = determineProcessingUnits();
    processingUnits.store(n, std::memory_order_relaxed);
  }

  return n;
}

int Thread::getMaxThreads()
{
  int n = maxThreads.load(std::memory_order_relaxed);
  if (n <= 0)
  {
    n = getProcessingUnits();
    maxThreads.store(n, std::memory_order_relaxed);
  }

  return n;
}

void Thread::setMaxThreads(int n)
{
  int units = getProcessingUnits();
  if (n < 1 || n > units)
  {
    n = units;
  }

  maxThreads.store(n, std::memory_order_relaxed);
}

}
