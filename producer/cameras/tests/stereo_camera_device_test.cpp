/*
 * Pins down what StereoCameraDevice answers for optional feature groups that a driver does not
 * implement. MinimalDevice overrides the basic calls with fixed values and none of the optional
 * ones, so what the test reads about PTP, triggers, HDR, the sequencer and the like comes from the
 * base class. The test first asks what is supported, then reads limits into variables that hold
 * other values, and last calls setters and checks that they had no effect.
 */
#include <cameras/stereo_camera_device.h>

#include <gtest/gtest.h>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

// A driver that implements only what every family must.
class MinimalDevice : public StereoCameraDevice
{
public:
  HandlePtr<DeviceTagQZST> getDeviceTag() override { return HandlePtr<DeviceTagQZST>(); }
  int getTLType() override { return 0; }
  uint32_t getTLVersion() override { return 0; }
  uint64_t getLinkSpeed() override { return 0; }
  const gutil::Properties& getCalibration() override { return calibration; }
  int getWidth() override { return 640; }
  int getHeight() override { return 480; }
  uint64_t getTimestampLatchValue() override { return 0; }
  // The range collapses to a single value: min and max are both set to 25, and the same number is
  // returned.
  float getFrameRate(float& min, float& max) override { return min = max = 25.0f; }
  void setFrameRate(float) override {}
  float getExposureTime(float& min, float& max) override { return min = max = 0.005f; }
  void setExposureTime(float) override {}
  float getGain(float& min, float& max) override { return min = max = 0.0f; }
  void setGain(float) override {}
  float getGamma(float& min, float& max) override { return min = max = 1.0f; }
  void setGamma(float) override {}
  bool isColorCamera() override { return false; }
  bool getColorMode() override { return false; }
  void setColorMode(bool) override {}
  bool getBalanceWhiteAuto() override { return false; }
  void setBalanceWhiteAuto(bool) override {}
  float getBalanceRatio(bool, float& min, float& max) override { return min = max = 1.0f; }
  void setBalanceRatio(bool, float) override {}
  bool startStreaming() override { return true; }
  void stopStreaming() override {}
  std::shared_ptr<RawImagePair> grabImagePair() override { return nullptr; }

  // getCalibration() hands out a reference to this member, so it must live as long as the device.
  gutil::Properties calibration;
};

} // namespace

TEST(StereoCameraDevice, OptionalGroupsAnswerNotSupported)
{
  // This compiles only while MinimalDevice implements each pure virtual method of the base class;
  // a new one there needs an override above as well.
  MinimalDevice device;
  EXPECT_FALSE(device.isTestDevice());
  EXPECT_TRUE(device.isSystemReady());
  EXPECT_FALSE(device.isCalibrationChangeable());
  EXPECT_EQ(device.getLineInCount(), 0);
  EXPECT_EQ(device.getLineOutCount(), 0);
  EXPECT_FALSE(device.isLinkThroughputLimitSupported());
  EXPECT_FALSE(device.isGevSupported());
  EXPECT_FALSE(device.isPtpSupported());
  EXPECT_FALSE(device.isTriggerSupported());
  EXPECT_FALSE(device.isAutoExposureSupported());
  EXPECT_FALSE(device.isHdrSupported());
  EXPECT_FALSE(device.isSequencerSupported());
  EXPECT_FALSE(device.isSequencerEnabled());
  EXPECT_EQ(device.getPtpStatus(), 2); // Disabled, also without PTP
  EXPECT_EQ(device.initHdrSequence(), 0);

  // Limits come back as 0, whatever the caller's variables held.
  uint32_t umin = 7, umax = 7;
  EXPECT_EQ(device.getLinkThroughputLimit(umin, umax), 0u);
  EXPECT_EQ(umin, 0u);
  EXPECT_EQ(umax, 0u);
  int imin = 7, imax = 7;
  EXPECT_EQ(device.getPacketDelay(imin, imax), 0);
  EXPECT_EQ(imin, 0);
  EXPECT_EQ(imax, 0);
  // A factor of 1 means no decimation. Both variables hold 0 from the call before, so finding 1 in
  // them shows that this call wrote them.
  EXPECT_EQ(device.getDecimation(imin, imax), 1);
  EXPECT_EQ(imin, 1);
  EXPECT_EQ(imax, 1);
  float delayMax = 7.0f;
  EXPECT_EQ(device.getTriggerDelay(delayMax), 0.0f);
  EXPECT_EQ(delayMax, 0.0f);

  // Setters of unsupported features are accepted and change nothing.
  const float times[] = {0.01f};
  // The count of 1 has to match the length of the array, which is passed as a bare pointer.
  device.setSequencerExposures(1, times);
  device.enableSequencer();
  EXPECT_FALSE(device.isSequencerEnabled());
  device.setPtpEnable(true);
  EXPECT_FALSE(device.getPtpEnable());
  device.setLinkThroughputLimitMode(true);
  EXPECT_FALSE(device.getLinkThroughputLimitMode());
  device.setLineSource(0, 1);
  EXPECT_EQ(device.getLineSource(0), 0);
  EXPECT_NO_THROW(device.storeCalibration(gutil::Properties()));
}
