// The process's one budget of worker threads: Thread::getMaxThreads()
// threads, shared by the parallel operations that run at the same time, so
// that together they never run more threads than there are processing
// units. An operation asks for the threads it could use and gets what is
// free, its calling thread included: the caller runs a share itself, and a
// thread that already works for an operation (a worker, or a caller inside
// its operation) takes nothing more for itself when it starts a nested one.
// A caller never waits for a thread of its own: one that finds the budget
// taken runs its operation alone, on the thread that would run it anyway,
// so the pool's threads and the callers that got workers stay within the
// budget.
//
// A leading operation (the stereo match) comes first: while one runs, every
// other operation gets at most sideShare() threads, and the leading one
// leaves that share free for them. A leading operation that finds side
// operations holding more than their share (they started while no leading
// one ran) waits until they have ended (a second at most).
#pragma once

namespace gutil
{

enum class WorkerRole
{
  side,
  lead
};

// Threads granted to one operation while the object lives. The thread that
// made it passes it to the parallel operations it starts
// (Thread::runParallel with a grant), which then run on the grant's threads
// instead of asking the budget again, so a caller sizes its work by count()
// and a step of several operations keeps one share of the budget. An
// operation started without a grant asks the budget for its own.
class WorkerGrant
{
  public:

    // Asks for `wanted` threads (values below 1 count as 1). While a leading
    // operation runs, a side one gets at most besideLead of them (at least
    // 1, at most sideShare()), so that a side operation that runs often
    // can leave the others their share.
    explicit WorkerGrant(int wanted, WorkerRole role = WorkerRole::side, int besideLead = sideShare());
    ~WorkerGrant();

    WorkerGrant(const WorkerGrant&) = delete;
    WorkerGrant& operator=(const WorkerGrant&) = delete;

    // Threads the operation may run on, the calling thread included: at
    // least 1, at most the threads asked for.
    int count() const { return threads; }

    // Threads that parallel operations hold now, their callers included.
    static int held();

    // Threads a side operation gets at most while a leading one runs.
    static int sideShare();

    // Leading operations that wait now for side operations to give back
    // what they hold beyond their share.
    static int waitingLeads();

  private:

    int threads = 1;
    int taken = 0;  // slots of the budget this grant holds
    int excess = 0;  // slots of a side grant beyond its share beside a lead
    WorkerRole role;
};

// Marks the calling thread as working for an operation while the object
// lives: its own slot is counted already, so the grants it asks for take
// only the threads beyond it. The pool's workers hold one while they run a
// share.
class WorkerSlot
{
  public:

    WorkerSlot();
    ~WorkerSlot();

    WorkerSlot(const WorkerSlot&) = delete;
    WorkerSlot& operator=(const WorkerSlot&) = delete;
};

}
