// The parallel loop: workers take the items in turn and are joined before
// the call returns.
#include <gutil/thread.h>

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

class GatedFunction : public ParallelFunction
{
  public:

    GatedFunction(ParallelFunction& f, StartGate& g) : function(f), gate(g)
    { }

    void run(long start, long end, long step) override
    {
      if (gate.pass())
      {
        function.run(start, end, step);
      }
    }

  private:

    ParallelFunction& function;
    StartGate& gate;
};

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
  int k = getWorkerCount(first, last);

  if (k <= 1)
  {
    function.run(first, last, 1);
    return;
  }

  StartGate gate;
  GatedFunction gated(function, gate);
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

  std::exception_ptr error;
  for (int i = 0; i < k; i++)
  {
    try
    {
      workers[i].join();
    }
    catch (...)
    {
      if (!error)
      {
        error = std::current_exception();
      }
    }
  }

  if (error)
  {
    std::rethrow_exception(error);
  }
}

}
