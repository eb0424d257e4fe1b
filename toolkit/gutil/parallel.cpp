// The parallel loop: workers of the pool take the items in turn, and all
// have finished when the call returns.
#include <gutil/thread.h>

#include <gutil/barrier.h>
#include <gutil/workerpool.h>

#include <exception>
#include <mutex>

namespace gutil
{

namespace
{

// The first exception that escaped a worker; a failure aborts the barrier
// (if any) that the workers meet at.
class Failure
{
  public:

    explicit Failure(Barrier* b) : barrier(b)
    { }

    void record(std::exception_ptr e)
    {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!error)
        {
          error = e;
        }
      }
      if (barrier != nullptr)
      {
        barrier->abort();
      }
    }

    void rethrow()
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (error)
      {
        std::rethrow_exception(error);
      }
    }

  private:

    Barrier* barrier;
    std::mutex mutex;
    std::exception_ptr error;
};

// Share i of the operation: the items first + i, first + i + k, ...
class Shares : public WorkerPool::Share
{
  public:

    Shares(ParallelFunction& f, long first, long last, int k, Failure& e)
      : function(f), first(first), last(last), k(k), failure(e)
    { }

    void run(int i) override
    {
      try
      {
        function.run(first + i, last, k);
      }
      catch (...)
      {
        failure.record(std::current_exception());
      }
    }

  private:

    ParallelFunction& function;
    const long first, last;
    const int k;
    Failure& failure;
};

void runWorkers(ParallelFunction& function, long first, long last, Barrier* barrier)
{
  const int k = Thread::getWorkerCount(first, last);

  if (k <= 1)
  {
    function.run(first, last, 1);
    return;
  }

  // The pool starts every missing thread before it hands out a share.
  Failure failure(barrier);
  Shares shares(function, first, last, k, failure);
  WorkerPool::get().run(shares, k);
  failure.rethrow();
}

}

int Thread::getWorkerCount(long first, long last)
{
  if (first > last)
  {
    return 0;
  }

  unsigned long items = static_cast<unsigned long>(last) - static_cast<unsigned long>(first) + 1;
  int k = getMaxThreads();

  if (items != 0 && items < static_cast<unsigned long>(k))
  {
    k = static_cast<int>(items);
  }

  return k;
}

void Thread::runParallel(ParallelFunction& function, long first, long last)
{
  runWorkers(function, first, last, nullptr);
}

void Thread::runParallel(ParallelFunction& function, long first, long last, Barrier& barrier)
{
  runWorkers(function, first, last, &barrier);
}

}
