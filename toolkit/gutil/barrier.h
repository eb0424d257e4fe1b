// Lets a fixed group of threads wait for each other between the phases of a
// parallel algorithm.
#pragma once

namespace gutil
{

struct BarrierRecord;

class Barrier
{
  public:

    // A count below 1 means Thread::getMaxThreads().
    explicit Barrier(int count);
    ~Barrier();

    Barrier(const Barrier&) = delete;
    Barrier& operator=(const Barrier&) = delete;

    // Reinitialises the barrier for count threads (below 1: getMaxThreads()).
    // Only while no thread waits at it.
    void setCount(int count);
    int getCount() const;

    // Blocks until count threads have called it, then releases them all; the
    // barrier is then ready for the next phase.
    void wait();

  private:

    BarrierRecord* record;
};

}
