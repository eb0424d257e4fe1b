#include <gutil/barrier.h>
#include <gutil/semaphore.h>
#include <gutil/thread.h>
#include <gutil/workerpool.h>

#include "bounded_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Starts n tasks in gutil::Thread objects and joins them.
template <class Task>
void runTasks(std::vector<Task>& tasks)
{
  std::unique_ptr<gutil::Thread[]> threads(new gutil::Thread[tasks.size()]);
  for (size_t i = 0; i < tasks.size(); i++)
  {
    threads[i].create(tasks[i]);
  }
  for (size_t i = 0; i < tasks.size(); i++)
  {
    threads[i].join();
  }
}

}

TEST(ThreadStress, SemaphoreAsLockKeepsCounterExact)
{
  constexpr int threads = 16;
  constexpr int rounds = 20000;

  gutil::Semaphore lock(1);
  long counter = 0;  // guarded only by the semaphore

  struct Adder : gutil::ThreadFunction
  {
    gutil::Semaphore* lock;
    long* counter;
    bool polling;

    void run() override
    {
      for (int i = 0; i < rounds; i++)
      {
        if (polling)
        {
          while (!lock->tryWait())
          { }
        }
        else
        {
          lock->wait();
        }
        (*counter)++;
        lock->post();
      }
    }
  };

  std::vector<Adder> tasks(threads);
  for (int i = 0; i < threads; i++)
  {
    tasks[i].lock = &lock;
    tasks[i].counter = &counter;
    tasks[i].polling = (i % 4 == 0);
  }
  runTasks(tasks);

  EXPECT_EQ(counter, static_cast<long>(threads) * rounds);
  EXPECT_TRUE(lock.tryWait());
  EXPECT_FALSE(lock.tryWait());
}

// Producers and consumers hand values through a small ring guarded by a
// lock semaphore, with counting semaphores for free and filled slots.
TEST(ThreadStress, SemaphoresHandValuesBetweenThreads)
{
  constexpr int pairs = 4;
  constexpr int perProducer = 5000;
  constexpr int slots = 4;

  struct Ring
  {
    gutil::Semaphore lock{1}, free{slots}, filled{0};
    long value[slots] = {};
    int head = 0, tail = 0;
  } ring;

  struct Worker : gutil::ThreadFunction
  {
    Ring* ring;
    bool producer;
    long sum = 0;

    void run() override
    {
      for (long i = 1; i <= perProducer; i++)
      {
        if (producer)
        {
          ring->free.wait();
          ring->lock.wait();
          ring->value[ring->head] = i;
          ring->head = (ring->head + 1) % slots;
          ring->lock.post();
          ring->filled.post();
        }
        else
        {
          ring->filled.wait();
          ring->lock.wait();
          sum += ring->value[ring->tail];
          ring->tail = (ring->tail + 1) % slots;
          ring->lock.post();
          ring->free.post();
        }
      }
    }
  };

  std::vector<Worker> tasks(2 * pairs);
  for (size_t i = 0; i < tasks.size(); i++)
  {
    tasks[i].ring = &ring;
    tasks[i].producer = (i % 2 == 0);
  }
  runTasks(tasks);

  long total = 0;
  for (const Worker& w : tasks)
  {
    total += w.sum;
  }
  EXPECT_EQ(total, static_cast<long>(pairs) * perProducer * (perProducer + 1) / 2);
}

// Phases separated by a barrier: what every worker wrote in a phase is seen
// by all of them after the barrier.
TEST(ThreadStress, BarrierSeparatesPhases)
{
  gutil::Thread::setMaxThreads(std::min(6, gutil::Thread::getProcessingUnits()));
  constexpr long phases = 500;

  struct Phases : gutil::ParallelFunction
  {
    explicit Phases(int n) : workers(n), barrier(n), slot(n, -1), mismatches(n, 0)
    { }

    int workers;
    gutil::Barrier barrier;
    std::vector<long> slot;        // one per worker, plain memory
    std::vector<long> mismatches;  // one per worker

    void run(long start, long, long) override
    {
      for (long p = 0; p < phases; p++)
      {
        slot[start] = p;
        barrier.wait();
        for (int i = 0; i < workers; i++)
        {
          if (slot[i] != p)
          {
            mismatches[start]++;
          }
        }
        barrier.wait();
      }
    }
  };

  // One item per worker, so run gets its worker number as start.
  const int k = gutil::Thread::getWorkerCount(0, gutil::Thread::getMaxThreads() - 1);
  Phases f(k);
  gutil::Thread::runParallel(f, 0, k - 1);

  for (int i = 0; i < k; i++)
  {
    EXPECT_EQ(f.slot[i], phases - 1);
    EXPECT_EQ(f.mismatches[i], 0) << "worker " << i;
  }
  gutil::Thread::setMaxThreads(0);
}

// Many short parallel operations, each starting and joining its workers,
// with a result guarded by a semaphore.
TEST(ThreadStress, RepeatedParallelOperations)
{
  struct Sum : gutil::ParallelFunction
  {
    gutil::Semaphore lock{1};
    long total = 0;

    void run(long start, long end, long step) override
    {
      long local = 0;
      for (long i = start; i <= end; i += step)
      {
        local += i;
      }
      lock.wait();
      total += local;
      lock.post();
    }
  };

  for (int round = 0; round < 200; round++)
  {
    const long last = round % 37;
    Sum f;
    gutil::Thread::runParallel(f, 0, last);
    ASSERT_EQ(f.total, last * (last + 1) / 2) << "round " << round;
  }
}

// Several threads run parallel operations on the pool at the same time,
// some of them nested in a worker of another and some failing, while the
// parked threads are ended now and then: every item runs once, every
// failure reaches its own caller, and the pool never holds more threads
// than the operations used at once.
TEST(ThreadStress, OperationsShareThePoolFromSeveralThreads)
{
  gutil::Thread::setMaxThreads(std::min(4, gutil::Thread::getProcessingUnits()));
  const int k = gutil::Thread::getMaxThreads();
  if (k < 2)
  {
    GTEST_SKIP() << "needs two processing units";
  }

  struct Count : gutil::ParallelFunction
  {
    std::atomic<long> sum{0};
    long failAt = -1;
    bool nest = false;

    void run(long start, long end, long step) override
    {
      for (long i = start; i <= end; i += step)
      {
        if (i == failAt)
        {
          throw std::runtime_error("item " + std::to_string(i));
        }
        if (nest && i % 5 == 0)
        {
          Count inner;
          gutil::Thread::runParallel(inner, 0, 6);
          sum += inner.sum - 21;  // 0 + ... + 6
        }
        sum += i;
      }
    }
  };

  struct Caller : gutil::ThreadFunction
  {
    int id = 0;
    int mismatches = 0;
    int missedFailures = 0;

    void run() override
    {
      for (int round = 0; round < 60; round++)
      {
        const long last = (round * 7 + id) % 23;
        Count f;
        f.nest = round % 3 == id % 3;
        f.failAt = round % 4 == 1 ? last / 2 : -1;
        try
        {
          gutil::Thread::runParallel(f, 0, last);
          if (f.failAt >= 0)
          {
            missedFailures++;
          }
          else if (f.sum != last * (last + 1) / 2)
          {
            mismatches++;
          }
        }
        catch (const std::runtime_error& e)
        {
          if (f.failAt < 0 || std::string(e.what()) != "item " + std::to_string(f.failAt))
          {
            mismatches++;
          }
        }
        if (id == 0 && round % 20 == 19)
        {
          gutil::WorkerPool::get().endParked();
        }
      }
    }
  };

  std::vector<Caller> callers(3);
  for (int i = 0; i < 3; i++)
  {
    callers[static_cast<size_t>(i)].id = i;
  }
  runTasks(callers);
  for (const Caller& c : callers)
  {
    EXPECT_EQ(c.mismatches, 0) << "caller " << c.id;
    EXPECT_EQ(c.missedFailures, 0) << "caller " << c.id;
  }
  // Three callers with k workers each, each worker with at most k nested.
  EXPECT_LE(gutil::WorkerPool::get().parked(), 3 * k * (k + 1));
  gutil::Thread::setMaxThreads(0);
}

// Operations far enough apart that the parked threads are asleep when the
// next one comes, some right after the parked threads were ended: every
// operation wakes all the threads it takes (an operation whose thread
// missed its wake-up never returns) and every item runs once.
TEST(ThreadStress, SleepingParkedThreadsAreWokenByEveryOperation)
{
  const bool finished = threadtest::finishesWithin(std::chrono::milliseconds(60000), [] {
    struct Count : gutil::ParallelFunction
    {
      std::atomic<long> sum{0};

      void run(long start, long end, long step) override
      {
        for (long i = start; i <= end; i += step)
        {
          sum += i;
        }
      }
    };
    const long last = 4L * gutil::Thread::getMaxThreads();
    for (int round = 0; round < 150; round++)
    {
      // Pauses beyond the threads' spin, and none now and then.
      std::this_thread::sleep_for(std::chrono::microseconds(round % 5 == 0 ? 0 : 100 * (round % 7)));
      Count f;
      gutil::Thread::runParallel(f, 0, last);
      if (f.sum != last * (last + 1) / 2)
      {
        ADD_FAILURE() << "round " << round << ": sum " << f.sum;
      }
      if (round % 25 == 24)
      {
        gutil::WorkerPool::get().endParked();
      }
    }
  });
  ASSERT_TRUE(finished) << "an operation did not return";
}
