// Worker threads: a task or a row functor run in a thread of its own, the
// process-wide limit on worker threads and the parallel loop built on the
// worker pool.
#pragma once

namespace gutil
{

class Barrier;
class WorkerGrant;
struct ThreadRecord;

// Body of a thread started with Thread::create(ThreadFunction&).
class ThreadFunction
{
  public:

    virtual void run() = 0;

  protected:

    ~ThreadFunction() = default;
};

// Functor of a parallel loop. run(start, end, step) processes the items
// start, start + step, ... as long as they are not greater than end, and
// nothing when start > end. Several workers share one functor object, so
// run keeps its per-call state in locals and guards shared results.
class ParallelFunction
{
  public:

    virtual void run(long start, long end, long step) = 0;

  protected:

    ~ParallelFunction() = default;
};

// One operating-system thread. The functor must stay alive until join()
// returned. An object is driven by the one thread that owns it.
class Thread
{
  public:

    Thread();
    ~Thread();  // joins a running thread

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts a thread that calls task.run(). A running thread is joined first.
    // Throws gutil::Exception if the thread cannot be started; the object
    // then stays idle.
    void create(ThreadFunction& task);

    // Starts a thread that calls function.run(start, end, step). cpu >= 0
    // asks to pin it to that processor, which happens only while the worker
    // count equals the number of processing units (and is more than one).
    // Otherwise as create(task).
    void create(ParallelFunction& function, long start, long end, long step, int cpu);

    // Waits for a running thread and marks the object idle; nothing if idle.
    // An exception that escaped the thread's functor is thrown here.
    void join();

    // Number of processing units (at least 1), lowered by the environment
    // variable TOLVIA_MAX_THREADS, which is read once at the first call.
    static int getProcessingUnits();

    // Number of worker threads that parallel operations use: the size of the
    // process's worker budget (workerbudget.h), which the operations running
    // at the same time share.
    static int getMaxThreads();

    // Sets the number of worker threads; values outside
    // 1 ... getProcessingUnits() select getProcessingUnits().
    static void setMaxThreads(int n);

    // Number of workers a parallel operation over first ... last asks the
    // worker budget for: min(getMaxThreads(), number of items), 0 when
    // first > last.
    static int getWorkerCount(long first, long last);

    // Runs function over the items first ... last on k workers, k being what
    // the worker budget grants of getWorkerCount() (all of them while no
    // other operation runs, fewer beside others): with k greater than 1,
    // worker i (0 ... k - 1) runs run(first + i, last, k) in a thread of its
    // own, worker 0 in the calling thread, and all have returned before the
    // call returns; otherwise run(first, last, 1) runs in the calling
    // thread. Results must not depend on k. The other threads are those of
    // the worker pool (workerpool.h), started when fewer are parked than
    // needed and kept for later operations. Workers only begin once all have
    // threads: if one cannot be started, none runs the function, the threads
    // started for the call end and gutil::Exception is thrown. The first
    // exception that escapes a worker is thrown after all workers returned.
    static void runParallel(ParallelFunction& function, long first, long last);

    // As above on the threads of a grant that the calling thread holds
    // (workerbudget.h) instead of asking the budget: k is the smaller of
    // grant->count() and getWorkerCount(). A null grant asks the budget.
    static void runParallel(ParallelFunction& function, long first, long last, const WorkerGrant* grant);

    // As above for a function whose workers meet at barrier between their
    // phases: the barrier's count is set to k before the workers begin, and
    // when a worker fails, the barrier is aborted, so the workers waiting at
    // it (and all that arrive later) leave it with an exception instead of
    // waiting for the failed one. The failed worker's exception is the one
    // thrown.
    static void runParallel(ParallelFunction& function, long first, long last, Barrier& barrier);

  private:

    ThreadRecord* record;
};

}
