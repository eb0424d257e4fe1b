// The network stereo camera streamed end to end through the StereoCamera:
// the simulated camera's combined images become rectified pairs with the
// calibration the camera reports.
#include "qz_marlet_pipeline_fixture.h"

using namespace qztest;

namespace {

using QZMarletStream = QZMarletPipelineTest;

TEST_F(QZMarletStream, CombinedImagesAreStreamedAsRectifiedPairs)
{
  // The extra line is appended to the fixture's configuration, which sets the sizes and
  // calibration expected below.
  HandlePtr<StereoCameraDevice> device = openCamera("frameInterval = 5\n");
  ASSERT_TRUE(device);
  HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
  PairSink sink;
  {
    StereoCamera camera(map, device);
    camera.addListener(sink.listener());
    EXPECT_EQ(map->getString(Reg::DeviceModelName), "qz_marlet 4000");
    EXPECT_EQ(map->getString(Reg::DeviceVersion), "21.04.0");
    EXPECT_EQ(map->getUInt32(Reg::DeviceTLTypeReg), 0u);
    // Left and right image of 24 rows each: 2 x 24 = 48.
    EXPECT_EQ(map->getUInt32(Reg::HeightMaxReg), 48u);
    EXPECT_TRUE(map->getBool(Reg::GevImplementedReg));
    EXPECT_TRUE(map->getBool(Reg::PtpImplementedReg));
    EXPECT_TRUE(map->getBool(Reg::QzCalibrationAvailableReg));
    // The calibration comes from the camera itself here, so it is available but not changeable.
    EXPECT_FALSE(map->getBool(Reg::QzCalibrationChangeableReg));

    map->setBool(Reg::AcqEnabledReg, true, false);
    ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count >= 3; }));
    map->setBool(Reg::AcqEnabledReg, false, false);
    camera.clearListeners();
  }
  // The sink shares ownership of the pairs, so the last one can still be read after the camera is
  // destroyed.
  auto pair = sink.last();
  ASSERT_TRUE(pair);
  EXPECT_FALSE(pair->raw->test);
  // The configured ExposureTime of 8000 is in microseconds: 8000 / 1e6 = 0.008 s.
  EXPECT_FLOAT_EQ(pair->raw->exposureTime, 0.008f);
  ASSERT_EQ(pair->left->getWidth(), 32);
  ASSERT_EQ(pair->left->getHeight(), 24);
  EXPECT_FLOAT_EQ(pair->focalLength, 40.0f);
  EXPECT_NEAR(pair->baseline, 0.1f, 1e-6);
}

} // namespace
