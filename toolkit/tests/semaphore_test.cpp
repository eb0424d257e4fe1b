/*
 * Checks the counting of Semaphore and the group release of Barrier with real threads. Barrier
 * calls that could block forever run inside finishesWithin, so that a hang is reported as a failed
 * expectation. Results are collected in atomics, because several threads write them or one thread
 * reads while another is still running.
 */
#include <gutil/barrier.h>
#include <gutil/exception.h>
#include <gutil/semaphore.h>
#include <gutil/thread.h>

#include "bounded_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <pthread.h>
#include <signal.h>

TEST(Semaphore, TryWaitTakesOnlyWhatWasPosted)
{
  gutil::Semaphore zero(0);
  // tryWait returns at once, and a success uses up one unit: a single post allows one success
  // only.
  EXPECT_FALSE(zero.tryWait());
  zero.post();
  EXPECT_TRUE(zero.tryWait());
  EXPECT_FALSE(zero.tryWait());

  gutil::Semaphore two(2);
  EXPECT_TRUE(two.tryWait());
  EXPECT_TRUE(two.tryWait());
  EXPECT_FALSE(two.tryWait());
}

TEST(Semaphore, NegativeValueIsRefused)
{
  EXPECT_THROW(gutil::Semaphore(-1), gutil::Exception);
}

namespace
{

// The handler is needed although it does nothing, because the default action of SIGUSR1 ends the
// process.
void ignoreSignal(int)
{ }

}

// A signal that interrupts a waiting thread must not let it pass.
TEST(Semaphore, WaitContinuesAfterASignal)
{
  struct sigaction act = {};
  struct sigaction old = {};
  act.sa_handler = ignoreSignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;  // no restart: the interrupted call returns EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &act, &old), 0);

  gutil::Semaphore sem(0);
  std::atomic<bool> passed(false);
  std::thread waiter([&] {
    sem.wait();
    passed = true;
  });

  for (int i = 0; i < 50; i++)
  {
    // The first signals may arrive before the thread has reached wait. Repeating them over about
    // 100 ms lets later ones hit it while it blocks.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(passed);

  sem.post();
  waiter.join();
  EXPECT_TRUE(passed);
  // The waiter has used up the single post, and the interrupted waits have left no units behind.
  EXPECT_FALSE(sem.tryWait());

  // Restores the former handler, since signal actions belong to the whole process.
  sigaction(SIGUSR1, &old, nullptr);
}

TEST(Barrier, CountBelowOneMeansTheWorkerCount)
{
  const int max = gutil::Thread::getMaxThreads();

  struct Case
  {
    int requested, expected;
  };
  const Case cases[] = {{0, max}, {-5, max}, {1, 1}, {3, 3}};
  for (const Case& c : cases)
  {
    gutil::Barrier b(c.requested);
    EXPECT_EQ(b.getCount(), c.expected) << "constructed with " << c.requested;

    // Starts at 2, a count that no case uses, to show that setCount applies the same rule as the
    // constructor.
    gutil::Barrier r(2);
    r.setCount(c.requested);
    EXPECT_EQ(r.getCount(), c.expected) << "set to " << c.requested;
  }
}

TEST(Barrier, SingleThreadPassesAtOnceAgainAndAgain)
{
  EXPECT_TRUE(threadtest::finishesWithin(std::chrono::seconds(5), [] {
    // With a count of 1, the arriving thread completes the group itself. The repetition shows that
    // the barrier resets after a release.
    gutil::Barrier b(1);
    for (int i = 0; i < 3; i++)
    {
      b.wait();
    }
  }));
}

// Three threads pass the barrier together phase after phase; none passes a
// phase before the last one arrived.
TEST(Barrier, ReleasesAGroupOnlyWhenAllArrived)
{
  // The body captures shared pointers by value, so it keeps the barrier and counters alive without
  // depending on the variables of the test.
  auto b = std::make_shared<gutil::Barrier>(3);
  auto arrived = std::make_shared<std::atomic<int>>(0);
  auto early = std::make_shared<std::atomic<int>>(0);
  EXPECT_TRUE(threadtest::finishesWithin(std::chrono::seconds(10), [b, arrived, early] {
    auto worker = [&] {
      for (int phase = 1; phase <= 20; phase++)
      {
        (*arrived)++;
        // After this wait all three threads have counted themselves, so arrived is at least
        // 3*phase, for example 6 in phase 2.
        b->wait();
        if (arrived->load() < 3 * phase)
        {
          (*early)++;
        }
        // Holds the group until all have compared. Otherwise a fast thread could count itself for
        // the next phase and hide an early pass.
        b->wait();
      }
    };
    std::thread t1(worker), t2(worker);
    // The calling thread is the third member, which gives 3 * 20 = 60 arrivals.
    worker();
    t1.join();
    t2.join();
  }));
  EXPECT_EQ(*early, 0);
  EXPECT_EQ(*arrived, 60);
}

// abort() releases the threads that wait and makes later waits throw until
// the barrier is given a count again.
TEST(Barrier, AbortReleasesWaitersAndFailsLaterWaits)
{
  auto b = std::make_shared<gutil::Barrier>(3);
  auto thrown = std::make_shared<std::atomic<int>>(0);
  EXPECT_TRUE(threadtest::finishesWithin(std::chrono::seconds(10), [b, thrown] {
    auto waiter = [&] {
      try
      {
        b->wait();
      }
      catch (const gutil::Exception&)
      {
        (*thrown)++;
      }
    };
    std::thread t1(waiter), t2(waiter);
    // Gives both threads time to block in wait. One that comes later throws as well, so the count
    // of 2 doesn't depend on the timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b->abort();
    t1.join();
    t2.join();
  }));
  EXPECT_EQ(*thrown, 2);
  EXPECT_TRUE(b->isAborted());
  EXPECT_THROW(b->wait(), gutil::Exception);

  // Giving a count clears the abort. With 1, a single wait is enough to show that the barrier
  // works again.
  b->setCount(1);
  EXPECT_FALSE(b->isAborted());
  EXPECT_TRUE(threadtest::finishesWithin(std::chrono::seconds(5), [b] { b->wait(); }));
}
