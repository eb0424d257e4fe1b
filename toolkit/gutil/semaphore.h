// Counting semaphore shared between the threads of the process; used as a
// lock (initial value 1) and as a signal between threads (initial value 0).
#pragma once

namespace gutil
{

struct SemaphoreHandle;

class Semaphore
{
  public:

    // Throws gutil::Exception if the operating system refuses the value
    // (negative or too large).
    explicit Semaphore(int value);
    ~Semaphore();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Increments the value, waking one waiter.
    void post();

    // Blocks until the value is positive, then decrements it.
    void wait();

    // Decrements and returns true if the value was positive, else returns
    // false at once.
    bool tryWait();

  private:

    SemaphoreHandle* handle;
};

}
