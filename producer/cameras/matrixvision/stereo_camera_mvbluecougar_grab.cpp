// Streaming, grabbing and the sequencer switch of the mvBlueCOUGAR pair.
#include <cameras/matrixvision/stereo_camera_mvbluecougar.h>


#include <gentlcore/os/log.h>

#include <GenICam/GCException.h>

#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>

#include <chrono>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "MVBlueCougar";

double monotonicSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void StereoCameraMVBlueCougar::onStreamingStart()
{
  pendingLeft = nullptr;
  pendingRight = nullptr;
}

void StereoCameraMVBlueCougar::stopStreaming()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  pendingLeft = nullptr;
  pendingRight = nullptr;
  StereoCameraMVPair::stopStreaming();
}

void StereoCameraMVBlueCougar::enableSequencer() { changeSequencer(true, 0); }
void StereoCameraMVBlueCougar::disableSequencer(float seconds) { changeSequencer(false, seconds); }

void StereoCameraMVBlueCougar::changeSequencer(bool on, float seconds)
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  try {
    pendingLeft = nullptr;
    pendingRight = nullptr;
    switchSequencer(on, seconds);
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot change sequencer mode: " << e.what());
    try {
      stopStreaming();
    } catch (const std::exception& stop) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, stop.what());
    }
  }
}

std::shared_ptr<RawImagePair> StereoCameraMVBlueCougar::grabImagePair()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  if (!leftStream || !rightStream) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Streaming is not running.");
    return nullptr;
  }
  try {
    const int32_t timeout = framePeriodsMs(frameRate, 3.0f);

    pendingLeft = leftStream->grab(timeout);
    const int32_t waiting = leftStream->getNumWaitingBuffers();
    if (waiting > 0) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Skipping " << waiting << " images from left camera");
      for (int32_t i = 0; i < waiting; ++i) {
        const qzg::Buffer* next = leftStream->grab(0);
        if (next)
          pendingLeft = next;
      }
      lastCounter += waiting;
    }

    int64_t d = -1;
    if (pendingLeft && pendingLeft->getIsIncomplete()) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Skipping incomplete buffer from left camera");
      pendingLeft = nullptr;
    } else if (pendingLeft) {
      d = chunkCounter(leftNodeMap, "Counter1") + 1;
    }

    int64_t f = pendingRight ? chunkCounter(rightNodeMap, "Counter1") : -1;
    const double start = monotonicSeconds();
    while (d > f) {
      pendingRight = rightStream->grab(timeout);
      if (pendingRight && pendingRight->getIsIncomplete()) {
        QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Skipping incomplete buffer from right camera");
        pendingRight = nullptr;
      } else if (pendingRight) {
        f = chunkCounter(rightNodeMap, "Counter1");
      }
      if (monotonicSeconds() - start > 1.0)
        break;
    }

    if (!pendingLeft) {
      if (!triggerMode) {
        QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffer from left camera.");
        if (!pendingRight)
          QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffer from right camera.");
      }
      return nullptr;
    }
    if (!pendingRight) {
      if (!triggerMode)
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

    // From here on both buffers are used up, unless an exception keeps them.
    std::shared_ptr<RawImagePair> pair;
    double gain = 0;
    if (pairFits(*pendingLeft, *pendingRight, gain)) {
      const uint64_t timestamp = pendingLeft->getTimestamp();
      if (ptpEnable) {
        const uint64_t other = pendingRight->getTimestamp();
        const uint64_t difference = timestamp > other ? timestamp - other : other - timestamp;
        if (difference > 10000000u)
          QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN,
                    "Timestamp of corresponding images differs by " << difference / 1000000.0 << " ms");
      }
      pair = makePair(*pendingLeft, *pendingRight, timestamp, gain, 0x7F, colorMode ? monochromeOnly : true,
                      downscale);
    }
    pendingLeft = nullptr;
    pendingRight = nullptr;
    return pair;
  } catch (const GenICam::GenericException& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffers: " << e.GetDescription());
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffers: " << e.what());
  }
  return nullptr;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
