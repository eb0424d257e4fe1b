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

    // Reinitialises the barrier for count threads (below 1: getMaxThreads())
    // and clears an abort. Only while no thread waits at it.
    void setCount(int count);
    int getCount() const;

    // Blocks until count threads have called it, then releases them all; the
    // barrier is then ready for the next phase. Once the barrier is aborted,
    // waiting threads are released and every wait throws gutil::Exception.
    void wait();

    // Releases every thread that waits and makes all later waits throw, until
    // setCount. Thread::runParallel calls it when one of its workers fails, so
    // that the others never wait for a phase that the failed one will not
    // reach. Any thread may call it, any number of times.
    void abort();
    bool isAborted() const;

  private:

    BarrierRecord* record;
};

}
