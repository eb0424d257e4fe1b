/*
 * Replaces a few C library functions for the whole test program, so that tests can count umask
 * calls, add up sleeps, make lock creation fail and see who sets thread priorities. The
 * replacements at the end consult shared state, which the qztest functions arm, read and reset.
 * That state is atomic or guarded by a mutex, because any thread may enter a replacement.
 */
#include "os_seams.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

std::atomic<uint64_t> g_umaskCalls{0};
std::atomic<bool> g_recordSleeps{false};
std::atomic<uint64_t> g_sleptMicros{0};
// Per kind: calls still to pass before the armed failure (-1: not armed).
struct InitSeam
{
  std::atomic<int> countdown{-1};
  std::atomic<bool> failed{false};
};
// Indexed by the value of InitKind, so a new kind needs another element.
InitSeam g_initSeams[2];
std::mutex g_schedMutex;
std::vector<qztest::SchedCall> g_schedCalls;

template <class F>
F Next(const char* name)
{
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Counts down without a lock, and just one caller takes the failure. With `passing` at 1, the
// first call turns 1 into 0 and passes, the second turns 0 into -1 and fails, and later calls
// leave -1 alone.
bool TakeFailure(qztest::InitKind kind)
{
  InitSeam& seam = g_initSeams[static_cast<int>(kind)];
  int left = seam.countdown.load();
  while (left >= 0 && !seam.countdown.compare_exchange_weak(left, left - 1)) {
  }
  if (left != 0)
    return false;
  seam.failed = true;
  return true;
}

} // namespace

namespace qztest {

uint64_t UmaskCalls() { return g_umaskCalls.load(); }

void RecordSleeps(bool on)
{
  // Switching off clears the sum too, so read it before.
  g_sleptMicros = 0;
  g_recordSleeps = on;
}

uint64_t RecordedSleepMicros() { return g_sleptMicros.load(); }

void FailInit(InitKind kind, int passing)
{
  InitSeam& seam = g_initSeams[static_cast<int>(kind)];
  seam.failed = false;
  seam.countdown = passing;
}

bool InitFailed(InitKind kind)
{
  InitSeam& seam = g_initSeams[static_cast<int>(kind)];
  seam.countdown = -1;
  return seam.failed.exchange(false);
}

std::vector<SchedCall> TakeSchedCalls()
{
  std::lock_guard<std::mutex> lock(g_schedMutex);
  std::vector<SchedCall> calls;
  calls.swap(g_schedCalls);
  return calls;
}

} // namespace qztest

extern "C" {

mode_t umask(mode_t mask) __THROW
{
  ++g_umaskCalls;
  return static_cast<mode_t>(syscall(SYS_umask, mask));
}

int usleep(useconds_t micros)
{
  if (g_recordSleeps) {
    g_sleptMicros += micros;
    return 0;
  }
  timespec t{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  return nanosleep(&t, nullptr);
}

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attr) __THROW
{
  using F = int (*)(pthread_mutex_t*, const pthread_mutexattr_t*);
  static const F next = Next<F>("pthread_mutex_init");
  if (TakeFailure(qztest::InitKind::Mutex))
    return ENOMEM;
  return next(mutex, attr);
}

int pthread_cond_init(pthread_cond_t* __restrict cond, const pthread_condattr_t* __restrict attr) __THROW
{
  using F = int (*)(pthread_cond_t*, const pthread_condattr_t*);
  static const F next = Next<F>("pthread_cond_init");
  if (TakeFailure(qztest::InitKind::Cond))
    return EAGAIN;
  return next(cond, attr);
}

int pthread_setschedparam(pthread_t target, int policy, const sched_param* param) __THROW
{
  using F = int (*)(pthread_t, int, const sched_param*);
  static const F next = Next<F>("pthread_setschedparam");
  {
    // Recorded before the call is passed on, so refused requests are listed too.
    std::lock_guard<std::mutex> lock(g_schedMutex);
    g_schedCalls.push_back({pthread_self(), target, policy});
  }
  return next(target, policy, param);
}

} // extern "C"
