// Waiting for another thread's progress: a thread that waits first spins,
// then keeps its processor while it hands it to anything else runnable
// (sched_yield between looks), and sleeps only after a long time. On a
// virtual machine a processor that goes idle is given back to the host,
// and waking a sleeping thread then takes up to milliseconds; work split
// over many threads that wait for each other every few tens of
// microseconds loses most of its time that way. Yielding instead of
// spinning lets threads that outnumber the processors (parallel test runs,
// sanitizers, a loaded machine) still make progress.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sched.h>
#include <sys/resource.h>

namespace gutil
{

// How long a wait stays awake, counted from its start: it spins until
// spin, yields until awake (or until its yields hand the processor to other
// threads), then sleeps. A sleeping wait looks again at least every recheck
// (for a stop that nobody announces); with recheck 0 it sleeps until it is
// woken.
struct WaitPhases
{
  std::chrono::microseconds spin;
  std::chrono::microseconds awake;
  std::chrono::microseconds recheck;
};

// Waits between threads that work on one operation. A spin of a few tens
// of microseconds covers the usual hand-over between threads that run at
// the same time. The awake time covers what a thread that the host or the
// system held back needs to come back: on a busy virtual machine a thread
// runs 2-7 ms late after a wake-up or a preemption (measured: 14 threads
// started at once, the last one ran 2.6-6 ms later), and a match on all
// workers takes 15-40 ms, so a worker that sleeps at a wait anywhere in it
// costs more than the yielding (a processor kept busy, given away whenever
// something else runs) over the whole match. Measured on 15 processors of
// such a machine, a match of 741x500 pixels, 64 disparities, on 15
// workers, median of six runs of 11 with the host partly busy: awake 0
// (sleep after the spin) 35 ms, 1 ms 17 ms, 5 ms 15.5 ms, 50 ms 15.0 ms
// (slowest run 18 ms; 74 ms when the waits slept after 0.4-1 ms). 50 ms
// keeps the waits of a match awake and still lets a thread that waits far
// longer (an operation that stopped in another thread) sleep.
constexpr WaitPhases operationWait{std::chrono::microseconds(50), std::chrono::microseconds(50000),
                                   std::chrono::microseconds(200)};

// Waits whose every wake-up is announced (a stop too): awake as long as
// operationWait, then asleep until woken. An idle pool thread waits so for
// its next share: a stream of operations (one match after another at a
// camera's frame rate) finds it running.
constexpr WaitPhases announcedWait{operationWait.spin, operationWait.awake, std::chrono::microseconds(0)};

inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// What a waiting thread sleeps on, and what the thread that makes progress
// uses to wake it.
class WakeSignal
{
  public:

    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Wakes the sleeping waiters after the caller stored what they wait for
    // (the store must be atomic). Nothing is locked unless a waiter sleeps.
    // The signal must outlive the call: when a waiter may destroy it as
    // soon as it sees the store, store through publish instead.
    void notify()
    {
      // A read-modify-write: either it follows the waiter's announcement
      // and sees it, or the waiter's announcement follows it and the
      // waiter's next look sees the store.
      if (sleepers.fetch_add(0, std::memory_order_acq_rel) != 0)
      {
        std::lock_guard<std::mutex> guard(lock);
        wake.notify_all();
      }
    }

    // Stores (store()) and wakes the sleeping waiters under the lock, so
    // that a waiter that passes through the lock after it saw the store
    // (settle) may destroy the signal.
    template <class Store>
    void publish(Store store)
    {
      std::lock_guard<std::mutex> guard(lock);
      store();
      wake.notify_all();
    }

    // Returns once a publish that the caller saw has left the lock.
    void settle()
    {
      std::lock_guard<std::mutex> guard(lock);
    }

    // Waits until ready() (true) or stop() (false) returns true, through
    // the phases of how; ready() is looked at first, and stop() only while
    // ready() is false.
    template <class Ready, class Stop>
    bool wait(const WaitPhases& how, Ready ready, Stop stop)
    {
      if (ready())
      {
        return true;
      }
      using Clock = std::chrono::steady_clock;
      const Clock::time_point start = Clock::now();
      // The clock is read once every few spins.
      for (int i = 1;; i++)
      {
        if (stop())
        {
          return false;
        }
        spinPause();
        if (ready())
        {
          return true;
        }
        if (i % 64 == 0 && Clock::now() - start >= how.spin)
        {
          break;
        }
      }
      // A yield that handed the processor to another thread shows that
      // this one is not alone on it: the other keeps it for a whole time
      // slice (milliseconds) before the waiter looks again, so the waiter
      // sleeps instead and leaves the processor to the others until it is
      // woken (measured on a machine loaded by other processes, Motorcycle
      // on 15 workers: 200-260 ms yielding on, 120-145 ms sleeping once
      // switched out, 100-136 ms sleeping after a spin of 0.4-1 ms). A
      // thread that is alone on its processor is never switched out by its
      // yields; one that the host holds back is not switched out either.
      const long switchesBefore = switchesOut();
      for (;;)
      {
        if (ready())
        {
          return true;
        }
        if (stop())
        {
          return false;
        }
        if (Clock::now() - start >= how.awake || switchesOut() != switchesBefore)
        {
          break;
        }
        sched_yield();
      }
      return sleep(how, ready, stop);
    }

  private:

    // Times the calling thread was switched out while it could have run on.
    static long switchesOut()
    {
      rusage usage;
      return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nivcsw : 0;
    }

    template <class Ready, class Stop>
    bool sleep(const WaitPhases& how, Ready& ready, Stop& stop)
    {
      std::unique_lock<std::mutex> guard(lock);
      sleepers.fetch_add(1, std::memory_order_acq_rel);
      bool ret;
      for (;;)
      {
        if (ready())
        {
          ret = true;
          break;
        }
        if (stop())
        {
          ret = false;
          break;
        }
        if (how.recheck.count() > 0)
        {
          wake.wait_for(guard, how.recheck);
        }
        else
        {
          wake.wait(guard);
        }
      }
      sleepers.fetch_sub(1, std::memory_order_relaxed);
      return ret;
    }

    std::atomic<int> sleepers{0};
    std::mutex lock;
    std::condition_variable wake;
};

}
