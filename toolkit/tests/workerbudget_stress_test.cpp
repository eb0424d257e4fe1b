// Parallel operations from several threads share one budget of worker
// threads: together they never run on more threads than the budget holds,
// all of them finish with every item done, nested and recursive operations
// do not deadlock, and a leading operation leaves side operations their
// small share.
#include <gutil/barrier.h>
#include <gutil/thread.h>
#include <gutil/workerbudget.h>
#include <gutil/workerpool.h>

#include "bounded_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Pool threads inside any operation's run at once (the callers' own
// threads not counted), each thread counted once however deep it is nested.
std::atomic<int> busyThreads{0};
std::atomic<int> mostBusyThreads{0};
thread_local int depth = 0;
thread_local bool caller = false;

struct Busy
{
  Busy()
  {
    if (depth++ == 0 && !caller)
    {
      const int now = ++busyThreads;
      int most = mostBusyThreads.load();
      while (now > most && !mostBusyThreads.compare_exchange_weak(most, now))
      { }
    }
  }
  ~Busy()
  {
    if (--depth == 0 && !caller)
    {
      --busyThreads;
    }
  }
};

// Sums the items first ... last; every fifth item, as long as levels are
// left, sums 0 ... 6 in a nested operation.
struct Sum : gutil::ParallelFunction
{
  std::atomic<long> sum{0};
  int levels = 0;

  void run(long start, long end, long step) override
  {
    Busy busy;
    for (long i = start; i <= end; i += step)
    {
      if (levels > 0 && i % 5 == 0)
      {
        Sum inner;
        inner.levels = levels - 1;
        gutil::Thread::runParallel(inner, 0, 6);
        sum += inner.sum - 21;  // 0 + ... + 6
      }
      // Long enough that operations of the callers overlap.
      std::this_thread::yield();
      sum += i;
    }
  }
};

// Callers that run operations at once, each on a std::thread.
template <class Body>
void runCallers(int callers, Body body)
{
  std::vector<std::thread> threads;
  for (int id = 0; id < callers; id++)
  {
    threads.emplace_back([&body, id] {
      caller = true;
      body(id);
    });
  }
  for (std::thread& t : threads)
  {
    t.join();
  }
}

class WorkerBudgetStress : public ::testing::Test
{
  protected:

    void SetUp() override
    {
      units = gutil::Thread::getProcessingUnits();
      if (units < 3)
      {
        GTEST_SKIP() << "needs three processing units";
      }
      budget = std::min(4, units);
      gutil::Thread::setMaxThreads(budget);
      gutil::WorkerPool::get().endParked();
      gutil::WorkerPool::get().resetMostThreads();
      busyThreads = 0;
      mostBusyThreads = 0;
    }

    void TearDown() override
    {
      gutil::Thread::setMaxThreads(0);
    }

    int units = 0;
    int budget = 0;
};

}

// Three callers, each with operations nested two deep in some rounds: the
// pool's threads that run shares at once, with at least one caller beside
// them, stay within the budget (an operation that finds it taken runs on its
// caller alone), the pool never holds more threads than that, and every sum
// is complete.
TEST_F(WorkerBudgetStress, ConcurrentNestedOperationsStayWithinTheBudget)
{
  std::atomic<int> wrong{0};
  const bool finished = threadtest::finishesWithin(std::chrono::milliseconds(60000), [&] {
    runCallers(3, [&](int id) {
      for (int round = 0; round < 40; round++)
      {
        const long last = 10 + (round * 7 + id) % 40;
        Sum f;
        f.levels = (round + id) % 3;
        gutil::Thread::runParallel(f, 0, last);
        if (f.sum != last * (last + 1) / 2)
        {
          wrong++;
        }
      }
    });
  });
  ASSERT_TRUE(finished) << "the operations did not finish: a deadlock";
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(mostBusyThreads.load(), budget - 1);
  EXPECT_LE(gutil::WorkerPool::get().mostThreads(), budget - 1);
  EXPECT_EQ(gutil::WorkerGrant::held(), 0);
}

// Operations whose workers meet at a barrier, started while other callers
// hold part of the budget, get fewer workers than the items ask for: the
// barrier counts the workers that run, so none waits for one that never
// comes, and all rows are done.
TEST_F(WorkerBudgetStress, BarrierOperationsBesideOthersFinish)
{
  struct Phases : gutil::ParallelFunction
  {
    gutil::Barrier barrier{0};
    std::atomic<long> rows{0};

    void run(long start, long end, long step) override
    {
      Busy busy;
      for (int phase = 0; phase < 3; phase++)
      {
        for (long y = start; y <= end; y += step)
        {
          rows++;
        }
        barrier.wait();
      }
    }
  };

  std::atomic<int> wrong{0};
  const bool finished = threadtest::finishesWithin(std::chrono::milliseconds(60000), [&] {
    runCallers(3, [&](int id) {
      for (int round = 0; round < 60; round++)
      {
        if ((round + id) % 2 == 0)
        {
          Phases f;
          gutil::Thread::runParallel(f, 0, 29, f.barrier);
          if (f.rows != 90)
          {
            wrong++;
          }
        }
        else
        {
          Sum f;
          gutil::Thread::runParallel(f, 0, 30);
          if (f.sum != 465)
          {
            wrong++;
          }
        }
      }
    });
  });
  ASSERT_TRUE(finished) << "a barrier waited for a worker that never came";
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(mostBusyThreads.load(), budget - 1);
}

// While a leading operation runs, a side operation of another thread gets
// at most the side share, and the leading one leaves that share free.
// Afterwards the side operation gets the whole budget again.
TEST_F(WorkerBudgetStress, ALeadingOperationLeavesTheSideShare)
{
  // Threads that ran shares of an operation: its step.
  struct Step : gutil::ParallelFunction
  {
    std::atomic<long> step{0};
    void run(long, long, long s) override { step = s; }
  };

  const int share = gutil::WorkerGrant::sideShare();
  for (int round = 0; round < 20; round++)
  {
    std::atomic<bool> leading{false}, sideDone{false};
    int leadThreads = 0;
    Step side;
    std::thread lead([&] {
      gutil::WorkerGrant grant(budget, gutil::WorkerRole::lead);
      leadThreads = grant.count();
      leading = true;
      while (!sideDone)
      {
        std::this_thread::yield();
      }
    });
    while (!leading)
    {
      std::this_thread::yield();
    }
    gutil::Thread::runParallel(side, 0, 99);
    sideDone = true;
    lead.join();
    EXPECT_LE(leadThreads, std::max(1, budget - share));
    EXPECT_GE(side.step.load(), 1);
    EXPECT_LE(side.step.load(), share);
  }
  Step alone;
  gutil::Thread::runParallel(alone, 0, 99);
  EXPECT_EQ(alone.step.load(), budget);
  EXPECT_EQ(gutil::WorkerGrant::held(), 0);
}

// A side operation may ask for less than the side share beside a leading
// operation, and gets what it asks for beside none.
TEST_F(WorkerBudgetStress, ASideOperationMayKeepToLessBesideALead)
{
  for (const int besideLead : {1, 2})
  {
    std::atomic<bool> leading{false}, sideDone{false};
    int sideThreads = 0;
    std::thread lead([&] {
      gutil::WorkerGrant grant(budget, gutil::WorkerRole::lead);
      leading = true;
      while (!sideDone)
      {
        std::this_thread::yield();
      }
    });
    while (!leading)
    {
      std::this_thread::yield();
    }
    {
      gutil::WorkerGrant side(budget, gutil::WorkerRole::side, besideLead);
      sideThreads = side.count();
    }
    sideDone = true;
    lead.join();
    EXPECT_EQ(sideThreads, std::min(besideLead, gutil::WorkerGrant::sideShare())) << besideLead;

    gutil::WorkerGrant alone(budget, gutil::WorkerRole::side, besideLead);
    EXPECT_EQ(alone.count(), budget) << besideLead;
  }
}

// A thread that passes its grant to its operations runs them on the grant's
// threads: a step of several operations keeps one share of the budget. An
// operation it starts without the grant asks the budget for its own threads
// (its caller's slot is counted already).
TEST_F(WorkerBudgetStress, OperationsRunOnTheGrantTheyArePassed)
{
  struct Step : gutil::ParallelFunction
  {
    std::atomic<long> step{0};
    void run(long, long, long s) override { step = s; }
  };
  gutil::WorkerGrant grant(2);
  ASSERT_EQ(grant.count(), 2);
  for (int i = 0; i < 3; i++)
  {
    Step f;
    gutil::Thread::runParallel(f, 0, 99, &grant);
    EXPECT_EQ(f.step.load(), 2);
  }
  EXPECT_EQ(gutil::WorkerGrant::held(), 2);
  Step own;
  gutil::Thread::runParallel(own, 0, 99);
  EXPECT_EQ(own.step.load(), budget - 1);
}

// A leading operation that comes while a side operation holds more than its
// share waits until the side operation has given it back, then gets its
// full grant; when the side operation does not end, the wait is bounded and
// the leading operation runs on what is free.
TEST_F(WorkerBudgetStress, ALeadingOperationWaitsBoundedForSideOperations)
{
  const int leadThreads = std::max(1, budget - gutil::WorkerGrant::sideShare());
  ASSERT_GT(leadThreads, 1) << "needs a budget with room for a lead beside the side share";
  for (const bool sideEnds : {true, false})
  {
    std::atomic<int> granted{0};
    std::unique_ptr<gutil::WorkerGrant> side(new gutil::WorkerGrant(budget));
    ASSERT_EQ(side->count(), budget);
    std::thread lead([&] {
      gutil::WorkerGrant grant(budget, gutil::WorkerRole::lead);
      granted = grant.count();
    });
    if (sideEnds)
    {
      const bool waiting = threadtest::finishesWithin(std::chrono::milliseconds(60000), [] {
        while (gutil::WorkerGrant::waitingLeads() == 0)
        {
          std::this_thread::yield();
        }
      });
      EXPECT_TRUE(waiting) << "the leading operation never waited";
      side.reset();
    }
    lead.join();
    side.reset();
    EXPECT_EQ(granted.load(), sideEnds ? leadThreads : 1) << sideEnds;
    EXPECT_EQ(gutil::WorkerGrant::waitingLeads(), 0);
    EXPECT_EQ(gutil::WorkerGrant::held(), 0);
  }
}
