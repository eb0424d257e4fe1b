// The MATRIX VISION drivers while the consumer's thread switches outputs,
// colour and exposure and the process thread switches the sequencer during
// grabs: every pair that comes through is whole and reports output sources
// that were set.
#include <support/mv_pair_fixture.h>
#include "steady_pairs.h"

#include <cameras/matrixvision/device_tag_mvbluecougar.h>
#include <cameras/matrixvision/device_tag_mvbluefox.h>

#include <records/raw_image_pair.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

class MVPairStressTest : public qzcamtest::MVPairTest
{
protected:
  // The pair's driver with the left camera running at `rate` (cameras that
  // reach that rate, which the drivers' own range does not offer).
  HandlePtr<StereoCameraDevice> open(bool cougar, float rate)
  {
    const std::string fast = "frameInterval = 1\nfeature = AcquisitionFrameRate float RW value=10 min=0.5 max=1000\n";
    writePair(cougar, fast, fast);
    cameras = allCameras();
    std::vector<HandlePtr<DeviceTagQZST>> tags =
      cougar ? discoverMVBlueCougarPairs(cameras) : discoverMVBlueFoxPairs(cameras);
    EXPECT_EQ(tags.size(), 1u);
    HandlePtr<StereoCameraDevice> driver = tags.empty() ? HandlePtr<StereoCameraDevice>() : tags[0]->createDevice();
    if (driver.Get())
      driver->setFrameRate(rate);
    return driver;
  }

  // A consumer that keeps up with the cameras gets every pair; on a busy
  // machine, where it may not, each pair it misses is accounted for.
  void expectSteadyPairs(bool cougar)
  {
    startLog("5");
    HandlePtr<StereoCameraDevice> driver = open(cougar, 100.0f);
    ASSERT_TRUE(driver.Get());
    resetCounts(producer());
    ASSERT_TRUE(driver->startStreaming());
    qzcamtest::SteadyRun run;
    run.grabs = 250;
    for (int i = 0; i < run.grabs; ++i)
      if (driver->grabImagePair())
        ++run.pairs;
    driver->stopStreaming();
    run.lostLeft = simCount("lost:L");
    run.lostRight = simCount("lost:R");
    run.restarts = logCount("Trying to restart streaming.");
    run.timeouts = logCount("Cannot grab buffer from ");
    run.gaps = logCount("Last frame had counter");
    qzcamtest::ExpectEveryMissingPairAccountedFor(run);
  }

  // Grabs `grabs` times while two other threads change settings.
  int grabWhileChanging(StereoCameraDevice& driver, int grabs)
  {
    std::atomic<bool> done{false};
    std::thread consumer([&] {
      for (int i = 0; !done; ++i) {
        driver.setLineSource(i % 3, i % 4);
        driver.setExposureTime(0.001f * static_cast<float>(1 + i % 3));
        driver.setColorMode(i % 2 == 0);
        if (i % 40 == 39)
          driver.startStreaming();
      }
    });
    std::thread process([&] {
      for (int i = 0; !done; ++i) {
        if (i % 2 == 0)
          driver.enableSequencer();
        else
          driver.disableSequencer(0.002f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    int pairs = 0;
    for (int i = 0; i < grabs; ++i) {
      if (std::shared_ptr<RawImagePair> pair = driver.grabImagePair()) {
        ++pairs;
        EXPECT_EQ(pair->left->getWidth(), pair->right->getWidth());
        EXPECT_EQ(pair->left->getDepth(), pair->right->getDepth());
        for (int line = 0; line < 3; ++line)
          EXPECT_LE((pair->lineSource >> (8 * line)) & 0xffu, 3u);
      }
    }
    done = true;
    consumer.join();
    process.join();
    return pairs;
  }
};

// The two MATRIX VISION families: true for mvBlueCOUGAR, false for
// mvBlueFOX3.
class MVFamilyStressTest : public MVPairStressTest, public ::testing::WithParamInterface<bool>
{
};

std::string FamilyName(const ::testing::TestParamInfo<bool>& info)
{
  return info.param ? "mvBlueCOUGAR" : "mvBlueFOX3";
}

TEST_P(MVFamilyStressTest, GrabsWhileSettingsAndSequencerChange)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam(), 200.0f);
  ASSERT_TRUE(driver.Get());
  ASSERT_EQ(driver->initHdrSequence(), 3);
  ASSERT_TRUE(driver->startStreaming());
  grabWhileChanging(*driver, 150);
  // Settled, the pair delivers again.
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_TRUE(grabPair(*driver));
}

TEST_P(MVFamilyStressTest, DeliversEveryPairToAConsumerThatKeepsUp)
{
  expectSteadyPairs(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Families, MVFamilyStressTest, ::testing::Bool(), FamilyName);

} // namespace
