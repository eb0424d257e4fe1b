// MultiFrame with a depth component as a consumer sees it through the
// GenTL C interface: a pair large enough that the matcher is still busy
// when the test camera delivers the next ones.
#include "cti_fixture.h"

using namespace qztest;

namespace {

constexpr uint64_t kAcquisitionMode = 0x378;
constexpr uint64_t kAcquisitionFrameCount = 0x380;
constexpr uint64_t kDepthQuality = 0x40C;

class CtiFrameCount : public CtiTest
{
protected:
  static void SetUpTestSuite()
  {
    // At High 640 x 480 with about 400 disparities: longer to match than
    // the 40 ms between the test camera's pairs at 25 Hz.
    folder = new std::string(MakeTestFolder("frames", 1280, 960, 2000.0));
    setenv("QZ_SGM_TEST_INTERFACE_DIR", folder->c_str(), 1);
  }
};

} // namespace

TEST_F(CtiFrameCount, MultiFrameWithDisparityDeliversAsManyBuffersAsFrames)
{
  WriteRegister(kComponentEnable, 0x01 | 0x04);
  WriteRegister(kMultiPartMode, 1);
  WriteRegister(kDepthQuality, 2);
  WriteRegister(kAcquisitionMode, 2);
  WriteRegister(kAcquisitionFrameCount, 3);
  ASSERT_NO_FATAL_FAILURE(StartStream(6));

  uint64_t lastTimestamp = 0;
  for (int frame = 0; frame < 3; ++frame) {
    BUFFER_HANDLE b = NextBuffer(event, 20000);
    ASSERT_NE(b, nullptr) << "buffer " << frame << " of 3 did not come";
    uint32_t parts = 0;
    ASSERT_EQ(p.DSGetNumBufferParts(ds, b, &parts), GC_ERR_SUCCESS);
    ASSERT_EQ(parts, 2u);
    EXPECT_EQ(PartInfo<uint64_t>(b, 1, BUFFER_PART_INFO_DATA_PURPOSE_ID), 8u); // disparity
    EXPECT_EQ(PartInfo<size_t>(b, 1, BUFFER_PART_INFO_WIDTH), 640u);
    uint64_t timestamp = 0;
    ASSERT_EQ(BufferInfo(b, BUFFER_INFO_TIMESTAMP, timestamp), GC_ERR_SUCCESS);
    EXPECT_GT(timestamp, lastTimestamp);
    lastTimestamp = timestamp;
    ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  }
  // The camera stopped after three frames: nothing more comes.
  EXPECT_EQ(NextBuffer(event, 1500), nullptr);
  StopStream();
  EXPECT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
}
