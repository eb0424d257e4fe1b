// Streaming, grabbing and the sequencer switch of the mvBlueCOUGAR pair.
#include <cameras/matrixvision/stereo_camera_mvbluecougar.h>

#include <cameras/genicam/counter_pairing.h>
#include <cameras/genicam/pair_ptp.h>

#include <gentlcore/os/log.h>

#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>


namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// The tag that this driver's grab, pairing and sequencer messages are logged under.
const char* const kLogTag = "MVBlueCougar";

} // namespace

void StereoCameraMVBlueCougar::onStreamingStart()
{
  pendingLeft = nullptr;
  pendingRight = nullptr;
}

void StereoCameraMVBlueCougar::stopStreaming()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  // The pending pointers refer to buffers of the streams that the base class is about to close, so
  // they are dropped first. The mutex is recursive, so the base can lock it again.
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
    // switchSequencer restarts the acquisition in place without calling onStreamingStart, so the
    // old buffers have to be forgotten here.
    pendingLeft = nullptr;
    pendingRight = nullptr;
    switchSequencer(on, seconds);
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot change sequencer mode: " << e.what());
    // Stopping can throw as well; the inner handler keeps that exception from reaching the caller.
    try {
      stopStreaming();
    } catch (const std::exception& stop) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, stop.what());
    }
  }
}

std::shared_ptr<RawImagePair> StereoCameraMVBlueCougar::grabLocked()
{
  const int32_t timeout = framePeriodsMs(frameRate, 3.0f);

  int64_t d = -1;
  pendingLeft = grabNewestLeft(timeout, d);

  // The counter of a right image kept from the last call is read again from its chunk data; -1
  // stands for no image.
  int64_t f = pendingRight ? pairing::chunkCounter(rightNodeMap, "Counter1") : -1;
  pendingRight = pairing::catchUpRight(*rightStream, rightNodeMap, pendingRight, timeout, d, f, kLogTag);

  if (!pairing::bothGrabbed(kLogTag, pendingLeft, pendingRight, triggerMode))
    return nullptr;
  // On disagreement countersAgree restarts the streaming, which clears both pending pointers, so
  // neither buffer may be touched after it.
  if (!countersAgree(d, f))
    return nullptr;

  // From here on both buffers are used up, unless an exception keeps them.
  std::shared_ptr<RawImagePair> pair;
  double gain = 0;
  if (pairFits(*pendingLeft, *pendingRight, gain)) {
    const uint64_t timestamp = pendingLeft->getTimestamp();
    if (ptpEnable)
      warnTimestampGap(kLogTag, timestamp, pendingRight->getTimestamp());
    pair = makePair(*pendingLeft, *pendingRight, timestamp, gain, 0x7F, colorMode ? monochromeOnly : true,
                    downscale);
  }
  // A pair that pairFits refused is dropped here too, so the next call starts with fresh images.
  pendingLeft = nullptr;
  pendingRight = nullptr;
  return pair;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
