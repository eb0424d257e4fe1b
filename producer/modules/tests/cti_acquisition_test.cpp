// Acquisitions one after the other, as a consumer runs them through the
// GenTL C interface: nothing captured before an AcquisitionStart is
// delivered after it, whatever was still in the pipeline at the stop.
#include "cti_acquisition_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace qztest;

namespace {

constexpr uint32_t kSceneWidth = 320;

// Acquisitions that restart at once find pairs in every queue of the
// pipeline and a match in hand.
class CtiAcquisition : public CtiAcquisitionTest
{
protected:
  static void SetUpTestSuite()
  {
    folder = new std::string(MakeTwoSceneFolder("acquisitions", kSceneWidth, 240, 300.0));
    setenv("QZ_SGM_TEST_INTERFACE_DIR", folder->c_str(), 1);
  }
};

struct CountCase
{
  const char* name;
  uint32_t mode;         // AcquisitionMode of the second acquisition
  uint32_t frames;       // buffers it delivers
  uint32_t depthQuality; // of the second acquisition; the first runs at High (2)
};

class CtiAcquisitionCount : public CtiAcquisition, public ::testing::WithParamInterface<CountCase>
{
};

} // namespace

// What is still in the pipeline when the device's AcquisitionStop returns is
// never handed to a buffer: from then on the count of started buffers
// stands still, though the stream keeps running.
TEST_F(CtiAcquisition, NothingIsHandedOverAfterTheDeviceStopReturns)
{
  WriteRegister(kComponentEnable, 0x01 | 0x04);
  ASSERT_NO_FATAL_FAILURE(StartStream(8));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round > 0)
      WriteRegister(kAcquisitionEnabled, 0xFFFFFFFFu);
    ASSERT_NO_FATAL_FAILURE(TakeBuffers(2, 0, 0));
    WriteRegister(kAcquisitionEnabled, 0);
    const uint64_t started = StreamInfo(STREAM_INFO_NUM_STARTED);
    // Time for a late hand-over to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(StreamInfo(STREAM_INFO_NUM_STARTED), started);
    BUFFER_HANDLE b = nullptr;
    while ((b = NextBuffer(event, 0)) != nullptr)
      ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  }
  EXPECT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// After a Continuous acquisition that stops with pairs in flight, SingleFrame
// and MultiFrame deliver exactly their frames, all captured after the start
// and at the depth size of the new acquisition.
TEST_P(CtiAcquisitionCount, DeliversOnlyTheFramesOfTheNewAcquisition)
{
  const CountCase& c = GetParam();
  WriteRegister(kComponentEnable, 0x01 | 0x04);
  WriteRegister(kMultiPartMode, 1);
  WriteRegister(kDepthQuality, 2);
  ASSERT_NO_FATAL_FAILURE(StartStream(6));
  ASSERT_NO_FATAL_FAILURE(TakeBuffers(3, 0, 0));
  ASSERT_NO_FATAL_FAILURE(StopAndFlush());

  WriteRegister(kAcquisitionMode, c.mode);
  WriteRegister(kAcquisitionFrameCount, c.frames);
  WriteRegister(kDepthQuality, c.depthQuality);
  const uint64_t start = StartAcquisition();
  for (uint32_t frame = 0; frame < c.frames; ++frame) {
    BUFFER_HANDLE b = NextBuffer(event);
    ASSERT_NE(b, nullptr) << "buffer " << frame << " of " << c.frames << " did not come";
    EXPECT_GE(Timestamp(b), start) << "buffer " << frame << " was captured before the start";
    uint32_t parts = 0;
    ASSERT_EQ(p.DSGetNumBufferParts(ds, b, &parts), GC_ERR_SUCCESS);
    ASSERT_EQ(parts, 2u);
    EXPECT_EQ(PartInfo<size_t>(b, 1, BUFFER_PART_INFO_WIDTH), kSceneWidth / c.depthQuality) << "buffer " << frame;
    ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  }
  // The camera stopped after the last frame: nothing more comes.
  EXPECT_EQ(NextBuffer(event, 1500), nullptr);
  StopStream();
  EXPECT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Modes, CtiAcquisitionCount,
                         ::testing::Values(CountCase{"SingleFrameAtMedium", 0, 1, 4},
                                           CountCase{"MultiFrameAtHigh", 2, 3, 2}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

namespace {

struct SceneCase
{
  const char* name;
  uint32_t multiPartMode; // 1: SynchronizedComponents
  bool doubleShot;
  bool staticScene;
};

class CtiAcquisitionScene : public CtiAcquisition, public ::testing::WithParamInterface<SceneCase>
{
};

} // namespace

// The scene is switched between Continuous acquisitions that restart at
// once: every buffer of an acquisition shows its own scene and was captured
// after its start, also with double shots and static-scene accumulation.
TEST_P(CtiAcquisitionScene, EveryBufferShowsTheSceneOfItsAcquisition)
{
  const SceneCase& c = GetParam();
  WriteRegister(kComponentEnable, 0x01 | 0x04);
  WriteRegister(kMultiPartMode, c.multiPartMode);
  WriteRegister(kDepthDoubleShot, c.doubleShot ? 1 : 0);
  WriteRegister(kDepthStaticScene, c.staticScene ? 1 : 0);
  WriteRegister(kLineSourceOut1, 0);
  ASSERT_NO_FATAL_FAILURE(StartStream(6));
  ASSERT_NO_FATAL_FAILURE(TakeBuffers(3, 0, 0));
  for (uint32_t round = 1; round <= 3; ++round) {
    ASSERT_NO_FATAL_FAILURE(StopAndFlush());
    const uint32_t scene = round & 1u;
    WriteRegister(kLineSourceOut1, scene); // Low: the dark scene, High: the bright one
    const uint64_t start = StartAcquisition();
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(TakeBuffers(4, start, scene == 1 ? 2 : 1));
  }
  StopStream();
  EXPECT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Paths, CtiAcquisitionScene,
                         ::testing::Values(SceneCase{"SynchronizedComponents", 1, false, false},
                                           SceneCase{"SeparateComponents", 0, false, false},
                                           SceneCase{"DoubleShot", 1, true, false},
                                           SceneCase{"StaticScene", 1, false, true}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

namespace {

constexpr uint64_t kAcquisitionFrameRate = 0x384;

class CtiFrameRate : public CtiAcquisitionTest
{
protected:
  void WriteFrameRate(float hz)
  {
    uint32_t bits = 0;
    std::memcpy(&bits, &hz, sizeof bits);
    WriteRegister(kAcquisitionFrameRate, bits);
  }
};

} // namespace

// Rates far below the device's minimum can be written through the port. The
// camera delivers its first pair at once, then waits for a frame time decades
// away: a new rate ends that wait.
TEST_F(CtiFrameRate, ANewRateEndsTheWaitForALowRate)
{
  WriteRegister(kComponentEnable, 0x01);
  WriteFrameRate(1e-9f);
  ASSERT_NO_FATAL_FAILURE(StartStream(4));
  ASSERT_NO_FATAL_FAILURE(TakeBuffers(1, 0, 0));
  WriteFrameRate(25.0f);
  ASSERT_NO_FATAL_FAILURE(TakeBuffers(3, 0, 0));
  StopStream();
  EXPECT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
}

// Closing the device does not wait for that frame time either.
TEST_F(CtiFrameRate, CloseDoesNotWaitForALowRate)
{
  WriteRegister(kComponentEnable, 0x01);
  WriteFrameRate(1e-9f);
  ASSERT_NO_FATAL_FAILURE(StartStream(4));
  ASSERT_NO_FATAL_FAILURE(TakeBuffers(1, 0, 0));
  ASSERT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DSClose(ds), GC_ERR_SUCCESS);
  ds = nullptr;
  EXPECT_EQ(p.DevClose(dev), GC_ERR_SUCCESS);
  dev = nullptr;
}
