// The network stereo camera streamed to depth through the whole pipeline:
// the camera as it comes, with its first output high during every exposure,
// gives disparity images.
#include "depth_fixture.h"
#include "qz_marlet_pipeline_fixture.h"

using namespace qztest;

namespace {

using QZMarletDepth = QZMarletPipelineTest;

TEST_F(QZMarletDepth, TheCameraAsItComesStreamsDisparityImages)
{
  HandlePtr<StereoCameraDevice> device = openCamera();
  ASSERT_TRUE(device);
  HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
  DisparitySink sink;
  {
    HandlePtr<StereoCamera> camera(new StereoCamera(map, device));
    HandlePtr<StereoMatcher> matcher(new StereoMatcher(map, camera));
    matcher->addListener([&](const std::shared_ptr<DisparityImage>& image) { sink.add(image); });
    map->setUInt32(Reg::ComponentEnableReg, 0x4, false);
    map->setUInt32(Reg::DepthQualityReg, 1, false); // full resolution
    map->setBool(Reg::AcqEnabledReg, true, false);
    ASSERT_TRUE(sink.waitForCount(3));
    map->setBool(Reg::AcqEnabledReg, false, false);
    camera->clearListeners();
    matcher->clearListeners();
  }
  for (size_t i = 0; i < 3; ++i) {
    std::shared_ptr<const DisparityImage> image = sink.at(i);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->disparity.getWidth(), 32);
    EXPECT_EQ(image->disparity.getHeight(), 24);
    EXPECT_EQ(image->pair->raw->lineSource & 0xffu, 2u); // Out1: ExposureActive
    EXPECT_EQ(image->pair->raw->lineStatusAll & 1u, 1u);
    EXPECT_FALSE(image->pair->raw->test);
  }
}

} // namespace
