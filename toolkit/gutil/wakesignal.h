// Waiting for another thread's progress: a thread that waits first spins
// for a few tens of microseconds, which covers the usual hand-over between
// threads that run at the same time, then sleeps in the kernel (a futex)
// until the thread that makes progress wakes it. A waiting thread thus
// never keeps a processor for longer than its spin: the processors are left
// to the application's own threads and to the other workers.
//
// A wake-up wakes every sleeping waiter of the signal at once (or every one
// of a chosen group, see the bits of wait and notify) in one system call;
// a woken thread wakes nobody else. Waking a sleeping thread costs far more
// than a hand-over between running threads, so the waits of an operation
// spin first and a stream of work that hands over faster than a wake-up
// never sleeps. What the spin does while the machine is crowded is the
// caller's to say (WaitPhases::crowded): the signal knows nothing of who
// else runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace gutil
{

// How a wait goes: it spins until spin has passed since its start, then
// sleeps. A sleeping wait looks again at least every recheck (for a stop
// that nobody announces); with recheck 0 it sleeps until it is woken.
// While crowded (when set) returns true the spin gives its processor away
// on every look instead of holding it: the thread waited for may be the one
// that needs it. The spin asks it at its start and every few dozen looks.
struct WaitPhases
{
  std::chrono::microseconds spin;
  std::chrono::microseconds recheck;
  bool (*crowded)() = nullptr;
};

inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Every waiter of a signal, whatever its bits.
constexpr std::uint32_t allWaiters = 0xffffffffu;

// What a waiting thread sleeps on, and what the thread that makes progress
// uses to wake it.
class WakeSignal
{
  public:

    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Wakes the sleeping waiters whose bits meet `bits` after the caller
    // stored what they wait for (the store must be atomic). Nothing but an
    // atomic look unless a waiter sleeps. The signal must outlive the call:
    // when a waiter may destroy it as soon as it sees the store, store
    // through publish instead.
    void notify(std::uint32_t bits = allWaiters)
    {
      // A read-modify-write: either it follows the waiter's announcement
      // and sees it, or the waiter's announcement follows it and the
      // waiter's next look sees the store.
      if (sleepers.fetch_add(0, std::memory_order_acq_rel) != 0)
      {
        epoch.fetch_add(1, std::memory_order_acq_rel);
        wakeSleepers(bits);
      }
    }

    // Stores (store()) and wakes the sleeping waiters under a lock, so that
    // a waiter that passes through the lock after it saw the store (settle)
    // may destroy the signal.
    template <class Store>
    void publish(Store store)
    {
      std::lock_guard<std::mutex> guard(lock);
      store();
      notify();
    }

    // Returns once a publish that the caller saw has left the lock.
    void settle()
    {
      std::lock_guard<std::mutex> guard(lock);
    }

    // Waits until ready() (true) or stop() (false) returns true, through
    // the phases of how; ready() is looked at first, and stop() only while
    // ready() is false. A sleeping waiter is woken by the notifications
    // whose bits meet its own (one bit of 32 names a group of waiters).
    template <class Ready, class Stop>
    bool wait(const WaitPhases& how, Ready ready, Stop stop, std::uint32_t bits = allWaiters)
    {
      if (ready())
      {
        return true;
      }
      if (how.spin.count() > 0)
      {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        bool crowded = how.crowded != nullptr && how.crowded();
        // The clock is read once every few spins (after each yield).
        for (int i = 1;; i++)
        {
          if (stop())
          {
            return false;
          }
          if (crowded)
          {
            std::this_thread::yield();
          }
          else
          {
            spinPause();
          }
          if (ready())
          {
            return true;
          }
          // A yield may have let other threads run for long.
          if (crowded || i % 64 == 0)
          {
            if (Clock::now() - start >= how.spin)
            {
              break;
            }
            if (i % 64 == 0)
            {
              crowded = how.crowded != nullptr && how.crowded();
            }
          }
        }
      }
      return sleep(how, ready, stop, bits);
    }

  private:

    // The kernel's side (wakesignal.cpp): sleeps while epoch still holds
    // seen, for at most recheck (0: no limit); wakes the sleepers of bits.
    void sleepOn(std::uint32_t seen, std::uint32_t bits, std::chrono::microseconds recheck);
    void wakeSleepers(std::uint32_t bits);

    template <class Ready, class Stop>
    bool sleep(const WaitPhases& how, Ready& ready, Stop& stop, std::uint32_t bits)
    {
      sleepers.fetch_add(1, std::memory_order_acq_rel);
      bool ret;
      for (;;)
      {
        // Read before the looks: a notification after them changes it, and
        // the kernel then does not let the waiter sleep.
        const std::uint32_t seen = epoch.load(std::memory_order_acquire);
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
        sleepOn(seen, bits, how.recheck);
      }
      sleepers.fetch_sub(1, std::memory_order_release);
      return ret;
    }

    std::atomic<int> sleepers{0};
    // The word the sleepers sleep on: every notification that finds a
    // sleeper changes it.
    std::atomic<std::uint32_t> epoch{0};
    std::mutex lock;
};

}
