// A pair of mvBlueFOX3 cameras streamed end to end through the StereoCamera:
// the simulated cameras' wired frames become rectified pairs with the
// calibration kept in the left camera's "UserFile".
#include <support/mv_pair_fixture.h>
#include "pipeline_fixture.h"

#include <cameras/matrixvision/device_tag_mvbluefox.h>

using namespace qztest;

namespace {

using MVPairStream = qzcamtest::MVPairTest;

TEST_F(MVPairStream, WiredFramesAreStreamedAsRectifiedPairs)
{
  // The doubled backslash keeps a literal backslash and n in the text, so the whole calibration
  // stays on one line of the configuration; only the newline appended below ends it.
  const std::string calibration =
    "camera.0.A=[50 0 32; 0 50 24; 0 0 1]\\ncamera.0.R=[1 0 0; 0 1 0; 0 0 1]\\ncamera.0.T=[0 0 0]\\n"
    "camera.0.width=64\\ncamera.0.height=48\\n"
    "camera.1.A=[50 0 32; 0 50 24; 0 0 1]\\ncamera.1.R=[1 0 0; 0 1 0; 0 0 1]\\ncamera.1.T=[-0.1 0 0]\\n"
    "camera.1.width=64\\ncamera.1.height=48\\n";
  writePair(false, "file.UserFile = " + calibration + "\n");
  cameras = allCameras();
  std::vector<HandlePtr<DeviceTagQZST>> tags = GenTLCore::qz_depth_engine::discoverMVBlueFoxPairs(cameras);
  ASSERT_EQ(tags.size(), 1u);
  HandlePtr<StereoCameraDevice> device = tags[0]->createDevice();
  ASSERT_TRUE(device);
  HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
  // Declared outside the camera's scope: the listener holds a pointer to the sink, which must
  // outlive the camera even when an assertion leaves the test early.
  PairSink sink;
  {
    StereoCamera camera(map, device);
    camera.addListener(sink.listener());
    EXPECT_EQ(map->getString(Reg::DeviceModelName).substr(0, 14), "qz_kelvore 100");
    EXPECT_EQ(map->getUInt32(Reg::DeviceTLTypeReg), 4u);
    // Twice the 48 rows of one camera, as the two images count together.
    EXPECT_EQ(map->getUInt32(Reg::HeightMaxReg), 96u);
    EXPECT_TRUE(map->getBool(Reg::QzCalibrationAvailableReg));
    EXPECT_TRUE(map->getBool(Reg::QzCalibrationChangeableReg));

    map->setBool(Reg::AcqEnabledReg, true, false);
    // Pairs can keep coming while the test waits, so the count may pass 3 before it is read.
    ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count >= 3; }));
    map->setBool(Reg::AcqEnabledReg, false, false);
    camera.clearListeners();
  }
  auto pair = sink.last();
  ASSERT_TRUE(pair);
  EXPECT_FALSE(pair->raw->test);
  ASSERT_EQ(pair->left->getWidth(), 64);
  ASSERT_EQ(pair->left->getHeight(), 48);
  // The focal length is the 50 in both matrices A; the baseline is the 0.1 between the T of the
  // two cameras.
  EXPECT_FLOAT_EQ(pair->focalLength, 50.0f);
  EXPECT_NEAR(pair->baseline, 0.1f, 1e-6);
}

} // namespace
