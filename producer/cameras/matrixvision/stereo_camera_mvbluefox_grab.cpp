// Streaming, grabbing and the camera-to-host time offset of the mvBlueFOX3
// pair.
#include <cameras/matrixvision/stereo_camera_mvbluefox.h>

#include <gentlcore/os/log.h>

#include <GenICam/GCException.h>

#include <qzg/modules/buffer.h>
#include <qzg/modules/stream.h>

#include <chrono>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "MVBlueFox";
// The right image follows the left one within this time.
const int64_t kRightTimeoutMs = 40;

double monotonicSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
  const double now = monotonicSeconds();
  if (now <= lastOffsetTime + 60.0)
    return;
  const double t0 = realTimeSeconds();
  qzg::callCommand(leftNodeMap, "TimestampLatch", true);
  const double t1 = realTimeSeconds();
  if (t0 <= t1 && t1 - t0 < 0.01) {
    const int64_t camera = qzg::getInteger(leftNodeMap, "Timestamp", nullptr, nullptr, true, true);
    lastOffsetTime = now;
    cameraTimeOffset = static_cast<int64_t>(((t0 + t1) / 2 - camera / 1000000000.0) * 1000000000.0);
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Determined camera to host time offset with accurary of " << t1 - t0 << " s.");
  } else {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE,
              "Cannot determine camera to host time offset, because accuracy is " << t1 - t0 << " s.");
  }
}

std::shared_ptr<RawImagePair> StereoCameraMVBlueFox::grabImagePair()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  if (!leftStream || !rightStream) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Streaming is not running.");
    return nullptr;
  }
  try {
    const qzg::Buffer* left = leftStream->grab(framePeriodsMs(frameRate, 3.0f));
    const int32_t waiting = leftStream->getNumWaitingBuffers();
    if (waiting > 0) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Skipping " << waiting << " images from left camera");
      for (int32_t i = 0; i < waiting; ++i) {
        const qzg::Buffer* next = leftStream->grab(0);
        if (next)
          left = next;
      }
      lastCounter += waiting;
    }

    int64_t d = -1;
    if (left && left->getIsIncomplete()) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Skipping incomplete buffer from left camera");
      left = nullptr;
    } else if (left) {
      d = chunkCounter(leftNodeMap, "Counter1") + 1;
    }

    const qzg::Buffer* right = rightStream->grab(kRightTimeoutMs);
    int64_t f = -1;
    if (right && !right->getIsIncomplete())
      f = chunkCounter(rightNodeMap, "Counter1");
    if (right && d > f) {
      int k = 0;
      while (d > f) {
        right = rightStream->grab(kRightTimeoutMs);
        ++k;
        if (!right)
          break;
        if (!right->getIsIncomplete())
          f = chunkCounter(rightNodeMap, "Counter1");
      }
      QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Skipping " << k << " images from right camera");
    }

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
    if (d != f) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR,
                "Left buffer has frame counter " << d << " and right buffer has frame counter " << f
                                                 << ". Trying to restart streaming.");
      startStreaming();
      return nullptr;
    }
    if (d != lastCounter + 1)
      QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Last frame had counter " << lastCounter << " and this frame " << d);
    lastCounter = d;

    double gain = 0;
    if (!pairFits(*left, *right, gain))
      return nullptr;
    refreshTimeOffset();
    const uint64_t timestamp = left->getTimestamp() + static_cast<uint64_t>(cameraTimeOffset.load());
    return makePair(*left, *right, timestamp, gain, 0x1F, !colorMode, 1);
  } catch (const GenICam::GenericException& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffers: " << e.GetDescription());
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffers: " << e.what());
  }
  return nullptr;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
