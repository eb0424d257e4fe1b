// The kernel's side of a wake signal: a futex on the signal's epoch.
#include <gutil/wakesignal.h>

#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gutil
{

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                std::atomic<std::uint32_t>::is_always_lock_free,
              "the futex word is the atomic itself");

namespace
{

std::uint32_t* word(std::atomic<std::uint32_t>& a)
{
  return reinterpret_cast<std::uint32_t*>(&a);
}

}

void WakeSignal::sleepOn(std::uint32_t seen, std::uint32_t bits, std::chrono::microseconds recheck)
{
  // The bitset form takes an absolute time of the monotonic clock. A wake-up
  // that comes early, a signal handler and a changed word all return: the
  // caller looks again.
  timespec until;
  timespec* limit = nullptr;
  if (recheck.count() > 0)
  {
    if (clock_gettime(CLOCK_MONOTONIC, &until) != 0)
    {
      return;
    }
    const long long ns = static_cast<long long>(until.tv_nsec) + recheck.count() * 1000LL;
    until.tv_sec += static_cast<time_t>(ns / 1000000000LL);
    until.tv_nsec = static_cast<long>(ns % 1000000000LL);
    limit = &until;
  }
  syscall(SYS_futex, word(epoch), FUTEX_WAIT_BITSET_PRIVATE, seen, limit, nullptr, bits != 0 ? bits : allWaiters);
}

void WakeSignal::wakeSleepers(std::uint32_t bits)
{
  if (bits != 0)
  {
    syscall(SYS_futex, word(epoch), FUTEX_WAKE_BITSET_PRIVATE, INT_MAX, nullptr, nullptr, bits);
  }
}

}
