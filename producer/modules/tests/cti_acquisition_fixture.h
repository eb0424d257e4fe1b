// Consecutive acquisitions of the test camera through the GenTL C interface:
// starts that note the time, stops that take every buffer back, and checks
// of the capture time and the scene of delivered buffers.
#pragma once

#include "cti_fixture.h"

#include <time.h>

#include <string>

namespace qztest {

constexpr uint64_t kAcquisitionMode = 0x378;
constexpr uint64_t kAcquisitionFrameCount = 0x380;
constexpr uint64_t kLineSourceOut1 = 0x3F4;
constexpr uint64_t kDepthQuality = 0x40C;
constexpr uint64_t kDepthStaticScene = 0x434;
constexpr uint64_t kDepthDoubleShot = 0x438;

// The host's real-time clock, which the test camera stamps its pairs with.
inline uint64_t RealTimeNanoseconds()
{
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

class CtiAcquisitionTest : public CtiTest
{
protected:
  // AcquisitionStop and DSStopAcquisition; every buffer goes back to the
  // input queue and no event of the stopped acquisition is left.
  void StopAndFlush()
  {
    StopStream();
    ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
    ASSERT_EQ(p.EventFlush(event), GC_ERR_SUCCESS);
  }

  // DSStartAcquisition and AcquisitionStart; returns the time just before
  // the AcquisitionStart.
  uint64_t StartAcquisition()
  {
    EXPECT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    const uint64_t start = RealTimeNanoseconds();
    WriteRegister(kAcquisitionEnabled, 0xFFFFFFFFu);
    return start;
  }

  uint64_t Timestamp(BUFFER_HANDLE b)
  {
    uint64_t timestamp = 0;
    EXPECT_EQ(BufferInfo(b, BUFFER_INFO_TIMESTAMP, timestamp), GC_ERR_SUCCESS);
    return timestamp;
  }

  // The mean grey value of the middle row of an 8-bit image part.
  double MiddleRowMean(BUFFER_HANDLE b, uint32_t part)
  {
    const size_t width = PartInfo<size_t>(b, part, BUFFER_PART_INFO_WIDTH);
    const size_t height = PartInfo<size_t>(b, part, BUFFER_PART_INFO_HEIGHT);
    const auto* base = static_cast<const uint8_t*>(PartInfo<void*>(b, part, BUFFER_PART_INFO_BASE));
    if (!base || width == 0)
      return -1.0;
    double sum = 0.0;
    for (size_t x = 0; x < width; ++x)
      sum += base[(height / 2) * width + x];
    return sum / static_cast<double>(width);
  }

  // Takes `count` buffers and queues them again. With `start` set, each one
  // must have been captured at or after it; with `scene` 1 (dark) or 2
  // (bright), its intensity parts must show that scene.
  void TakeBuffers(int count, uint64_t start, int scene)
  {
    for (int i = 0; i < count; ++i) {
      BUFFER_HANDLE b = NextBuffer(event);
      ASSERT_NE(b, nullptr) << "buffer " << i << " of " << count << " did not come";
      if (start != 0) {
        const uint64_t captured = Timestamp(b);
        EXPECT_GE(captured, start) << "buffer " << i << " was captured "
                                   << (static_cast<double>(start) - static_cast<double>(captured)) / 1e9
                                   << " s before the start";
      }
      uint32_t parts = 0;
      ASSERT_EQ(p.DSGetNumBufferParts(ds, b, &parts), GC_ERR_SUCCESS);
      for (uint32_t part = 0; scene != 0 && part < parts; ++part) {
        if (PartInfo<uint64_t>(b, part, BUFFER_PART_INFO_DATA_PURPOSE_ID) != 1) // intensity
          continue;
        const double mean = MiddleRowMean(b, part);
        if (scene == 1)
          EXPECT_LT(mean, kSceneSplit) << "buffer " << i << " shows the bright scene";
        else
          EXPECT_GT(mean, kSceneSplit) << "buffer " << i << " shows the dark scene";
      }
      ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
    }
  }
};

} // namespace qztest
