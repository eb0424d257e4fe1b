/*
 * Reusable thread barrier built on a countdown and a phase number. Sleeping threads watch the
 * phase number and the abort flag, and once the record is constructed its fields are read and
 * written under its mutex.
 */
#include <gutil/barrier.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <condition_variable>
#include <mutex>

namespace gutil
{

// A mutex, a condition variable, the threads still expected in the current
// phase and a phase number: the last thread to arrive starts the next phase,
// restores the expected count and wakes the others.
struct BarrierRecord
{
  int count = 0;
  int remaining = 0;
  unsigned long generation = 0;
  bool aborted = false;
  mutable std::mutex mutex;
  std::condition_variable cond;
};

namespace
{

int effectiveCount(int count)
{
  return count < 1 ? Thread::getMaxThreads() : count;
}

[[noreturn]] void throwAborted()
{
  throw Exception("Barrier exception", "Barrier was aborted");
}

}

Barrier::Barrier(int count) : record(new BarrierRecord())
{
  record->count = effectiveCount(count);
  record->remaining = record->count;
}

Barrier::~Barrier()
{
  delete record;
}

void Barrier::setCount(int count)
{
  // Worked out before locking, so that the mutex is not held during the call into Thread.
  const int c = effectiveCount(count);
  std::lock_guard<std::mutex> lock(record->mutex);
  record->count = c;
  record->remaining = c;
  record->aborted = false;
  record->generation++;
}

int Barrier::getCount() const
{
  std::lock_guard<std::mutex> lock(record->mutex);
  return record->count;
}

void Barrier::wait()
{
  std::unique_lock<std::mutex> lock(record->mutex);
  if (record->aborted)
  {
    throwAborted();
  }

  if (--record->remaining == 0)
  {
    record->remaining = record->count;
    record->generation++;
    // Unlocked first, so that woken threads do not run straight into a held mutex.
    lock.unlock();
    record->cond.notify_all();
    return;
  }

  // Waiters compare phase numbers because remaining is already restored when they wake, and a fast
  // thread may have begun to count down the next phase.
  const unsigned long generation = record->generation;
  record->cond.wait(lock, [&] { return record->generation != generation || record->aborted; });
  // An unchanged phase means the abort ended the wait. If the phase was completed before the
  // abort, this call still returns normally and the next one throws.
  if (record->generation == generation)
  {
    throwAborted();
  }
}

void Barrier::abort()
{
  {
    std::lock_guard<std::mutex> lock(record->mutex);
    record->aborted = true;
  }
  record->cond.notify_all();
}

bool Barrier::isAborted() const
{
  std::lock_guard<std::mutex> lock(record->mutex);
  return record->aborted;
}

}
