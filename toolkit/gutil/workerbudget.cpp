#include <gutil/workerbudget.h>

#include <gutil/thread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include <pthread.h>


namespace gutil
{

namespace
{

// Longest time a leading operation waits for side operations to give back
// what they hold beyond their share. Side operations end without waiting
// for the leading one, so the wait lasts as long as the side operations
// that started before it (milliseconds on the depth path); the bound only
// guards against a side operation that is itself held up for long. A
// shorter wait let a match that came while a rectification held the
// budget run on one or two threads throughout.
constexpr std::chrono::milliseconds leadWait(1000);

// Threads of a side operation while a leading one runs: enough to keep the
// filter's steps and the smoothing beside the match near their
// single-thread cost, few enough not to take processors from the match.
constexpr int sideThreads = 2;

struct Budget
{
  std::mutex lock;
  std::condition_variable freed;
  int held = 0;  // slots of all grants and their callers
  int leads = 0;  // leading grants, waiting ones included
  int sideExcess = 0;  // slots of side grants beyond their share
  int leadsWaiting = 0;
  std::atomic<int> heldNow{0};  // held, for looks without the lock
};

// After fork only the forking thread exists in the child: the grants of
// the parent's other threads are gone, and so may be the holder of the lock.
void forgetGrantsAfterFork();

Budget& budget()
{
  static Budget* b = [] {
    pthread_atfork(nullptr, nullptr, forgetGrantsAfterFork);
    return new Budget();  // never destroyed: workers may end at exit
  }();
  return *b;
}

void forgetGrantsAfterFork()
{
  Budget& b = budget();
  new (&b.lock) std::mutex();
  new (&b.freed) std::condition_variable();
  b.held = 0;
  b.leads = 0;
  b.sideExcess = 0;
  b.leadsWaiting = 0;
  b.heldNow.store(0, std::memory_order_relaxed);
}

// Operations the thread works for now (as a caller or a worker): its own
// slot is counted once, by the outermost of them.
thread_local int slots = 0;

}

WorkerGrant::WorkerGrant(int wanted, WorkerRole r, int besideLead) : role(r)
{
  wanted = std::max(1, wanted);
  const int share = std::min(sideThreads, std::max(1, besideLead));
  const int size = Thread::getMaxThreads();
  Budget& b = budget();
  const bool outer = slots == 0;
  std::unique_lock<std::mutex> guard(b.lock);
  // The caller's own slot: it runs a share whatever the budget holds.
  if (outer)
  {
    taken = 1;
    b.held++;
  }
  int cap = wanted;
  if (role == WorkerRole::lead)
  {
    b.leads++;
    // Room for one side operation beside the match.
    cap = std::min(wanted, std::max(1, size - sideThreads));
    if (outer && b.sideExcess > 0 && size - b.held < cap - 1)
    {
      b.leadsWaiting++;
      b.freed.wait_for(guard, leadWait, [&] { return b.sideExcess == 0 || size - b.held >= cap - 1; });
      b.leadsWaiting--;
    }
  }
  else if (b.leads > 0)
  {
    cap = std::min(wanted, share);
  }
  const int extra = std::max(0, std::min(cap - 1, size - b.held));
  threads = 1 + extra;
  taken += extra;
  b.held += extra;
  if (role == WorkerRole::side)
  {
    excess = std::max(0, threads - share);
    b.sideExcess += excess;
  }
  b.heldNow.store(b.held, std::memory_order_relaxed);
  guard.unlock();
  slots++;
}

WorkerGrant::~WorkerGrant()
{
  slots--;
  Budget& b = budget();
  std::lock_guard<std::mutex> guard(b.lock);
  b.held -= taken;
  b.sideExcess -= excess;
  if (role == WorkerRole::lead)
  {
    b.leads--;
  }
  b.heldNow.store(b.held, std::memory_order_relaxed);
  if (b.leadsWaiting > 0)
  {
    b.freed.notify_all();
  }
}

int WorkerGrant::held()
{
  return budget().heldNow.load(std::memory_order_relaxed);
}

int WorkerGrant::sideShare()
{
  return sideThreads;
}

int WorkerGrant::waitingLeads()
{
  Budget& b = budget();
  std::lock_guard<std::mutex> guard(b.lock);
  return b.leadsWaiting;
}

WorkerSlot::WorkerSlot()
{
  slots++;
}

WorkerSlot::~WorkerSlot()
{
  slots--;
}

}
