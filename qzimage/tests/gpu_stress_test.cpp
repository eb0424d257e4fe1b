// First use of the GPU support from several threads at once.
#include <qzimage/gpu/gpu.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(GpuDetectionStress, ConcurrentFirstCallsDetectOnce)
{
  for (int round = 0; round < 20; round++)
  {
    qzimage::resetGPU();
    const int before = qzimage::getGPUDetectionCount();
    std::atomic<int> go{0};
    std::atomic<int> yes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
    {
      threads.emplace_back([&] {
        // The threads spin until all eight have been created, so that their first calls overlap as
        // closely as possible.
        while (go.load() == 0)
        { }
        if (qzimage::checkGPU())
        {
          yes++;
        }
      });
    }
    go = 1;
    for (std::thread& t : threads)
    {
      t.join();
    }
    EXPECT_EQ(before + 1, qzimage::getGPUDetectionCount());
    // All callers must see the same answer; a mixed count would mean that some returned before the
    // detection had finished.
    EXPECT_TRUE(yes == 0 || yes == 8);
  }
}
