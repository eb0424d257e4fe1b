// The ace 2 USB pair on its outside trigger: both cameras hear the same
// pulses on line 1 and expose at them, each late by its own latency, so the
// driver pairs exposures of the same pulse and restarts when they lie half a
// nominal period apart or more.
#include "basler_fixture.h"

#include <cameras/basler/device_tag_ba_ace2_usb.h>
#include <cameras/basler/stereo_camera_ba_ace2_usb.h>

#include <records/raw_image_pair.h>
#include <qzg/qzg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using GenTLCore::qz_depth_engine::DeviceTagBAAce2USB;
using GenTLCore::qz_depth_engine::RawImagePair;
using GenTLCore::qz_depth_engine::StereoCameraBAAce2USB;

const int64_t kLeftClock = 1000000000;
const int64_t kRightClock = 9000000000000;

class OutsideTriggerTest : public qztest::BaslerPairTest
{
protected:
  void SetUp() override
  {
    qztest::BaslerPairTest::SetUp();
    const char* old = std::getenv("QZ_DEPTH_ENGINE_CONFIG_DIR");
    hadConfigDir = old != nullptr;
    if (old)
      oldConfigDir = old;
    setenv("QZ_DEPTH_ENGINE_CONFIG_DIR", dir.c_str(), 1);
  }
  void TearDown() override
  {
    release();
    if (hadConfigDir)
      setenv("QZ_DEPTH_ENGINE_CONFIG_DIR", oldConfigDir.c_str(), 1);
    else
      unsetenv("QZ_DEPTH_ENGINE_CONFIG_DIR");
    qztest::BaslerPairTest::TearDown();
  }

  // Both cameras on one trigger source of `rate` Hz, each with its clock far
  // from the other's and its own latency (us).
  std::unique_ptr<StereoCameraBAAce2USB> open(double rate, double leftLatencyUs, double rightLatencyUs,
                                              const std::string& both = std::string())
  {
    const std::string common = "clock = host\nvalue.Width = 64\nvalue.Height = 48\nvalue.ExposureTime = 5000\n"
                               "triggerRate = " + std::to_string(rate) + "\ntriggerWidth = 2000\n" + both;
    makeBaslerPair("U3V", "a2A2840-48ucBAS", "ace2usb",
                   common + "clockOffset = " + std::to_string(kLeftClock) +
                     "\ntriggerLatency = " + std::to_string(leftLatencyUs) + "\n",
                   common + "clockOffset = " + std::to_string(kRightClock) +
                     "\ntriggerLatency = " + std::to_string(rightLatencyUs) + "\n");
    DeviceTagBAAce2USB tag(left, right);
    return std::make_unique<StereoCameraBAAce2USB>(tag, left, right);
  }

  // The host time of the exposure start of the frames last grabbed.
  int64_t startOf(const std::shared_ptr<qzg::Device>& camera, int64_t clock)
  {
    return qzg::getInteger(camera->getRemoteNodeMap(), "ChunkTimestamp", nullptr, nullptr, true) - clock;
  }

  bool hadConfigDir = false;
  std::string oldConfigDir;
};

// Every pair holds the exposures of one pulse, started at its rising edge,
// the right one 2 ms after the left one; no trigger is lost, although the cameras' own frame rate is
// below the trigger's (the trigger alone sets the rate).
TEST_F(OutsideTriggerTest, BothCamerasExposeAtEachPulse)
{
  auto driver = open(20.0, 0, 2000, "value.AcquisitionFrameRate = 5\n");
  ASSERT_TRUE(driver->startStreaming());
  for (int i = 0; i < 4; ++i) {
    std::shared_ptr<RawImagePair> pair = grabPair(*driver, 5);
    ASSERT_NE(pair, nullptr);
    EXPECT_FLOAT_EQ(pair->exposureTime, 0.005f);
    // The pulses rise every 50 ms on the host's clock, from its 0.
    EXPECT_EQ(startOf(left, kLeftClock) % 50000000, 0);
    EXPECT_EQ(startOf(right, kRightClock) - startOf(left, kLeftClock), 2000000);
  }
  EXPECT_EQ(count(path, "triggerDropped:camL"), 0);
  EXPECT_EQ(count(path, "triggerDropped:camR"), 0);
}

// Cameras that come with their own frame rate enabled below the trigger's
// lose no pulse: the driver switches the limit off on both, so every pulse
// is paired and the right exposure stays 2 ms after the left one.
TEST_F(OutsideTriggerTest, FrameRateLimitLeftOnByTheCamerasIsSwitchedOff)
{
  auto driver = open(20.0, 0, 2000, "value.AcquisitionFrameRate = 5\nvalue.AcquisitionFrameRateEnable = 1\n");
  EXPECT_EQ(qzg::getBoolean(left->getRemoteNodeMap(), "AcquisitionFrameRateEnable", true, true), false);
  EXPECT_EQ(qzg::getBoolean(right->getRemoteNodeMap(), "AcquisitionFrameRateEnable", true, true), false);
  ASSERT_TRUE(driver->startStreaming());
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(grabPair(*driver, 5), nullptr) << "pair " << i;
    EXPECT_EQ(startOf(right, kRightClock) - startOf(left, kLeftClock), 2000000);
  }
  EXPECT_EQ(count(path, "triggerDropped:camL"), 0);
  EXPECT_EQ(count(path, "triggerDropped:camR"), 0);
}

// At 10 Hz a right camera 30 ms late still pairs (less than half of the
// nominal 15 Hz period); 40 ms late never does and restarts the streaming.
TEST_F(OutsideTriggerTest, ExposuresHalfANominalPeriodApartRestart)
{
  {
    qztest::DriverLog log("3");
    auto driver = open(10.0, 0, 30000);
    ASSERT_TRUE(driver->startStreaming());
    ASSERT_NE(grabPair(*driver, 5), nullptr) << log.text();
    EXPECT_EQ(startOf(right, kRightClock) - startOf(left, kLeftClock), 30000000);
    EXPECT_EQ(log.count("BAAce2USB", "ERROR", "Timestamps of left and right cameras differ by "), 0);
    driver.reset();
    release();
  }
  qztest::DriverLog log("3");
  auto driver = open(10.0, 0, 40000);
  ASSERT_TRUE(driver->startStreaming());
  const int64_t starts = count(path, "command:AcquisitionStart");
  EXPECT_EQ(grabPair(*driver, 3), nullptr);
  EXPECT_GE(log.count("BAAce2USB", "ERROR", "Timestamps of left and right cameras differ by "), 1) << log.text();
  // Each failed match starts both cameras again.
  EXPECT_GE(count(path, "command:AcquisitionStart"), starts + 2);
}

} // namespace
