#include "thread_start_failure.h"

#include <atomic>
#include <cerrno>

#include <pthread.h>

extern "C" int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                                     void* arg);

namespace
{

// Starts left before the failing one; negative for no failure.
std::atomic<int> startsBeforeFailure(-1);

}

void failThreadStartAfter(int succeeding)
{
  startsBeforeFailure = succeeding;
}

void clearThreadStartFailure()
{
  startsBeforeFailure = -1;
}

extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                                     void* arg)
{
  int n = startsBeforeFailure.load();
  while (n >= 0 && !startsBeforeFailure.compare_exchange_weak(n, n - 1))
  { }

  if (n == 0)
  {
    return EAGAIN;
  }

  return __real_pthread_create(thread, attr, body, arg);
}
