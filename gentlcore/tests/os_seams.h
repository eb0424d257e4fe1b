// Seams into the C library for the framework's unit tests. The test program
// defines these C functions itself, so the framework, which is linked into it
// statically, calls them instead of the C library's. Each one passes the call
// on unless a test arms it.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <vector>

namespace qztest {

// umask calls of the process so far.
uint64_t UmaskCalls();

// While on, usleep adds the requested microseconds up instead of sleeping.
void RecordSleeps(bool on);
uint64_t RecordedSleepMicros();

// One call of pthread_mutex_init (or pthread_cond_init) fails, after
// `passing` more calls have succeeded; InitFailed tells whether it did and
// disarms the seam.
enum class InitKind
{
  Mutex,
  Cond,
};
void FailInit(InitKind kind, int passing);
bool InitFailed(InitKind kind);

// The pthread_setschedparam calls since the last take: who asked, for whom.
struct SchedCall
{
  pthread_t caller;
  pthread_t target;
  int policy;
};
std::vector<SchedCall> TakeSchedCalls();

} // namespace qztest
