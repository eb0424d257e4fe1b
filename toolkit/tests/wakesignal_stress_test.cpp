// Waits on another thread's progress, through each of their phases: a
// spinning, a yielding and a sleeping waiter are released by what they wait
// for and by a stop, and a waiter may destroy the signal once it has seen a
// publication.
#include <gutil/wakesignal.h>

#include "bounded_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using std::chrono::microseconds;

// Waits that stay in one phase for as long as a test can take: spinning,
// yielding (asleep, looking again now and then, once its yields hand the
// processor to other threads), asleep looking again now and then, asleep
// until woken.
struct PhaseCase
{
  const char* name;
  gutil::WaitPhases how;
};

constexpr microseconds forever(3600LL * 1000 * 1000);

const PhaseCase phaseCases[] = {
  {"spinning", {forever, forever, microseconds(0)}},
  {"yielding", {microseconds(0), forever, microseconds(200)}},
  {"asleep, looking again", {microseconds(0), microseconds(0), microseconds(200)}},
  {"asleep until woken", {microseconds(0), microseconds(0), microseconds(0)}},
};

constexpr std::chrono::milliseconds hangLimit(60000);

}

// One thread counts up, publishing every step with its data; several
// threads wait for each step in turn and read the data. A wake-up lost
// between a waiter's last look and its sleep leaves it asleep for good.
TEST(WakeSignalStress, EveryWaiterIsReleasedByEveryStepInEveryPhase)
{
  for (const PhaseCase& c : phaseCases)
  {
    SCOPED_TRACE(c.name);
    struct State
    {
      gutil::WakeSignal signal;
      std::atomic<long> step{0};
      std::vector<long> data;
      std::atomic<int> wrong{0};
    };
    constexpr long steps = 2000;
    constexpr int waiters = 3;
    auto state = std::make_shared<State>();
    state->data.assign(steps + 1, 0);
    const gutil::WaitPhases how = c.how;
    const bool finished = threadtest::finishesWithin(hangLimit, [state, how] {
      std::vector<std::thread> threads;
      for (int t = 0; t < waiters; t++)
      {
        threads.emplace_back([state, how] {
          for (long s = 1; s <= steps; s++)
          {
            const bool ready = state->signal.wait(
              how, [&] { return state->step.load(std::memory_order_acquire) >= s; }, [] { return false; });
            if (!ready || state->data[static_cast<size_t>(s)] != s * 7)
            {
              state->wrong++;
            }
          }
        });
      }
      for (long s = 1; s <= steps; s++)
      {
        state->data[static_cast<size_t>(s)] = s * 7;
        state->step.store(s, std::memory_order_release);
        state->signal.notify();
        // Now and then the waiters catch up and go to their wait first.
        if (s % 64 == 0)
        {
          std::this_thread::yield();
        }
      }
      for (std::thread& t : threads)
      {
        t.join();
      }
    });
    ASSERT_TRUE(finished) << "a waiter was not released";
    EXPECT_EQ(state->wrong.load(), 0);
  }
}

// A stop ends a wait in every phase: one that nobody announces (a flag)
// while the wait spins, yields or sleeps looking again, one announced
// through the signal while it sleeps until woken.
TEST(WakeSignalStress, StopEndsAWaitInEveryPhase)
{
  for (const PhaseCase& c : phaseCases)
  {
    SCOPED_TRACE(c.name);
    struct State
    {
      gutil::WakeSignal signal;
      std::atomic<bool> stop{false};
      std::atomic<int> looks{0};
      std::atomic<int> result{-1};
    };
    const bool announced = c.how.awake.count() == 0 && c.how.recheck.count() == 0;
    for (int round = 0; round < 50; round++)
    {
      auto state = std::make_shared<State>();
      const gutil::WaitPhases how = c.how;
      const bool finished = threadtest::finishesWithin(hangLimit, [state, how, announced, round] {
        std::thread waiter([state, how] {
          const bool ready = state->signal.wait(
            how, [] { return false; },
            [&] {
              state->looks++;
              return state->stop.load(std::memory_order_acquire);
            });
          state->result = ready ? 1 : 0;
        });
        // Early rounds stop at once, later ones once the waiter looked.
        while (state->looks.load() < round % 3)
        {
          std::this_thread::yield();
        }
        if (announced)
        {
          state->signal.publish([&] { state->stop.store(true, std::memory_order_release); });
        }
        else
        {
          state->stop.store(true, std::memory_order_release);
        }
        waiter.join();
      });
      ASSERT_TRUE(finished) << "round " << round << ": the stop did not end the wait";
      EXPECT_EQ(state->result.load(), 0) << "round " << round;
    }
  }
}

// The waiter owns the signal and destroys it as soon as it has seen the
// publication and settled; the publisher must be done with it by then
// (AddressSanitizer and ThreadSanitizer see a late touch).
TEST(WakeSignalStress, WaiterDestroysTheSignalAfterAPublication)
{
  for (const PhaseCase& c : phaseCases)
  {
    SCOPED_TRACE(c.name);
    struct Owned
    {
      gutil::WakeSignal signal;
      std::atomic<int> count{2};
    };
    const gutil::WaitPhases how = c.how;
    int wrong = 0;
    for (int round = 0; round < 60; round++)
    {
      std::unique_ptr<Owned> owned(new Owned());
      Owned* o = owned.get();
      std::thread a([o] { o->signal.publish([o] { o->count.fetch_sub(1, std::memory_order_acq_rel); }); });
      std::thread b([o] { o->signal.publish([o] { o->count.fetch_sub(1, std::memory_order_acq_rel); }); });
      if (!o->signal.wait(how, [o] { return o->count.load(std::memory_order_acquire) == 0; }, [] { return false; }))
      {
        wrong++;
      }
      o->signal.settle();
      owned.reset();
      a.join();
      b.join();
    }
    EXPECT_EQ(wrong, 0);
  }
}
