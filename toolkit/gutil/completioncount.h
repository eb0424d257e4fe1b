// Completion of a phase of parallel work: workers count the pieces they
// finished and wait for all pieces instead of for each other, so that a
// worker that starts late or is held back by the system delays nobody unless
// it holds an unfinished piece.
#pragma once

#include <gutil/operationwait.h>

#include <atomic>
#include <type_traits>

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
        signal.notify();
      }
    }

    bool complete() const { return done.load(std::memory_order_acquire) >= target; }

    // Waits until all pieces are finished (true) or stop() returns true
    // (false), through the phases of how (a sleeping wait looks at stop()
    // again after how.recheck: nothing announces a stop).
    template <class Stop, class = std::enable_if_t<std::is_invocable_r_v<bool, Stop&>>>
    bool wait(Stop stop, const WaitPhases& how = operationWait)
    {
      return signal.wait(how, [this] { return complete(); }, stop);
    }

    // The same with a stop flag (none for null).
    bool wait(const std::atomic<bool>* stop)
    {
      return wait([stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); });
    }

    void wait()
    {
      wait([] { return false; });
    }

  private:

    std::atomic<long> done{0};
    long target;
    WakeSignal signal;
};

}
