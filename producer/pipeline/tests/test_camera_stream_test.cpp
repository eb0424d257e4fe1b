// The test camera streamed end to end through the StereoCamera.
#include "pipeline_fixture.h"
#include <support/test_set_files.h>
#include <support/testdir.h>

#include <cameras/testcamera/test_folder_scan.h>

using namespace qztest;

namespace {

// The driver of a set s in dir/sets of a 16 x 12 grey pair (right image
// 100 brighter) with the parameter text; empty when it cannot be opened.
HandlePtr<StereoCameraDevice> openSet(const TestDir& dir, const std::string& parameters)
{
  qztest::writePnm(dir.path("sets/s/left.pgm"), 16, 12, 1, 0);
  qztest::writePnm(dir.path("sets/s/right.pgm"), 16, 12, 1, 100);
  qztest::writeText(dir.path("sets/s/left_param.txt"), parameters);
  auto tags = scanTestFolder(dir.path("sets/"));
  return tags.size() == 1 ? tags[0]->createDevice() : HandlePtr<StereoCameraDevice>();
}

} // namespace

TEST(TestCameraStream, ImageSetIsStreamedAsRectifiedPairs)
{
  TestDir dir;
  // One camera without a number: an ideal pair whose images need no warping.
  HandlePtr<StereoCameraDevice> device =
      openSet(dir, "camera.A=[100 0 8; 0 100 6; 0 0 1]\ncamera.width=16\ncamera.height=12\ncamera.rho=10\n"
                   "camera.exposure_time=0.01\n");
  ASSERT_TRUE(device);
  HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
  PairSink sink;
  {
    StereoCamera camera(map, device);
    camera.addListener(sink.listener());
    EXPECT_EQ(map->getString(Reg::DeviceModelName), "qz_test");
    EXPECT_EQ(map->getString(Reg::DeviceUserID), "s");
    EXPECT_EQ(map->getUInt32(Reg::DeviceTLTypeReg), 5u);
    EXPECT_EQ(map->getUInt32(Reg::HeightMaxReg), 24u);
    EXPECT_FLOAT_EQ(map->getFloat32(Reg::ExposureTimeReg), 10000.0f);
    EXPECT_TRUE(map->getBool(Reg::QzCalibrationAvailableReg));
    EXPECT_FALSE(map->getBool(Reg::QzCalibrationChangeableReg));
    EXPECT_FLOAT_EQ(map->getFloat32(Reg::BaselineReg), 0.1f);

    map->setFloat32(Reg::AcquisitionFrameRateReg, 100.0f, false);
    map->setBool(Reg::AcqEnabledReg, true, false);
    ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count >= 3; }));
    map->setBool(Reg::AcqEnabledReg, false, false);
    camera.clearListeners();
  }
  auto pair = sink.last();
  ASSERT_TRUE(pair);
  EXPECT_TRUE(pair->raw->test);
  EXPECT_FLOAT_EQ(pair->raw->exposureTime, 0.01f);
  ASSERT_EQ(pair->left->getWidth(), 16);
  EXPECT_EQ((*pair->left)[0][0][5], 5); // copied: the set is rectified already
  EXPECT_EQ((*pair->right)[0][0][5], 105);
  EXPECT_FLOAT_EQ(pair->focalLength, 100.0f);
  // Paced by the frame rate: 100 Hz, 10 ms apart.
  std::lock_guard<std::mutex> lock(sink.mutex);
  const auto& pairs = sink.pairs;
  EXPECT_GE(pairs[1]->raw->timestamp - pairs[0]->raw->timestamp, 9000000u);
}

// A set whose focal length gives no depth range opens without a calibration
// (so that depth pairs never reach the matcher), and the log says why.
TEST(TestCameraStream, SetWithoutAPositiveFocalLengthOpensWithoutCalibration)
{
  TestDir dir;
  HandlePtr<StereoCameraDevice> device =
      openSet(dir, "camera.A=[0 0 8; 0 0 6; 0 0 1]\ncamera.width=16\ncamera.height=12\ncamera.rho=10\n");
  ASSERT_TRUE(device);
  HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
  LogFile log("2");
  StereoCamera camera(map, device);
  EXPECT_FALSE(map->getBool(Reg::QzCalibrationAvailableReg));
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BaselineReg), 0.0f);
  EXPECT_EQ(log.count("ERROR", "Calibration is invalid: Focal length must be positive and finite"), 1)
      << log.text();
}
