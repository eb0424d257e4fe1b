#include <gutil/workerpool.h>

#include <condition_variable>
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
      // Notified under the lock: the waiter may destroy this object as soon
      // as it sees the count reach 0.
      std::lock_guard<std::mutex> guard(lock);
      if (--count == 0)
      {
        done.notify_all();
      }
    }

    void wait()
    {
      std::unique_lock<std::mutex> guard(lock);
      done.wait(guard, [this] { return count == 0; });
    }

  private:

    std::mutex lock;
    std::condition_variable done;
    int count;
};

}

// A thread that runs the shares handed to it, parked in between.
struct WorkerPool::Worker final : ThreadFunction
{
  std::mutex lock;
  std::condition_variable wake;
  Share* share = nullptr;
  int index = 0;
  Remaining* remaining = nullptr;
  bool stop = false;
  Thread thread;

  void run() override;

  // Hands a share to the parked worker.
  void give(Share& s, int i, Remaining& r)
  {
    // Notified under the lock: once the share is taken the worker may be
    // parked again and ended by another thread.
    std::lock_guard<std::mutex> guard(lock);
    share = &s;
    index = i;
    remaining = &r;
    wake.notify_one();
  }

  // Lets the parked worker's thread end and waits for it.
  void end()
  {
    {
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
    }
    wake.notify_one();
    thread.join();
  }
};

namespace
{

// The parked workers. Never destroyed, so that a worker that finishes a
// share while the program exits still finds it; the parked workers end at
// exit (see Reaper).
struct Parking
{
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

}

void WorkerPool::Worker::run()
{
  for (;;)
  {
    Share* s;
    int i;
    Remaining* r;
    {
      std::unique_lock<std::mutex> guard(lock);
      wake.wait(guard, [this] { return share != nullptr || stop; });
      if (share == nullptr)
      {
        return;
      }
      s = share;
      i = index;
      r = remaining;
      share = nullptr;
    }
    s->run(i);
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
  Parking& p = parking();
  std::vector<Worker*> taken;
  taken.reserve(static_cast<size_t>(k));
  bool closed;
  {
    std::lock_guard<std::mutex> guard(p.lock);
    closed = p.closed;
    while (static_cast<int>(taken.size()) < k && !p.workers.empty())
    {
      taken.push_back(p.workers.back());
      p.workers.pop_back();
    }
  }

  const size_t reused = taken.size();
  try
  {
    while (static_cast<int>(taken.size()) < k)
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

  Remaining remaining(k);
  for (int i = 0; i < k; i++)
  {
    taken[static_cast<size_t>(i)]->give(share, i, remaining);
  }
  remaining.wait();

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

}
