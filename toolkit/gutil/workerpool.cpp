#include <gutil/workerpool.h>

#include <gutil/operationwait.h>
#include <gutil/workerbudget.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <pthread.h>

namespace gutil
{

namespace
{

// Shares of one operation still running.
class Remaining
{
  public:

    explicit Remaining(int n) : count(n)
    { }

    void finish()
    {
      // Only the last share touches the signal, under its lock: the waiter
      // may destroy this object as soon as it has seen done and settled.
      if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
      {
        signal.publish([this] { done.store(true, std::memory_order_release); });
      }
    }

    void wait(const WaitPhases& how)
    {
      signal.wait(how, [this] { return done.load(std::memory_order_acquire); }, [] { return false; });
      signal.settle();
    }

  private:

    WakeSignal signal;
    std::atomic<int> count;
    std::atomic<bool> done{false};
};

}

// A thread that runs the shares handed to it, parked in between: it spins a
// little after its share, then sleeps on the pool's signal until the next
// one or its end.
struct WorkerPool::Worker final : ThreadFunction
{
  Worker();
  ~Worker();

  std::atomic<Share*> share{nullptr};
  int index = 0;
  Remaining* remaining = nullptr;
  std::atomic<bool> stop{false};
  // The worker's group on the pool's signal: an operation wakes the groups
  // of the workers it takes, all in one call.
  const std::uint32_t bit;
  Thread thread;

  void run() override;

  // Hands a share to the parked worker, which may take it at once: once it
  // is taken the worker may be parked again and ended by another thread
  // (see end), so the caller touches the worker no more.
  void hand(Share& s, int i, Remaining& r)
  {
    index = i;
    remaining = &r;
    share.store(&s, std::memory_order_release);
  }

  // Lets the parked worker's thread end and waits for it.
  void end();
};

namespace
{

// The parked workers. Never destroyed, so that a worker that finishes a
// share while the program exits still finds it; the parked workers end at
// exit (see Reaper).
struct Parking
{
  // What the parked workers sleep on.
  WakeSignal signal;
  std::mutex lock;
  std::vector<WorkerPool::Worker*> workers;
  bool closed = false;
};

Parking& parking()
{
  static Parking* p = new Parking();
  return *p;
}

// After fork only the forking thread exists in the child: the parked
// workers there are records without threads, which the child forgets.
void forgetParkedAfterFork()
{
  Parking& p = parking();
  new (&p.lock) std::mutex();
  new (&p.signal) WakeSignal();
  p.workers.clear();
}

// Ends the parked workers' threads at exit or when the library is unloaded;
// later operations start threads of their own and end them.
struct Reaper
{
  Reaper()
  {
    parking();
    pthread_atfork(nullptr, nullptr, forgetParkedAfterFork);
  }

  ~Reaper()
  {
    Parking& p = parking();
    std::vector<WorkerPool::Worker*> workers;
    {
      std::lock_guard<std::mutex> guard(p.lock);
      p.closed = true;
      workers.swap(p.workers);
    }
    for (WorkerPool::Worker* w : workers)
    {
      w->end();
      delete w;
    }
  }
};

Reaper reaper;

// Parks a worker after its share; false when the pool is closed.
bool park(WorkerPool::Worker* w)
{
  Parking& p = parking();
  std::lock_guard<std::mutex> guard(p.lock);
  if (p.closed)
  {
    return false;
  }
  p.workers.push_back(w);
  return true;
}

// Worker records (each with its thread, or about to start or end it) now and
// the most there were at once since the last reset.
std::atomic<int> workersAlive{0};
std::atomic<int> mostWorkersAlive{0};

std::uint32_t nextWorkerBit()
{
  static std::atomic<unsigned> workers{0};
  return 1u << (workers.fetch_add(1, std::memory_order_relaxed) % 32u);
}

}

WorkerPool::Worker::Worker() : bit(nextWorkerBit())
{
  const int now = workersAlive.fetch_add(1, std::memory_order_relaxed) + 1;
  int most = mostWorkersAlive.load(std::memory_order_relaxed);
  while (now > most && !mostWorkersAlive.compare_exchange_weak(most, now, std::memory_order_relaxed))
  { }
}

WorkerPool::Worker::~Worker()
{
  workersAlive.fetch_sub(1, std::memory_order_relaxed);
}

void WorkerPool::Worker::end()
{
  stop.store(true, std::memory_order_release);
  parking().signal.notify(bit);
  thread.join();
}

void WorkerPool::Worker::run()
{
  WakeSignal& signal = parking().signal;
  for (;;)
  {
    signal.wait(
      announcedWait, [this] { return share.load(std::memory_order_acquire) != nullptr; },
      [this] { return stop.load(std::memory_order_acquire); }, bit);
    Share* s = share.load(std::memory_order_acquire);
    if (s == nullptr)
    {
      return;
    }
    const int i = index;
    Remaining* r = remaining;
    share.store(nullptr, std::memory_order_relaxed);
    {
      // Nested operations of the share count this thread as taken.
      WorkerSlot slot;
      s->run(i);
    }
    // Parked before the operation learns that the share is done, so that
    // the operation's next call finds this worker free.
    const bool parked = park(this);
    r->finish();
    if (!parked)
    {
      return;
    }
  }
}

WorkerPool& WorkerPool::get()
{
  static WorkerPool pool;
  return pool;
}

int WorkerPool::parked()
{
  Parking& p = parking();
  std::lock_guard<std::mutex> guard(p.lock);
  return static_cast<int>(p.workers.size());
}

void WorkerPool::endParked()
{
  Parking& p = parking();
  std::vector<Worker*> workers;
  {
    std::lock_guard<std::mutex> guard(p.lock);
    workers.swap(p.workers);
  }
  for (Worker* w : workers)
  {
    w->end();
    delete w;
  }
}

void WorkerPool::run(Share& share, int k)
{
  if (k <= 1)
  {
    if (k == 1)
    {
      WorkerSlot slot;
      share.run(0);
    }
    return;
  }
  // The calling thread runs share 0, the workers the others.
  const int helpers = k - 1;
  Parking& p = parking();
  std::vector<Worker*> taken;
  taken.reserve(static_cast<size_t>(helpers));
  bool closed;
  {
    std::lock_guard<std::mutex> guard(p.lock);
    closed = p.closed;
    while (static_cast<int>(taken.size()) < helpers && !p.workers.empty())
    {
      taken.push_back(p.workers.back());
      p.workers.pop_back();
    }
  }

  const size_t reused = taken.size();
  try
  {
    while (static_cast<int>(taken.size()) < helpers)
    {
      std::unique_ptr<Worker> w(new Worker());
      w->thread.create(*w);
      taken.push_back(w.release());
    }
  }
  catch (...)
  {
    // The threads started here end; the parked ones go back.
    for (size_t i = reused; i < taken.size(); i++)
    {
      taken[i]->end();
      delete taken[i];
    }
    taken.resize(reused);
    for (Worker* w : taken)
    {
      if (!park(w))
      {
        w->end();
        delete w;
      }
    }
    throw;
  }

  Remaining remaining(helpers);
  std::uint32_t bits = 0;
  for (int i = 0; i < helpers; i++)
  {
    Worker* w = taken[static_cast<size_t>(i)];
    bits |= w->bit;
    w->hand(share, i + 1, remaining);
  }
  // Every sleeping worker of the operation is woken at once.
  p.signal.notify(bits);
  {
    WorkerSlot slot;
    share.run(0);
  }
  // The last share wakes the caller; it spins first unless the operations
  // hold more threads than there are processors (see WakeSignal::wait).
  remaining.wait(announcedWait);

  // Workers of a closed pool end after their share (see Worker::run).
  if (closed)
  {
    for (Worker* w : taken)
    {
      w->thread.join();
      delete w;
    }
  }
}

int WorkerPool::threads()
{
  return workersAlive.load(std::memory_order_relaxed);
}

int WorkerPool::mostThreads()
{
  return mostWorkersAlive.load(std::memory_order_relaxed);
}

void WorkerPool::resetMostThreads()
{
  mostWorkersAlive.store(workersAlive.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}
