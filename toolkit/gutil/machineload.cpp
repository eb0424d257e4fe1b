#include <gutil/machineload.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sched.h>
#include <unistd.h>

namespace gutil
{

namespace
{

// Looks closer together than this add little: the count changes with the
// scheduler's ticks.
constexpr std::chrono::milliseconds lookInterval(20);

// Weight of a new look in the average: a few tenths of a second of looks
// count.
constexpr double lookWeight = 0.25;

struct Look
{
  std::mutex lock;
  bool started = false;
  std::chrono::steady_clock::time_point when;
  std::atomic<double> average{0};
};

Look& look()
{
  static Look* l = new Look();  // never destroyed: threads may look at exit
  return *l;
}

// The share of the machine's processors that the process may run on.
double affinityShare()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online < 1 || sched_getaffinity(0, sizeof(set), &set) != 0)
  {
    return 1;
  }
  const int mine = CPU_COUNT(&set);
  return mine >= online ? 1.0 : static_cast<double>(mine) / static_cast<double>(online);
}

int readRunnableThreads()
{
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (f == nullptr)
  {
    return -1;
  }
  char text[256];
  const std::size_t n = std::fread(text, 1, sizeof(text) - 1, f);
  std::fclose(f);
  text[n] = '\0';
  return parseRunnableThreads(text);
}

}

int parseRunnableThreads(const char* loadavg)
{
  const char* p = loadavg;
  // Three averages, then "runnable/total".
  for (int field = 0; field < 3; field++)
  {
    while (*p == ' ')
    {
      p++;
    }
    const char* start = p;
    while (*p != '\0' && *p != ' ')
    {
      p++;
    }
    if (p == start)
    {
      return -1;
    }
  }
  char* end = nullptr;
  const long runnable = std::strtol(p, &end, 10);
  if (end == p || *end != '/' || runnable < 0)
  {
    return -1;
  }
  return runnable > 1000000 ? 1000000 : static_cast<int>(runnable);
}

double otherRunnableThreads(int own)
{
  Look& l = look();
  std::unique_lock<std::mutex> guard(l.lock, std::try_to_lock);
  const auto now = std::chrono::steady_clock::now();
  if (!guard.owns_lock() || (l.started && now - l.when < lookInterval))
  {
    return l.average.load(std::memory_order_relaxed);
  }
  const int runnable = readRunnableThreads();
  if (runnable < 0)
  {
    return l.average.load(std::memory_order_relaxed);
  }
  static const double share = affinityShare();
  const double others = runnable > own ? static_cast<double>(runnable - own) * share : 0.0;
  const double average =
    l.started ? (1 - lookWeight) * l.average.load(std::memory_order_relaxed) + lookWeight * others : others;
  l.average.store(average, std::memory_order_relaxed);
  l.started = true;
  l.when = now;
  return average;
}

double lastOtherRunnableThreads()
{
  return look().average.load(std::memory_order_relaxed);
}

}
