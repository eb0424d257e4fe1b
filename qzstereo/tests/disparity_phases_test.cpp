/*
 * Runs a three-phase worker function in which one chosen worker throws in the middle phase, and
 * checks that the exception reaches the caller without stalling the other workers.
 */
#include "disparity_test_util.h"

#include <qzstereo/disparity/disparity_phases.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace
{

// Three phases; the worker that starts at failAt throws in phase 2.
class FailingPhases : public gutil::ParallelFunction
{
  public:

    FailingPhases(int workers, long f) : phases(workers), failAt(f)
    { }

    void run(long first, long, long) override
    {
      // Local to each run() call and handed to every phase, so finish() gets this worker's own
      // failure only after its last phase.
      std::exception_ptr error;
      phases.phase(error, [&] { phase1++; });
      phases.phase(error, [&]
      {
        if (first == failAt)
        {
          throw std::runtime_error("phase 2 failed");
        }
        phase2++;
      });
      phases.phase(error, [&] { phase3++; });
      qzstereo::BarrierPhases::finish(error);
    }

    qzstereo::BarrierPhases phases;
    long failAt;
    std::atomic<int> phase1{0}, phase2{0}, phase3{0};
};

}

TEST(BarrierPhases, FailingWorkerNeverLeavesOthersWaiting)
{
  for (int workers : {1, 2, 4})
  {
    disparitytest::WorkerThreads threads(workers);
    const int n = gutil::Thread::getWorkerCount(0, 3);
    for (long failAt : {0L, static_cast<long>(n - 1)})
    {
      FailingPhases f(n, failAt);
      EXPECT_THROW(gutil::Thread::runParallel(f, 0, 3), std::runtime_error);
      EXPECT_EQ(n, f.phase1.load());
      // Only an upper bound: the failing worker never counts, and the others may or may not.
      EXPECT_LE(f.phase2.load(), n - 1);
      EXPECT_EQ(0, f.phase3.load());
    }

    // No worker starts at -1, so nothing throws.
    FailingPhases ok(n, -1);
    gutil::Thread::runParallel(ok, 0, 3);
    EXPECT_EQ(n, ok.phase3.load());
  }
}
