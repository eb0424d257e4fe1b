// The process thread: collects and fuses HDR exposure series, rectifies
// the pairs that a listener would use, runs the exposure control, publishes
// the pair and ends single-frame and multi-frame acquisitions.
#include <pipeline/stereo_camera.h>
#include <pipeline/exposure/exposure_device.h>
#include <pipeline/exposure/hdr_exposure_mode.h>

#include <gentlcore/os/log.h>
#include <gutil/thread.h>
#include <gutil/threadname.h>
#include <gutil/workerbudget.h>

#include <cstring>
#include <exception>
#include <iomanip>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "StereoCam";

// Driver state that the thread reads once when it starts. A query that
// fails is logged and its default kept, so that the thread always runs.
struct ProcessStart
{
  bool deviceAutoExposure = false;
  bool sequencerEnabled = false;
  float savedExposureTime = 0.0f;
  float savedGain = 0.0f;
};

ProcessStart queryProcessStart(StereoCameraDevice& device)
{
  ProcessStart start;
  try {
    start.deviceAutoExposure = device.isAutoExposureSupported();
    start.sequencerEnabled = device.isSequencerEnabled();
    float min = 0.0f, max = 0.0f;
    start.savedExposureTime = device.getExposureTime(min, max);
    start.savedGain = device.getGain(min, max);
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
  }
  return start;
}

void copyImage(gimage::Image<unsigned char>& target, const gimage::Image<unsigned char>& source)
{
  target.setSize(source.getWidth(), source.getHeight(), source.getDepth());
  const long n = source.getWidth() * source.getHeight();
  for (int p = 0; p < source.getDepth() && n > 0; ++p)
    std::memcpy(target[p][0], source[p][0], static_cast<size_t>(n));
}

} // namespace

void StereoCamera::processThread()
{
  gutil::setCurrentThreadName("stereo_camera_process");
  const ProcessStart start = queryProcessStart(*device);
  CameraExposureDevice exposureDevice(*device, *registerMap);
  HdrExposureMode hdr(hdrSequenceLength, start.sequencerEnabled, start.savedExposureTime, start.savedGain, listeners,
                      [this] { rawQueue.drain(); });
  uint32_t lastOut1Source = 256;
  uint64_t lastEpoch = 0;

  while (running) {
    try {
      std::shared_ptr<const RawImagePair> raw = rawQueue.pop();
      if (!raw || !streaming || !acquisitions->isCurrent(raw->acquisition))
        continue;
      // HDR without a sequencer runs as Continuous, unless the cameras
      // control their exposure (and their HDR) themselves.
      const uint32_t requestedMode = exposureControl.exposureAuto;
      const uint32_t exposureMode = start.deviceAutoExposure ? requestedMode : hdr.effectiveMode(requestedMode);
      const bool series = !start.deviceAutoExposure && exposureMode == ExposureAutoHDR;
      // A pair that no listener would use is not processed; it waits aside
      // (the newest one) until a listener is ready. Every pair of a series
      // counts.
      const uint64_t readySeen = parking->readyCalls();
      if (!series && !pairWanted(*raw) && parking->park(raw, readySeen))
        continue;
      const uint64_t epoch = raw->acquisition;
      if (IsLogLevel(LOG_LEVEL_TRACE)) {
        QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE,
                  "Started working on raw images ts=" << raw->timestamp / 1000000000u << "." << std::setw(9)
                                                      << std::setfill('0') << raw->timestamp % 1000000000u);
      }
      const uint32_t out1Source = raw->lineSource & 0xFFu;
      // A series never spans two acquisitions.
      if (out1Source != lastOut1Source || epoch != lastEpoch) {
        hdr.clearSeries();
        lastOut1Source = out1Source;
        lastEpoch = epoch;
      }
      registerMap->setUInt32(StereoRegister::LineStatusAllReg, raw->lineStatusAll, true);
      if (!start.deviceAutoExposure && !exposureControl.checkSync(*raw))
        continue;

      if (series) {
        raw = hdr.seriesStep(exposureDevice, exposureControl, raw);
        if (!raw)
          continue;
      }

      auto rectified = std::make_shared<RectifiedImagePair>(pool, raw);
      rectified->calibrationError = static_cast<float>(calibration.processImages(raw, rectified->calibrationImage));
      rectified->calibrationDataCollected = calibration.getEngine().isReadyToCalculate();
      rectify(*raw, *rectified);

      if (start.deviceAutoExposure) {
        exposureControl.deviceStep(exposureDevice, *raw, *rectified);
      } else if (exposureMode == ExposureAutoHDR) {
        exposureControl.hdrStep(*rectified);
      } else {
        if (hdr.isSequencerEnabled())
          hdr.endStep(exposureDevice, exposureControl, exposureMode);
        exposureControl.softwareStep(exposureDevice, *raw, *rectified, exposureMode);
      }

      QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Providing images to stream object");
      frameHeld = false;
      listeners.publish(rectified);

      // A pair that a later one completes is not a frame of its own.
      if (!frameHeld)
        countFrame(epoch);
    } catch (const std::exception& e) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    }
  }
  running = false;
}

void StereoCamera::rectify(const RawImagePair& raw, RectifiedImagePair& rectified)
{
  std::lock_guard<std::mutex> lock(rectificationMutex);
  const RectificationParameters& parameters = rectification.parameters;
  rectified.focalLength = parameters.focalLength;
  rectified.baseline = parameters.baseline;
  rectified.principalPointU = parameters.principalPointU;
  rectified.principalPointV = parameters.principalPointV;
  if (rectification.leftWarping && rectification.rightWarping) {
    // Beside a match the warping keeps to this thread: more threads of it
    // take processors from the match and the filter.
    const gutil::WorkerGrant grant(gutil::Thread::getMaxThreads(), gutil::WorkerRole::side, 1);
    rectification.leftWarping->warp(*rectified.left, *raw.left, &grant);
    rectification.rightWarping->warp(*rectified.right, *raw.right, &grant);
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Rectification done");
  } else if (rectification.imagesAlreadyRectified) {
    copyImage(*rectified.left, *raw.left);
    copyImage(*rectified.right, *raw.right);
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Copying of rectified images done");
  } else {
    // No calibration: images of 0 x 0, also when the pool recycles images
    // of pairs that were rectified before the calibration went.
    rectified.left->setSize(0, 0, 1);
    rectified.right->setSize(0, 0, 1);
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
