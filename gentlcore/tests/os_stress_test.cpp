#include <gentlcore/os/os_sync.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace GenTLCore;

// Eight threads take one recursive mutex with nested locks; the guarded
// counter must see every increment and no two owners at once.
TEST(OsStress, RecursiveMutexNestedLocks)
{
  RecursiveMutex mutex;
  long counter = 0;
  int owners = 0;
  bool overlap = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        mutex.Lock();
        mutex.Lock();
        if (++owners != 1)
          overlap = true;
        mutex.Lock();
        ++counter;
        mutex.Unlock();
        --owners;
        mutex.Unlock();
        mutex.Unlock();
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(counter, 8L * 2000L);
  EXPECT_FALSE(overlap);
}
