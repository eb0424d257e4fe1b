// Streaming, grabbing and the camera-to-host time offset of the mvBlueFOX3
// pair.
#include <cameras/matrixvision/stereo_camera_mvbluefox.h>

#include <cameras/genicam/counter_pairing.h>

#include <gentlcore/os/log.h>

#include <qzg/modules/buffer.h>
#include <qzg/modules/stream.h>

#include <chrono>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "MVBlueFox";
// The right image follows the left one within this time.
const int64_t kRightTimeoutMs = 40;

// Seconds since the epoch from the system clock, which may be adjusted while running;
// refreshTimeOffset therefore measures ages with the monotonic clock instead.
double realTimeSeconds()
{
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

// The first pair after every start measures the time offset anew.
void StereoCameraMVBlueFox::onStreamingStart()
{
  lastOffsetTime = 0;
  cameraTimeOffset = 0;
}

void StereoCameraMVBlueFox::refreshTimeOffset()
{
  const double now = pairing::monotonicSeconds();
  if (now <= lastOffsetTime + 60.0)
    return;
  const double t0 = realTimeSeconds();
  qzg::callCommand(leftNodeMap, "TimestampLatch", true);
  const double t1 = realTimeSeconds();
  // The latch happened somewhere between t0 and t1, so the gap bounds the error; 10 ms or more is
  // refused, as is a system clock that stepped back. After a refusal lastOffsetTime stays as it
  // was, so the next pair tries again with the old offset still in use.
  if (t0 <= t1 && t1 - t0 < 0.01) {
    const int64_t camera = qzg::getInteger(leftNodeMap, "Timestamp", nullptr, nullptr, true, true);
    lastOffsetTime = now;
    // The middle of the interval is taken as the latch's host time. With t0 = 100.000 s, t1 =
    // 100.004 s and a camera time of 40 s the offset is 60.002 s, stored in nanoseconds.
    cameraTimeOffset = static_cast<int64_t>(((t0 + t1) / 2 - camera / 1000000000.0) * 1000000000.0);
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Determined camera to host time offset with accurary of " << t1 - t0 << " s.");
  } else {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE,
              "Cannot determine camera to host time offset, because accuracy is " << t1 - t0 << " s.");
  }
}

std::shared_ptr<RawImagePair> StereoCameraMVBlueFox::grabLocked()
{
  int64_t d = -1;
  const qzg::Buffer* left = grabNewestLeft(framePeriodsMs(frameRate, 3.0f), d);

  const qzg::Buffer* right = rightStream->grab(kRightTimeoutMs);
  int64_t f = -1;
  if (right && !right->getIsIncomplete())
    f = pairing::chunkCounter(rightNodeMap, "Counter1");
  // The right camera of this pair follows within 40 ms, so its catch-up
  // ends at the first grab that brings nothing.
  if (right && d > f) {
    int k = 0;
    // An incomplete buffer leaves f unchanged, so the loop goes on past it. With d = 12 and a
    // first right counter of 10, two more grabs reach 12 and k is 2.
    while (d > f) {
      right = rightStream->grab(kRightTimeoutMs);
      ++k;
      if (!right)
        break;
      if (!right->getIsIncomplete())
        f = pairing::chunkCounter(rightNodeMap, "Counter1");
    }
    QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Skipping " << k << " images from right camera");
  }

  // Without a left image d is -1 and the catch-up is skipped, so an incomplete right buffer can
  // still arrive here.
  if (right && right->getIsIncomplete()) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Skipping incomplete buffer from right camera");
    right = nullptr;
  } else if (right && !left) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffer from left camera.");
    return nullptr;
  }
  if (!right) {
    if (!left)
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffer from left camera.");
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffer from right camera.");
    return nullptr;
  }
  if (!countersAgree(d, f))
    return nullptr;

  double gain = 0;
  if (!pairFits(*left, *right, gain))
    return nullptr;
  refreshTimeOffset();
  // A negative offset still gives the right sum, because unsigned addition wraps around.
  const uint64_t timestamp = left->getTimestamp() + static_cast<uint64_t>(cameraTimeOffset.load());
  return makePair(*left, *right, timestamp, gain, 0x1F, !colorMode, 1);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
