// The parallel loop: workers take the items in turn and are joined before
// the call returns.
#include <gutil/thread.h>

#include <gutil/barrier.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace gutil
{

namespace
{

// Holds the workers back until all of them have started, so that a worker
// that cannot be started never leaves the others waiting for it (for
// example at a barrier inside the functor).
class StartGate
{
  public:

    void open(bool go)
    {
      {
        std::lock_guard<std::mutex> lock(mutex);
        state = go ? 1 : -1;
      }
      cond.notify_all();
    }

    bool pass()
    {
      std::unique_lock<std::mutex> lock(mutex);
      cond.wait(lock, [this] { return state != 0; });
      return state > 0;
    }

  private:

    std::mutex mutex;
    std::condition_variable cond;
    int state = 0;  // 0 closed, 1 go, -1 cancelled
};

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

class GatedFunction : public ParallelFunction
{
  public:

    GatedFunction(ParallelFunction& f, StartGate& g, Failure& e) : function(f), gate(g), failure(e)
    { }

    void run(long start, long end, long step) override
    {
      if (!gate.pass())
      {
        return;
      }

      try
      {
        function.run(start, end, step);
      }
      catch (...)
      {
        failure.record(std::current_exception());
      }
    }

  private:

    ParallelFunction& function;
    StartGate& gate;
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

  StartGate gate;
  Failure failure(barrier);
  GatedFunction gated(function, gate, failure);
  std::unique_ptr<Thread[]> workers(new Thread[k]);

  int started = 0;
  try
  {
    for (; started < k; started++)
    {
      workers[started].create(gated, first + started, last, k, -1);
    }
  }
  catch (...)
  {
    gate.open(false);
    for (int i = 0; i < started; i++)
    {
      workers[i].join();
    }
    throw;
  }

  gate.open(true);

  for (int i = 0; i < k; i++)
  {
    workers[i].join();
  }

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
