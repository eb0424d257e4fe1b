/*
 * Runs one functor at a time on a POSIX thread and carries its exception back to the owner. Each
 * create joins an earlier run, fills the record and has startThread launch runThread on it; join
 * waits and rethrows what was stored. The record has no lock: functor and range are written before
 * pthread_create, and error is read only after pthread_join.
 */
#include <gutil/thread.h>

#include <gutil/exception.h>

#include <exception>
#include <string>
#include <system_error>

#include <pthread.h>
#include <sched.h>

namespace gutil
{

struct ThreadRecord
{
  bool running = false;
  pthread_t thread{};
  ThreadFunction* task = nullptr;
  ParallelFunction* function = nullptr;
  long start = 0;
  long end = 0;
  long step = 0;

  // What escaped the functor, handed to the joining thread.
  std::exception_ptr error;
};

namespace
{

void* runThread(void* arg)
{
  ThreadRecord* rec = static_cast<ThreadRecord*>(arg);

  // An exception that left the thread's start function would end the process.
  try
  {
    if (rec->task != nullptr)
    {
      rec->task->run();
    }

    if (rec->function != nullptr)
    {
      rec->function->run(rec->start, rec->end, rec->step);
    }
  }
  catch (...)
  {
    rec->error = std::current_exception();
  }

  return nullptr;
}

// Pinning only makes sense while every processing unit gets one worker.
bool shallPin(int cpu)
{
  int maxThreads = Thread::getMaxThreads();
  // The CPU_SETSIZE bound keeps CPU_SET inside the fixed-size set. With 8 units and a limit of 4
  // workers nothing is pinned.
  return cpu >= 0 && cpu < CPU_SETSIZE && maxThreads > 1 && maxThreads == Thread::getProcessingUnits();
}

// Starts the thread of a filled record. A processor that cannot be pinned
// is not an error: the thread then runs unpinned.
void startThread(ThreadRecord* rec, int cpu)
{
  // Stays nonzero when pinning is not wanted or fails, which leads to the plain start below.
  int ret = -1;

  if (shallPin(cpu))
  {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) == 0)
    {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);

      if (pthread_attr_setaffinity_np(&attr, sizeof(set), &set) == 0)
      {
        ret = pthread_create(&rec->thread, &attr, runThread, rec);
      }

      pthread_attr_destroy(&attr);
    }
  }

  if (ret != 0)
  {
    ret = pthread_create(&rec->thread, nullptr, runThread, rec);
  }

  if (ret != 0)
  {
    rec->task = nullptr;
    rec->function = nullptr;
    throw Exception("Thread exception", "Cannot start thread: " + std::system_category().message(ret));
  }

  // Set only after a successful start, as join and the destructor wait on the thread when it is
  // true.
  rec->running = true;
}

}

Thread::Thread() : record(new ThreadRecord())
{ }

Thread::~Thread()
{
  if (record->running)
  {
    // Does not go through join(), which could throw out of the destructor; a stored exception is
    // discarded with the record.
    pthread_join(record->thread, nullptr);
  }

  delete record;
}

void Thread::create(ThreadFunction& task)
{
  // If the earlier run failed, its exception leaves from here and the new task is not started.
  join();

  record->task = &task;
  record->function = nullptr;
  record->start = 0;
  record->end = 0;
  record->step = 0;

  startThread(record, -1);
}

void Thread::create(ParallelFunction& function, long start, long end, long step, int cpu)
{
  join();

  record->task = nullptr;
  record->function = &function;
  record->start = start;
  record->end = end;
  record->step = step;

  startThread(record, cpu);
}

void Thread::join()
{
  if (record->running)
  {
    pthread_join(record->thread, nullptr);
    // Cleared before the rethrow, so the object is idle even when the functor failed.
    record->running = false;

    if (record->error)
    {
      std::exception_ptr error = record->error;
      record->error = nullptr;
      std::rethrow_exception(error);
    }
  }
}

}
