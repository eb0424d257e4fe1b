// Waits on another thread's progress, through each of their phases: a
// spinning and a sleeping waiter are released by what they wait for and by
// a stop, a sleeping waiter by the notifications of its group, and a waiter
// may destroy the signal once it has seen a publication.
#include <gutil/operationwait.h>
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

// Waits that stay in one phase for as long as a test can take (spinning,
// asleep looking again now and then, asleep until woken) and the waits of
// the workers (a short spin, then asleep).
struct PhaseCase
{
  const char* name;
  gutil::WaitPhases how;
};

constexpr microseconds forever(3600LL * 1000 * 1000);

const PhaseCase phaseCases[] = {
  {"spinning", {forever, microseconds(0)}},
  {"spinning, giving the processor away", {forever, microseconds(0), +[] { return true; }}},
  {"asleep, looking again", {microseconds(0), microseconds(200)}},
  {"asleep until woken", {microseconds(0), microseconds(0)}},
  {"an operation's wait", gutil::operationWait},
  {"an announced wait", gutil::announcedWait},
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
// while the wait spins or sleeps looking again, one announced through the
// signal while it sleeps until woken.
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
    const bool announced = c.how.spin < forever && c.how.recheck.count() == 0;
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
        while (state->looks.load() < round % 2)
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

// Waiters of several groups sleep on one signal, each until a step of its
// own group; the stepping thread wakes only the group it advanced. A
// waiter that its group's notification misses stays asleep for good; one
// woken by another group's sleeps again.
TEST(WakeSignalStress, EachGroupIsWokenByItsOwnNotifications)
{
  constexpr int groups = 3;
  constexpr int perGroup = 2;
  constexpr long steps = 1500;
  struct State
  {
    gutil::WakeSignal signal;
    std::atomic<long> step[groups] = {{0}, {0}, {0}};
    std::atomic<int> wrong{0};
  };
  for (const gutil::WaitPhases how : {gutil::WaitPhases{microseconds(0), microseconds(0)}, gutil::announcedWait})
  {
    auto state = std::make_shared<State>();
    const bool finished = threadtest::finishesWithin(hangLimit, [state, how] {
      std::vector<std::thread> threads;
      for (int g = 0; g < groups; g++)
      {
        for (int t = 0; t < perGroup; t++)
        {
          threads.emplace_back([state, how, g] {
            // Groups share bits as the pool's workers do beyond 32.
            const std::uint32_t bits = 1u << (g % 2);
            for (long s = 1; s <= steps; s++)
            {
              if (!state->signal.wait(
                    how, [&] { return state->step[g].load(std::memory_order_acquire) >= s; },
                    [] { return false; }, bits))
              {
                state->wrong++;
              }
            }
          });
        }
      }
      for (long s = 1; s <= steps; s++)
      {
        for (int g = 0; g < groups; g++)
        {
          state->step[g].store(s, std::memory_order_release);
          state->signal.notify(1u << (g % 2));
        }
        if (s % 32 == 0)
        {
          std::this_thread::sleep_for(microseconds(100));
        }
      }
      for (std::thread& t : threads)
      {
        t.join();
      }
    });
    ASSERT_TRUE(finished) << "a waiter was not woken by its group's notification";
    EXPECT_EQ(state->wrong.load(), 0);
  }
}
