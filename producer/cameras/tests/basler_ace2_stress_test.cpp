// The Basler ace 2 drivers while the consumer's thread changes settings and
// restarts the streaming during grabs: every pair that comes through is
// whole and reports a line source that was set.
#include "basler_fixture.h"
#include "steady_pairs.h"

#include <cameras/basler/device_tag_ba_ace2_gige.h>
#include <cameras/basler/device_tag_ba_ace2_usb.h>
#include <cameras/basler/stereo_camera_ba_ace2_gige.h>
#include <cameras/basler/stereo_camera_ba_ace2_usb.h>

#include <records/raw_image_pair.h>

#include <atomic>
#include <thread>

namespace {

using namespace GenTLCore::qz_depth_engine;

class BaslerStressTest : public qztest::BaslerPairTest
{
protected:
  // Grabs `grabs` times in one thread while `change` runs again and again in
  // another; the number of pairs that came through.
  template <class Driver, class Change>
  int grabWhile(Driver& driver, int grabs, Change&& change)
  {
    std::atomic<bool> done{false};
    std::thread consumer([&] {
      for (int i = 0; !done; ++i)
        change(i);
    });
    int pairs = 0;
    for (int i = 0; i < grabs; ++i) {
      if (std::shared_ptr<RawImagePair> pair = driver.grabImagePair()) {
        ++pairs;
        EXPECT_EQ(pair->left->getWidth(), pair->right->getWidth());
        EXPECT_LE(pair->lineSource & 0xffu, 3u);
        EXPECT_LE(pair->lineSource >> 8, 3u);
      }
    }
    done = true;
    consumer.join();
    return pairs;
  }
};

TEST_F(BaslerStressTest, GigEGrabsWhileLineSourcesAndExposureChange)
{
  makeBaslerPair("GEV", "a2A2448-23gcBAS", "ace2gige", "value.Width = 32\nvalue.Height = 16\n",
                 "value.Width = 32\nvalue.Height = 16\n");
  DeviceTagBAAce2GigE tag(left, right, "", false);
  StereoCameraBAAce2GigE driver(tag, left, right, false);
  ASSERT_TRUE(driver.startStreaming());
  const int pairs = grabWhile(driver, 200, [&](int i) {
    driver.setLineSource(i % 2, i % 4);
    driver.setExposureTime(0.001f * static_cast<float>(1 + i % 5));
    driver.setColorMode(i % 3 != 0);
    if (i % 50 == 49)
      driver.startStreaming();
  });
  EXPECT_GT(pairs, 0);
  driver.stopStreaming();
}

TEST_F(BaslerStressTest, USBGrabsWhileColourModeChangesAndStreamingRestarts)
{
  const std::string lines = "clock = host\nvalue.Width = 32\nvalue.Height = 16\n";
  char folder[] = "/tmp/qz_basler_stress_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  setenv("QZ_DEPTH_ENGINE_CONFIG_DIR", folder, 1);
  makeBaslerPair("U3V", "a2A2840-48ucBAS", "ace2usb", lines, lines + "clockOffset = 77000000000\n");
  {
    DeviceTagBAAce2USB tag(left, right);
    StereoCameraBAAce2USB driver(tag, left, right);
    ASSERT_TRUE(driver.startStreaming());
    const int pairs = grabWhile(driver, 200, [&](int i) {
      driver.setColorMode(i % 2 == 0);
      driver.setGain(0.0f);
      if (i % 50 == 49)
        driver.startStreaming();
    });
    EXPECT_GT(pairs, 0);
    driver.stopStreaming();
  }
  unsetenv("QZ_DEPTH_ENGINE_CONFIG_DIR");
  rmdir(folder);
}

// A consumer that keeps up with the cameras gets every pair; on a busy
// machine, where it may not, each pair it misses is accounted for.
TEST_F(BaslerStressTest, GigEDeliversEveryPairToAConsumerThatKeepsUp)
{
  qztest::DriverLog log("5");
  const std::string lines = "value.Width = 32\nvalue.Height = 16\nvalue.ExposureTime = 1000\n";
  makeBaslerPair("GEV", "a2A2448-23gcBAS", "ace2gige", lines, lines);
  DeviceTagBAAce2GigE tag(left, right, "", false);
  StereoCameraBAAce2GigE driver(tag, left, right, false);
  driver.setFrameRate(100.0f);
  resetCounts(path);
  ASSERT_TRUE(driver.startStreaming());
  qzcamtest::SteadyRun run;
  run.grabs = 250;
  for (int i = 0; i < run.grabs; ++i)
    if (driver.grabImagePair())
      ++run.pairs;
  driver.stopStreaming();
  run.lostLeft = count(path, "lost:camL");
  run.lostRight = count(path, "lost:camR");
  run.restarts = static_cast<size_t>(log.count("BAAce2GigE", "ERROR", "Left buffer has frame counter "));
  run.timeouts = static_cast<size_t>(log.count("BAAce2GigE", "ERROR", "Cannot grab buffer from "));
  run.gaps = static_cast<size_t>(log.count("BAAce2GigE", "DEBUG", "Last frame had counter "));
  qzcamtest::ExpectEveryMissingPairAccountedFor(run);
}

} // namespace
