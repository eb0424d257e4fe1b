#include <gutil/machineload.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace gutil
{

namespace
{

// Looks closer together than this measure too little time to tell.
constexpr std::chrono::milliseconds minInterval(200);

struct Look
{
  std::mutex lock;
  bool started = false;
  std::chrono::steady_clock::time_point when;
  unsigned long long busy = 0;   // of the processors, in clock ticks
  double own = 0;                // the process's processor seconds
  std::atomic<double> others{0};  // what the last look measured
};

Look& look()
{
  static Look* l = new Look();  // never destroyed: threads may look at exit
  return *l;
}

bool inSet(int cpu, const void* context)
{
  return cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, static_cast<const cpu_set_t*>(context));
}

double ownSeconds()
{
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
  {
    return 0;
  }
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The busy ticks of the processors the process may run on; false where the
// system does not tell.
bool readBusy(unsigned long long& busy)
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0)
  {
    return false;
  }
  std::FILE* f = std::fopen("/proc/stat", "r");
  if (f == nullptr)
  {
    return false;
  }
  // The processor lines come first; the rest of the file is not needed.
  char text[16384];
  const std::size_t n = std::fread(text, 1, sizeof(text) - 1, f);
  std::fclose(f);
  text[n] = '\0';
  unsigned long long total = 0;
  return parseProcessorTimes(text, inSet, &set, busy, total);
}

}

double lastOtherProcessesBusy()
{
  return look().others.load(std::memory_order_relaxed);
}

bool parseProcessorTimes(const char* stat, bool (*wanted)(int cpu, const void* context), const void* context,
                         unsigned long long& busy, unsigned long long& total)
{
  busy = 0;
  total = 0;
  bool found = false;
  for (const char* line = stat; line != nullptr && *line != '\0';)
  {
    const char* next = std::strchr(line, '\n');
    if (std::strncmp(line, "cpu", 3) == 0 && line[3] >= '0' && line[3] <= '9')
    {
      char* end = nullptr;
      const long cpu = std::strtol(line + 3, &end, 10);
      if (wanted(static_cast<int>(cpu), context))
      {
        // user nice system idle iowait irq softirq steal ...
        unsigned long long sum = 0, idle = 0;
        const char* p = end;
        for (int field = 0; field < 8; field++)
        {
          char* after = nullptr;
          const unsigned long long v = std::strtoull(p, &after, 10);
          if (after == p || (next != nullptr && after > next))
          {
            break;
          }
          sum += v;
          if (field == 3 || field == 4)
          {
            idle += v;
          }
          p = after;
        }
        busy += sum - idle;
        total += sum;
        found = true;
      }
    }
    line = next != nullptr ? next + 1 : nullptr;
  }
  return found;
}

double otherProcessesBusy()
{
  Look& l = look();
  std::unique_lock<std::mutex> guard(l.lock, std::try_to_lock);
  if (!guard.owns_lock())
  {
    return l.others.load(std::memory_order_relaxed);
  }
  const auto now = std::chrono::steady_clock::now();
  if (l.started && now - l.when < minInterval)
  {
    return l.others.load(std::memory_order_relaxed);
  }
  unsigned long long busy = 0;
  if (!readBusy(busy))
  {
    return 0;
  }
  const double own = ownSeconds();
  if (l.started)
  {
    static const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double seconds = std::chrono::duration<double>(now - l.when).count();
    const double busySeconds = static_cast<double>(busy - l.busy) / (tick > 0 ? tick : 100.0);
    const double others = (busySeconds - (own - l.own)) / seconds;
    l.others.store(others > 0 ? others : 0, std::memory_order_relaxed);
  }
  l.started = true;
  l.when = now;
  l.busy = busy;
  l.own = own;
  return l.others.load(std::memory_order_relaxed);
}

}
