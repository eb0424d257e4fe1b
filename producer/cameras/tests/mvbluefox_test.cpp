#include <cameras/matrixvision/device_tag_mvbluefox.h>
#include <cameras/matrixvision/stereo_camera_mvbluefox.h>

#include <support/mv_pair_fixture.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

class MVBlueFoxTest : public qzcamtest::MVPairTest
{
protected:
  HandlePtr<StereoCameraDevice> open(const std::string& left = std::string(), const std::string& right = std::string(),
                                     const std::string& model = std::string())
  {
    writePair(false, left, right, model);
    cameras = allCameras();
    std::vector<HandlePtr<DeviceTagQZST>> tags = discoverMVBlueFoxPairs(cameras);
    EXPECT_EQ(tags.size(), 1u);
    return tags.empty() ? HandlePtr<StereoCameraDevice>() : tags[0]->createDevice();
  }
};

} // namespace

// Pairs over USB3 Vision chunk data, in RGB8, with timestamps moved to host
// time once the offset of the camera's clock is known.
TEST_F(MVBlueFoxTest, PairsInHostTime)
{
  startLog("6");
  HandlePtr<StereoCameraDevice> driver = open();
  ASSERT_TRUE(driver.Get());
  EXPECT_EQ(driver->getTLType(), 4);
  EXPECT_TRUE(driver->isColorCamera());
  EXPECT_FALSE(driver->isGevSupported());
  EXPECT_FALSE(driver->isPtpSupported());
  EXPECT_EQ(driver->getLineInCount(), 2);
  ASSERT_TRUE(driver->startStreaming());
  const uint64_t now = static_cast<uint64_t>(
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<RawImagePair> pair = driver->grabImagePair();
    ASSERT_TRUE(pair) << logText();
    EXPECT_EQ(pair->left->getDepth(), 3);
    EXPECT_EQ(pair->left->getWidth(), 64);
  }
  EXPECT_EQ(logCount("Determined camera to host time offset with accurary of "), 1u) << logText();
  // The camera's clock starts near 0; host time is now.
  const uint64_t latched = driver->getTimestampLatchValue();
  EXPECT_GT(latched, now - 60000000000ull);
  EXPECT_LT(latched, now + 60000000000ull);
}

// A latch that takes at least 20 ms leaves the offset undetermined, and
// every pair tries again: the pairs keep the camera's own time. (How long
// the latch took on the host's clock is no part of it.)
TEST_F(MVBlueFoxTest, ImpreciseLatchLeavesTheOffset)
{
  HandlePtr<StereoCameraDevice> driver = open("latchDelay = 20\n");
  startLog("6");
  ASSERT_TRUE(driver->startStreaming());
  const uint64_t now = static_cast<uint64_t>(
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  for (int i = 0; i < 2; ++i) {
    std::shared_ptr<RawImagePair> pair = grabPair(*driver);
    ASSERT_TRUE(pair) << logText();
    // The camera's clock starts near 0, far behind host time.
    EXPECT_LT(pair->timestamp, now - 60000000000ull) << i;
  }
  EXPECT_EQ(logCount("Cannot determine camera to host time offset, because accuracy is "), 2u) << logText();
  EXPECT_EQ(logCount("Determined camera"), 0u);
  EXPECT_LT(driver->getTimestampLatchValue(), now - 60000000000ull);
}

// Without a right image within 40 ms the pair is reported missing even though
// the left image arrived.
TEST_F(MVBlueFoxTest, MissingRightImage)
{
  std::string drops = "dropFrames =";
  for (int i = 1; i <= 40; ++i)
    drops += " " + std::to_string(i);
  HandlePtr<StereoCameraDevice> driver = open(std::string(), drops + "\n");
  startLog("2");
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_FALSE(driver->grabImagePair());
  EXPECT_EQ(logCount("Cannot grab buffer from right camera."), 1u) << logText();
  EXPECT_EQ(logCount("Cannot grab buffer from left camera."), 0u);
}

TEST_F(MVBlueFoxTest, ModelLimits)
{
  const std::pair<const char*, float> models[] = {{"mvBlueFOX3-2124aG", 23.0f}, {"mvBlueFOX3-2032aC", 25.0f}};
  for (const auto& m : models) {
    HandlePtr<StereoCameraDevice> driver = open(std::string(), std::string(), m.first);
    float min = 0;
    float max = 0;
    driver->getFrameRate(min, max);
    EXPECT_FLOAT_EQ(max, m.second);
    driver->getExposureTime(min, max);
    EXPECT_FLOAT_EQ(max, 1.0f / m.second);
    EXPECT_EQ(simCount(m.second == 23.0f ? "set:TimerDuration=41304.34766" : "set:TimerDuration=38000"), 1);
  }
}

// The default series writes each set's exposure time and leaves the last one.
TEST_F(MVBlueFoxTest, SeriesWithoutRestore)
{
  HandlePtr<StereoCameraDevice> driver = open();
  resetCounts(producer());
  EXPECT_EQ(driver->initHdrSequence(), 3);
  for (const char* v : {"24000", "3000", "375"})
    EXPECT_EQ(simCount(std::string("set:ExposureTime=") + v), 1) << v;
  float min = 0;
  float max = 0;
  EXPECT_NEAR(driver->getExposureTime(min, max), 0.000375f, 1e-7f);
  EXPECT_EQ(simCount("sequencer:2:375:0"), 1);
}

// The mends of the MATRIX VISION pairs hold for this family too: a
// calibration that cannot be written throws, a camera without node map is
// reported and both cameras are closed again.
TEST_F(MVBlueFoxTest, FailuresAreReported)
{
  {
    HandlePtr<StereoCameraDevice> driver = open("feature = FileSelector enum RW value=UserData entries=UserData\n");
    EXPECT_THROW(driver->storeCalibration(gutil::Properties()), gutil::IOException);
  }
  startLog("2");
  writePair(false, "url = none\n");
  cameras = allCameras();
  std::vector<HandlePtr<DeviceTagQZST>> tags = discoverMVBlueFoxPairs(cameras);
  ASSERT_EQ(tags.size(), 1u);
  resetCounts(producer());
  EXPECT_FALSE(tags[0]->createDevice().Get());
  EXPECT_EQ(logCount("Cannot open nodemap."), 1u) << logText();
  EXPECT_EQ(simCount("DevClose"), 2);
}
