// Completion of a phase of parallel work: workers count the pieces they
// finished and wait for all pieces instead of for each other, so that a
// worker that starts late or is held back by the system delays nobody unless
// it holds an unfinished piece.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace gutil
{

class CompletionCount
{
  public:

    explicit CompletionCount(long pieces = 0) : target(pieces) { }

    CompletionCount(const CompletionCount&) = delete;
    CompletionCount& operator=(const CompletionCount&) = delete;

    // Sets the number of pieces; only while nobody waits or adds.
    void reset(long pieces)
    {
      done.store(0, std::memory_order_relaxed);
      target = pieces;
    }

    // Counts n finished pieces; what the caller wrote before is visible to
    // every thread that returns from wait afterwards.
    void add(long n = 1)
    {
      if (done.fetch_add(n, std::memory_order_acq_rel) + n >= target)
      {
        std::lock_guard<std::mutex> guard(lock);
        wake.notify_all();
      }
    }

    bool complete() const { return done.load(std::memory_order_acquire) >= target; }

    // Waits until all pieces are finished (true) or stop() returns true
    // (false). A spin first (a short one, or for spin when that is given),
    // then sleeps that look again at least every 200 microseconds (stop()
    // may change without a wake-up).
    template <class Stop>
    bool wait(Stop stop, std::chrono::microseconds spin = std::chrono::microseconds(0))
    {
      const auto until = std::chrono::steady_clock::now() + spin;
      for (int i = 1;; i++)
      {
        if (complete())
        {
          return true;
        }
        if (stop())
        {
          return false;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        // The clock is read once every few spins.
        if (i >= 512 && i % 64 == 0 && std::chrono::steady_clock::now() >= until)
        {
          break;
        }
      }
      std::unique_lock<std::mutex> guard(lock);
      while (!complete())
      {
        if (stop())
        {
          return false;
        }
        wake.wait_for(guard, std::chrono::microseconds(200));
      }
      return true;
    }

    void wait()
    {
      wait([] { return false; });
    }

  private:

    std::atomic<long> done{0};
    long target;
    std::mutex lock;
    std::condition_variable wake;
};

}
