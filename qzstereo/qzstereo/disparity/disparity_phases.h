// Phases of a row functor that all its workers run in step, separated by
// the waits of one barrier. A failing phase never leaves the other workers
// waiting: the failure is kept, every worker skips the remaining phases but
// still takes part in every wait, and the failing worker throws at the end.
#pragma once

#include <gutil/barrier.h>

#include <atomic>
#include <exception>

namespace qzstereo
{

class BarrierPhases
{
  public:

    // count: the number of workers that run the functor (at least 1).
    explicit BarrierPhases(int count) : barrier(count < 1 ? 1 : count)
    { }

    int getCount() const { return barrier.getCount(); }

    // Runs f unless a phase has failed in any worker; an exception of f is
    // kept in error (the first one of this worker).
    template <class F>
    void run(std::exception_ptr& error, F&& f)
    {
      if (failed.load())
      {
        return;
      }

      try
      {
        f();
      }
      catch (...)
      {
        if (!error)
        {
          error = std::current_exception();
        }
        failed.store(true);
      }
    }

    // run, then the wait at the barrier that ends the phase.
    template <class F>
    void phase(std::exception_ptr& error, F&& f)
    {
      run(error, f);
      barrier.wait();
    }

    // At the end of the functor: throws what this worker kept.
    static void finish(const std::exception_ptr& error)
    {
      if (error)
      {
        std::rethrow_exception(error);
      }
    }

  private:

    gutil::Barrier barrier;
    std::atomic<bool> failed{false};
};

}
