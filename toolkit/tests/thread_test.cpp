#include <gutil/barrier.h>
#include <gutil/exception.h>
#include <gutil/thread.h>
#include <gutil/workerpool.h>

#include "bounded_wait.h"
#include "thread_start_failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Records every call of run with the items it visited and its thread.
class Recorder : public gutil::ParallelFunction
{
  public:

    struct Call
    {
      long start, end, step;
      std::thread::id thread;
      std::vector<long> items;
    };

    void run(long start, long end, long step) override
    {
      Call call{start, end, step, std::this_thread::get_id(), {}};
      for (long i = start; i <= end; i += step)
      {
        call.items.push_back(i);
      }

      std::lock_guard<std::mutex> lock(mutex);
      calls.push_back(call);
    }

    std::vector<Call> sortedCalls()
    {
      std::lock_guard<std::mutex> lock(mutex);
      std::vector<Call> ret = calls;
      std::sort(ret.begin(), ret.end(), [](const Call& a, const Call& b) { return a.start < b.start; });
      return ret;
    }

  private:

    std::mutex mutex;
    std::vector<Call> calls;
};

class SlowTask : public gutil::ThreadFunction
{
  public:

    std::atomic<int> finished{0};

    void run() override
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished++;
    }
};

class CountTask : public gutil::ThreadFunction
{
  public:

    std::atomic<int> count{0};

    void run() override
    {
      count++;
    }
};

// Every test leaves the worker count as it found it.
class ThreadTest : public ::testing::Test
{
  protected:

    void TearDown() override
    {
      clearThreadStartFailure();
      gutil::Thread::setMaxThreads(0);
    }
};

}

TEST_F(ThreadTest, JoinOfIdleThreadReturnsAtOnce)
{
  // Never started, and started, joined and idle again.
  EXPECT_TRUE(threadtest::finishesWithin(std::chrono::seconds(5), [] {
    gutil::Thread t;
    t.join();
    t.join();
    CountTask task;
    t.create(task);
    t.join();
    t.join();
  }));
}

TEST_F(ThreadTest, TaskRunsAndThreadCanBeStartedAgain)
{
  CountTask task;
  gutil::Thread t;

  t.create(task);
  t.join();
  EXPECT_EQ(task.count, 1);

  t.create(task);
  t.join();
  EXPECT_EQ(task.count, 2);
}

TEST_F(ThreadTest, CreateAndDestructorWaitForARunningThread)
{
  SlowTask task;
  {
    gutil::Thread t;
    t.create(task);
    t.create(task);  // the first run must end normally, not be cut short
    EXPECT_EQ(task.finished, 1);
  }
  EXPECT_EQ(task.finished, 2);
}

TEST_F(ThreadTest, WorkersDealItemsInTurn)
{
  Recorder rec;
  {
    gutil::Thread t[3];
    for (int i = 0; i < 3; i++)
    {
      t[i].create(rec, i, 9, 3, -1);
    }
    for (int i = 0; i < 3; i++)
    {
      t[i].join();
    }
  }

  std::vector<Recorder::Call> calls = rec.sortedCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].items, (std::vector<long>{0, 3, 6, 9}));
  EXPECT_EQ(calls[1].items, (std::vector<long>{1, 4, 7}));
  EXPECT_EQ(calls[2].items, (std::vector<long>{2, 5, 8}));
}

TEST_F(ThreadTest, ExceptionOfTheFunctorIsThrownByJoin)
{
  class Throwing : public gutil::ThreadFunction
  {
    public:
      void run() override
      {
        throw std::runtime_error("worker failed");
      }
  } task;

  gutil::Thread t;
  t.create(task);
  EXPECT_THROW(
      {
        try
        {
          t.join();
        }
        catch (const std::runtime_error& e)
        {
          EXPECT_STREQ(e.what(), "worker failed");
          throw;
        }
      },
      std::runtime_error);

  t.join();  // idle again

  CountTask count;
  t.create(count);
  t.join();
  EXPECT_EQ(count.count, 1);
}

namespace
{

// Stores the affinity mask of the thread that runs it.
class AffinityProbe : public gutil::ParallelFunction
{
  public:

    cpu_set_t mask;

    void run(long, long, long) override
    {
      CPU_ZERO(&mask);
      pthread_getaffinity_np(pthread_self(), sizeof(mask), &mask);
    }
};

cpu_set_t processMask()
{
  cpu_set_t mask;
  CPU_ZERO(&mask);
  sched_getaffinity(0, sizeof(mask), &mask);
  return mask;
}

int firstAllowedCpu()
{
  cpu_set_t mask = processMask();
  for (int i = 0; i < CPU_SETSIZE; i++)
  {
    if (CPU_ISSET(i, &mask))
    {
      return i;
    }
  }
  return 0;
}

}

TEST_F(ThreadTest, PinsOnlyWhileEveryProcessingUnitHasAWorker)
{
  int units = gutil::Thread::getProcessingUnits();
  cpu_set_t allowed = processMask();
  if (units < 2 || CPU_COUNT(&allowed) < 2)
  {
    GTEST_SKIP() << "needs two processors";
  }

  const int cpu = firstAllowedCpu();

  struct Case
  {
    const char* name;
    int maxThreads;  // 0: all processing units
    int cpu;
    bool failFirstStart;
    bool pinned;
  };
  const Case cases[] = {
      {"all units, cpu given", 0, cpu, false, true},
      {"lowered worker count", units - 1, cpu, false, false},
      {"negative cpu", 0, -1, false, false},
      {"cpu outside the mask", 0, 5000, false, false},
      {"pinned start refused", 0, cpu, true, false},
  };

  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    gutil::Thread::setMaxThreads(c.maxThreads);
    if (c.failFirstStart)
    {
      failThreadStartAfter(0);
    }

    AffinityProbe probe;
    gutil::Thread t;
    t.create(probe, 0, 0, 1, c.cpu);
    t.join();
    clearThreadStartFailure();

    if (c.pinned)
    {
      EXPECT_EQ(CPU_COUNT(&probe.mask), 1);
      EXPECT_TRUE(CPU_ISSET(c.cpu, &probe.mask));
    }
    else
    {
      cpu_set_t all = processMask();
      EXPECT_TRUE(CPU_EQUAL(&probe.mask, &all));
    }
  }
}

TEST_F(ThreadTest, FailedStartThrowsAndLeavesThreadIdle)
{
  CountTask task;
  Recorder rec;
  gutil::Thread t;

  failThreadStartAfter(0);
  try
  {
    t.create(task);
    FAIL() << "no exception";
  }
  catch (const gutil::Exception& e)
  {
    EXPECT_EQ(std::string(e.what()).rfind("Thread exception: Cannot start thread: ", 0), 0u) << e.what();
  }
  t.join();  // nothing to wait for

  failThreadStartAfter(0);
  EXPECT_THROW(t.create(rec, 0, 9, 1, -1), gutil::Exception);
  t.join();

  EXPECT_EQ(task.count, 0);
  EXPECT_TRUE(rec.sortedCalls().empty());

  t.create(task);
  t.join();
  EXPECT_EQ(task.count, 1);
}

TEST_F(ThreadTest, WorkerCountFollowsSetMaxThreads)
{
  const int units = gutil::Thread::getProcessingUnits();
  EXPECT_GE(units, 1);
  EXPECT_EQ(gutil::Thread::getMaxThreads(), units);

  struct Case
  {
    int requested, expected;
  };
  const Case cases[] = {
      {0, units}, {-1, units}, {units + 1, units}, {100000, units}, {1, 1}, {std::min(3, units), std::min(3, units)},
      {units, units},
  };
  for (const Case& c : cases)
  {
    gutil::Thread::setMaxThreads(c.requested);
    EXPECT_EQ(gutil::Thread::getMaxThreads(), c.expected) << "requested " << c.requested;
  }
}

TEST_F(ThreadTest, RunParallelSplitsItemsOverWorkers)
{
  struct Case
  {
    int maxThreads;
    long first, last;
    std::vector<std::vector<long>> items;  // per worker, in order of start
    bool inCaller;  // all in the caller; else the first worker only
  };
  const Case cases[] = {
      {3, 0, 9, {{0, 3, 6, 9}, {1, 4, 7}, {2, 5, 8}}, false},
      {4, 10, 11, {{10}, {11}}, false},  // fewer items than threads
      {4, -5, -2, {{-5}, {-4}, {-3}, {-2}}, false},
      {1, 0, 4, {{0, 1, 2, 3, 4}}, true},
      {4, 7, 7, {{7}}, true},
      {4, 5, 4, {{}}, true},  // no items
  };

  for (const Case& c : cases)
  {
    SCOPED_TRACE("max " + std::to_string(c.maxThreads) + " over " + std::to_string(c.first) + " ... " +
                 std::to_string(c.last));
    if (c.maxThreads > gutil::Thread::getProcessingUnits())
    {
      continue;
    }
    gutil::Thread::setMaxThreads(c.maxThreads);

    Recorder rec;
    gutil::Thread::runParallel(rec, c.first, c.last);

    std::vector<Recorder::Call> calls = rec.sortedCalls();
    ASSERT_EQ(calls.size(), c.items.size());
    for (size_t i = 0; i < calls.size(); i++)
    {
      EXPECT_EQ(calls[i].items, c.items[i]);
      EXPECT_EQ(calls[i].thread == std::this_thread::get_id(), c.inCaller || i == 0);
      if (!c.inCaller)
      {
        EXPECT_EQ(calls[i].end, c.last);
        EXPECT_EQ(calls[i].step, static_cast<long>(calls.size()));
      }
    }
  }
}

namespace
{

// Meets the other workers at a barrier before it counts its items, as the
// phases of a parallel algorithm do.
class BarrierCounter : public gutil::ParallelFunction
{
  public:

    explicit BarrierCounter(int workers) : barrier(workers)
    { }

    gutil::Barrier barrier;
    std::atomic<long> items{0};

    void run(long start, long end, long step) override
    {
      barrier.wait();
      for (long i = start; i <= end; i += step)
      {
        items++;
      }
    }
};

}

TEST_F(ThreadTest, RunParallelWorkerThatCannotStartDoesNotBlockTheOthers)
{
  if (gutil::Thread::getProcessingUnits() < 3)
  {
    GTEST_SKIP() << "needs three processing units";
  }
  gutil::Thread::setMaxThreads(std::min(4, gutil::Thread::getProcessingUnits()));
  const int k = gutil::Thread::getWorkerCount(0, 99);

  // The caller runs one share itself: k - 1 threads are started.
  for (int failing : {0, k / 2, k - 2})
  {
    SCOPED_TRACE("failing worker " + std::to_string(failing));
    // Threads are only started when too few are parked.
    gutil::WorkerPool::get().endParked();
    BarrierCounter f(k);
    failThreadStartAfter(failing);
    EXPECT_THROW(gutil::Thread::runParallel(f, 0, 99), gutil::Exception);
    EXPECT_EQ(f.items, 0);  // none began its work
  }

  // The threads started for a failed operation ended with it.
  EXPECT_EQ(gutil::WorkerPool::get().parked(), 0);
  BarrierCounter f(k);
  gutil::Thread::runParallel(f, 0, 99);
  EXPECT_EQ(f.items, 100);
}

namespace
{

// Kernel thread ids of the workers that ran an operation.
class ThreadIds : public gutil::ParallelFunction
{
  public:

    void run(long, long, long) override
    {
      const long id = static_cast<long>(syscall(SYS_gettid));
      std::lock_guard<std::mutex> lock(mutex);
      ids.push_back(id);
    }

    std::vector<long> sorted()
    {
      std::lock_guard<std::mutex> lock(mutex);
      std::vector<long> ret = ids;
      std::sort(ret.begin(), ret.end());
      return ret;
    }

  private:

    std::mutex mutex;
    std::vector<long> ids;
};

}

// An operation runs on the threads that the one before left parked, and
// starts only the threads that are missing; the caller runs one share
// itself.
TEST_F(ThreadTest, RunParallelKeepsItsThreadsForTheNextOperation)
{
  if (gutil::Thread::getProcessingUnits() < 3)
  {
    GTEST_SKIP() << "needs three processing units";
  }
  gutil::WorkerPool& pool = gutil::WorkerPool::get();
  pool.endParked();
  gutil::Thread::setMaxThreads(2);
  ThreadIds two;
  gutil::Thread::runParallel(two, 0, 9);
  EXPECT_EQ(pool.parked(), 1);

  gutil::Thread::setMaxThreads(3);
  ThreadIds three;
  gutil::Thread::runParallel(three, 0, 9);
  EXPECT_EQ(pool.parked(), 2);
  const std::vector<long> first = two.sorted();
  const std::vector<long> second = three.sorted();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_TRUE(std::includes(second.begin(), second.end(), first.begin(), first.end()));

  // Another start failure would show if a thread were started.
  failThreadStartAfter(0);
  ThreadIds again;
  EXPECT_NO_THROW(gutil::Thread::runParallel(again, 0, 9));
  clearThreadStartFailure();
  EXPECT_EQ(again.sorted(), second);

  pool.endParked();
  EXPECT_EQ(pool.parked(), 0);
  ThreadIds fresh;
  gutil::Thread::runParallel(fresh, 0, 9);
  const long caller = static_cast<long>(syscall(SYS_gettid));
  EXPECT_TRUE(std::binary_search(second.begin(), second.end(), caller)) << "the caller ran no share";
  for (long id : fresh.sorted())
  {
    if (id == caller)
    {
      continue;
    }
    EXPECT_FALSE(std::binary_search(second.begin(), second.end(), id)) << "thread " << id << " did not end";
  }
}

// A child forked right after an operation, while the pool's threads may
// still spin in the parent, has none of them: it starts its own threads,
// and its operations run as in the parent.
TEST_F(ThreadTest, ForkedChildStartsWithAnEmptyPool)
{
  if (gutil::Thread::getProcessingUnits() < 3)
  {
    GTEST_SKIP() << "needs three processing units";
  }
  gutil::Thread::setMaxThreads(3);
  BarrierCounter before(3);
  gutil::WorkerPool::get().endParked();
  gutil::Thread::runParallel(before, 0, 99);
  ASSERT_EQ(before.items, 100);
  ASSERT_EQ(gutil::WorkerPool::get().parked(), 2);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    alarm(30);  // a hang ends the child
    int code = gutil::WorkerPool::get().parked() == 0 ? 0 : 2;
    for (int round = 0; round < 3 && code == 0; round++)
    {
      BarrierCounter f(3);
      gutil::Thread::runParallel(f, 0, 99);
      code = f.items == 100 && gutil::WorkerPool::get().parked() == 2 ? 0 : 3;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  gutil::WorkerPool::get().endParked();
}

namespace
{

// Workers meet at a barrier before they count their items; the worker that
// starts at failAt throws before it reaches the barrier.
class FailBeforeBarrier : public gutil::ParallelFunction
{
  public:

    FailBeforeBarrier(int workers, long f) : barrier(workers), failAt(f)
    { }

    gutil::Barrier barrier;
    long failAt;
    std::atomic<long> items{0};
    std::atomic<int> released{0};

    void run(long start, long end, long step) override
    {
      if (start == failAt)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the others wait first
        throw std::runtime_error("worker failed");
      }
      try
      {
        barrier.wait();
      }
      catch (const gutil::Exception&)
      {
        released++;
        throw;
      }
      for (long i = start; i <= end; i += step)
      {
        items++;
      }
    }
};

}

// A worker that fails while its peers wait at a barrier aborts the barrier:
// the run ends with the failed worker's exception instead of hanging.
TEST_F(ThreadTest, RunParallelWorkerThatThrowsBeforeABarrierReleasesTheOthers)
{
  if (gutil::Thread::getProcessingUnits() < 2)
  {
    GTEST_SKIP() << "needs two processing units";
  }
  gutil::Thread::setMaxThreads(std::min(4, gutil::Thread::getProcessingUnits()));
  const int k = gutil::Thread::getWorkerCount(0, 99);

  for (long failAt : {0L, static_cast<long>(k - 1)})
  {
    SCOPED_TRACE("failing worker " + std::to_string(failAt));
    auto f = std::make_shared<FailBeforeBarrier>(k, failAt);
    auto message = std::make_shared<std::string>();
    const bool finished = threadtest::finishesWithin(std::chrono::seconds(10), [f, message] {
      try
      {
        gutil::Thread::runParallel(*f, 0, 99, f->barrier);
      }
      catch (const std::exception& e)
      {
        *message = e.what();
      }
    });
    ASSERT_TRUE(finished) << "the workers waiting at the barrier were not released";
    EXPECT_EQ(*message, "worker failed");
    EXPECT_EQ(f->released, k - 1);
    EXPECT_EQ(f->items, 0);
    EXPECT_TRUE(f->barrier.isAborted());
  }

  // Without a failure the same run counts every item.
  FailBeforeBarrier ok(k, -1);
  gutil::Thread::runParallel(ok, 0, 99, ok.barrier);
  EXPECT_EQ(ok.items, 100);
  EXPECT_FALSE(ok.barrier.isAborted());
}

TEST_F(ThreadTest, RunParallelThrowsWhatAWorkerThrewAfterJoiningAll)
{
  if (gutil::Thread::getProcessingUnits() < 2)
  {
    GTEST_SKIP() << "needs two processing units";
  }
  gutil::Thread::setMaxThreads(2);

  class FailOnFive : public gutil::ParallelFunction
  {
    public:
      std::atomic<int> even{0}, odd{0};

      void run(long start, long end, long step) override
      {
        for (long i = start; i <= end; i += step)
        {
          if (i == 5)
          {
            throw std::runtime_error("item 5");
          }
          if (i % 2 == 0)
          {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            even++;
          }
          else
          {
            odd++;
          }
        }
      }
  } f;

  // Worker 0 has the even items, worker 1 the odd ones and fails at 5; the
  // call returns only after worker 0 went through all of its items.
  EXPECT_THROW(gutil::Thread::runParallel(f, 0, 9), std::runtime_error);
  EXPECT_EQ(f.even, 5);
  EXPECT_EQ(f.odd, 2);
}
