// The threads that parallel operations run on: started when an operation
// needs more than are free, then kept, each parked until the next operation
// hands it a share, so that an operation does not pay for starting threads.
// A parked thread spins for some tens of microseconds (see
// gutil::announcedWait), so that an operation that follows at once finds it
// running, then sleeps until an operation wakes it; an operation wakes all
// the sleeping threads it takes at once.
#pragma once

#include <gutil/thread.h>

namespace gutil
{

class WorkerPool
{
  public:

    // The process-wide pool. Its parked threads end when the program exits
    // or the library that holds it is unloaded; a forked child starts with
    // an empty pool.
    static WorkerPool& get();

    // Runs share(i) for i = 0 ... k - 1, each on a thread of its own, and
    // returns when all have returned: share 0 on the calling thread, the
    // others on k - 1 pool threads, taken from the parked ones first. If one
    // more cannot be started, none of the shares runs, the threads started
    // for this call end and gutil::Exception is thrown. A share must not
    // throw. The caller keeps k within its WorkerGrant (workerbudget.h).
    class Share
    {
      public:

        virtual void run(int i) = 0;

      protected:

        ~Share() = default;
    };
    void run(Share& share, int k);

    // Number of parked threads, awake or asleep: those that the next
    // operation takes instead of starting threads.
    int parked();

    // Ends the parked threads (busy ones are parked again after their
    // share); later operations start threads as they need them.
    void endParked();

    // Pool threads alive now, and the most that were alive at once since
    // the last resetMostThreads() (or the start of the process).
    int threads();
    int mostThreads();
    void resetMostThreads();

    struct Worker;

  private:

    WorkerPool() = default;
};

}
