// The qz_marlet driver while the consumer's thread changes settings and
// restarts the streaming during grabs: every pair that comes through is
// whole, and grabs go on after the last restart.
#include <support/qz_marlet_fixture.h>

#include <records/raw_image_pair.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using qzmarlettest::QZMarletTest;

TEST_F(QZMarletTest, GrabsWhileSettingsChangeAndStreamingRestarts)
{
  useCamera("21.04.0", "value.Width = 32|32|0|0|0\nvalue.Height = 16|32|0|0|0\nframeInterval = 1\n");
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  std::atomic<bool> done{false};
  std::atomic<int> restarts{0};
  std::thread consumer([&] {
    for (int i = 0; !done; ++i) {
      driver->setLineSource(i % 2, i % 4);
      driver->setExposureTime(0.001f * static_cast<float>(1 + i % 5));
      driver->setColorMode(i % 3 != 0);
      driver->setExposureAuto(i % 5);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      if (i % 40 == 39) {
        if (i % 80 == 79)
          driver->stopStreaming();
        EXPECT_TRUE(driver->startStreaming());
        ++restarts;
      }
    }
  });
  int pairs = 0;
  // A grab that meets a stop in progress returns at once, so the count of
  // grabs says little; the restarts bound the run.
  for (int i = 0; i < 200 || restarts < 6; ++i) {
    if (std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> pair = driver->grabImagePair()) {
      ++pairs;
      ASSERT_TRUE(pair->left && pair->right);
      EXPECT_EQ(pair->left->getWidth(), 32);
      EXPECT_EQ(pair->right->getHeight(), 16);
      EXPECT_EQ(pair->left->getDepth(), pair->right->getDepth());
      EXPECT_LE(pair->lineSource & 0xffu, 3u);
      EXPECT_LE(pair->lineSource >> 8, 3u);
    }
  }
  done = true;
  consumer.join();
  EXPECT_GT(pairs, 0);
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_TRUE(driver->grabImagePair());
}

} // namespace
