// Phases of parallel work that wait for their pieces instead of each other.
#include <gutil/completioncount.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(CompletionCountStress, EveryWaiterSeesAllPiecesOfEveryPhase)
{
  constexpr int threads = 8;
  constexpr int phases = 40;
  constexpr long pieces = 64;
  std::vector<gutil::CompletionCount> done(phases);
  for (gutil::CompletionCount& phase : done)
  {
    phase.reset(pieces);
  }
  std::vector<std::atomic<long>> next(phases);
  std::vector<long> written(phases * pieces, 0);
  std::atomic<int> unfinished{0};  // entries seen before they were finished
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; t++)
  {
    workers.emplace_back([&, t] {
      // Some workers start late; nobody waits for them.
      if (t % 3 == 2)
      {
        std::this_thread::yield();
      }
      for (int p = 0; p < phases; p++)
      {
        // Each piece builds on a piece of the phase before, which another
        // worker may have written.
        for (long i = next[p].fetch_add(1); i < pieces; i = next[p].fetch_add(1))
        {
          written[p * pieces + i] = p * 1000 + i + (p > 0 ? written[(p - 1) * pieces + (pieces - 1 - i)] : 0);
          done[p].add();
        }
        done[p].wait();
        for (long i = 0; i < pieces; i++)
        {
          const long before = p > 0 ? written[(p - 1) * pieces + (pieces - 1 - i)] : 0;
          if (written[p * pieces + i] != p * 1000 + i + before)
          {
            unfinished++;
          }
        }
      }
    });
  }
  for (std::thread& w : workers)
  {
    w.join();
  }
  EXPECT_EQ(unfinished.load(), 0);
}

TEST(CompletionCount, EmptyPhaseAndStop)
{
  gutil::CompletionCount none(0);
  EXPECT_TRUE(none.complete());
  EXPECT_TRUE(none.wait([] { return false; }));

  gutil::CompletionCount open(2);
  open.add();
  EXPECT_FALSE(open.complete());
  EXPECT_FALSE(open.wait([] { return true; }));
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
  });
  EXPECT_FALSE(open.wait([&] { return stop.load(); }));
  stopper.join();
  std::thread finisher([&] { open.add(); });
  EXPECT_TRUE(open.wait([] { return false; }));
  finisher.join();
}
