// Hand-over of entries from the threads that push to the one thread that
// pops; a full queue drops its oldest entry.
#pragma once

#include <gutil/semaphore.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace GenTLCore {
namespace qz_depth_engine {

// T is a shared pointer or a small struct of them; the empty entry T{} is
// the wake-up entry with which an owner ends its consumer thread (clear the
// run flag, push T{}, join). A push never waits for the consumer: the newest
// entry always wins. Only pushWaiting, for entries that must not be lost,
// waits until the consumer has taken one.
template <class T>
class BoundedQueue
{
public:
  explicit BoundedQueue(int capacity) : maxSize(capacity), lock(1), count(0) {}

  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Appends the entry; when the queue is full its oldest entry is removed
  // and released in this thread (after the lock is given up).
  void push(const T& entry)
  {
    T dropped{};
    {
      Guard guard(lock);
      if (static_cast<int>(queue.size()) < maxSize) {
        queue.push_back(entry);
        count.post();
        return;
      }
      queue.push_back(entry); // may throw; then nothing changed
      dropped = std::move(queue.front());
      queue.pop_front();
    }
  }

  // Appends the entry only when the queue holds none (true), else leaves
  // the queue as it is (false).
  bool pushIfEmpty(const T& entry)
  {
    Guard guard(lock);
    if (!queue.empty())
      return false;
    queue.push_back(entry);
    count.post();
    return true;
  }

  // Whether no entry waits for the consumer now.
  bool isEmpty()
  {
    Guard guard(lock);
    return queue.empty();
  }

  // Appends the entry once the queue has room: waits while it is full
  // until the consumer takes an entry (pop or drain).
  void pushWaiting(const T& entry)
  {
    for (;;) {
      uint64_t seen;
      {
        std::lock_guard<std::mutex> l(takenMutex);
        seen = takenCount;
      }
      {
        Guard guard(lock);
        if (static_cast<int>(queue.size()) < maxSize) {
          queue.push_back(entry);
          count.post();
          return;
        }
      }
      std::unique_lock<std::mutex> l(takenMutex);
      ++pushWaits;
      takenSignal.wait(l, [&] { return takenCount != seen; });
    }
  }

  // Blocks until an entry is available and returns the oldest one.
  T pop()
  {
    count.wait();
    T entry;
    {
      Guard guard(lock);
      entry = std::move(queue.front());
      queue.pop_front();
    }
    notifyTaken();
    return entry;
  }

  // Takes out every entry that a consumer could pop now, without waiting,
  // and releases them after the lock is given up; returns how many.
  int drain()
  {
    std::deque<T> taken;
    {
      Guard guard(lock);
      while (count.tryWait()) {
        taken.push_back(std::move(queue.front()));
        queue.pop_front();
      }
    }
    if (!taken.empty())
      notifyTaken();
    return static_cast<int>(taken.size());
  }

  // For tests: whether a pop would wait now, no entry being ready for the
  // consumer (asked while no consumer pops), and how often pushWaiting
  // found the queue full and began to wait.
  bool popWouldWait()
  {
    if (!count.tryWait())
      return true;
    count.post();
    return false;
  }
  uint64_t pushWaitsSoFar()
  {
    std::lock_guard<std::mutex> l(takenMutex);
    return pushWaits;
  }

private:
  // The binary semaphore held for one access to the queue.
  class Guard
  {
  public:
    explicit Guard(gutil::Semaphore& semaphore) : s(semaphore) { s.wait(); }
    ~Guard() { s.post(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    gutil::Semaphore& s;
  };

  void notifyTaken()
  {
    {
      std::lock_guard<std::mutex> l(takenMutex);
      ++takenCount;
    }
    takenSignal.notify_all();
  }

  int maxSize;
  std::deque<T> queue;
  gutil::Semaphore lock;   // guards queue
  gutil::Semaphore count;  // entries a consumer may still pop
  // Wakes waiting pushes when the consumer took entries.
  std::mutex takenMutex;
  std::condition_variable takenSignal;
  uint64_t takenCount = 0; // guarded by takenMutex
  uint64_t pushWaits = 0;  // guarded by takenMutex
};

} // namespace qz_depth_engine
} // namespace GenTLCore
