// The parallel loop: the caller and workers of the pool take the items in
// turn, as many as the worker budget grants, and all have finished when the
// call returns.
#include <gutil/thread.h>

#include <gutil/barrier.h>
#include <gutil/workerbudget.h>
#include <gutil/workerpool.h>

#include <algorithm>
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

void runWorkers(ParallelFunction& function, long first, long last, int k, Barrier* barrier)
{
  // Workers that meet at the barrier are the ones that run.
  if (barrier != nullptr)
  {
    barrier->setCount(std::max(1, k));
  }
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

// Workers of an operation on a grant: those granted, no more than there
// are items.
int grantedWorkers(long first, long last, const WorkerGrant& grant)
{
  const int items = Thread::getWorkerCount(first, last);
  return std::min(items, grant.count());
}

// An operation on the caller's grant, or on one of its own (null).
void runGranted(ParallelFunction& function, long first, long last, Barrier* barrier, const WorkerGrant* held)
{
  if (Thread::getWorkerCount(first, last) <= 1)
  {
    runWorkers(function, first, last, 1, barrier);
    return;
  }
  if (held != nullptr)
  {
    runWorkers(function, first, last, grantedWorkers(first, last, *held), barrier);
    return;
  }
  WorkerGrant grant(Thread::getWorkerCount(first, last));
  runWorkers(function, first, last, grantedWorkers(first, last, grant), barrier);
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
  runGranted(function, first, last, nullptr, nullptr);
}

void Thread::runParallel(ParallelFunction& function, long first, long last, const WorkerGrant* grant)
{
  runGranted(function, first, last, nullptr, grant);
}

void Thread::runParallel(ParallelFunction& function, long first, long last, Barrier& barrier)
{
  runGranted(function, first, last, &barrier, nullptr);
}

}
