// The grab thread and the start, stop and restart of the cameras.
#include <pipeline/stereo_camera.h>

#include <gentlcore/os/log.h>
#include <gutil/threadname.h>

#include <chrono>
#include <exception>
#include <iomanip>
#include <sstream>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "StereoCam";
const int kEmptyGrabsBeforeRestart = 10;
const auto kIdlePoll = std::chrono::milliseconds(500);
const auto kEmptyGrabPause = std::chrono::milliseconds(10);

void logGrabbedPair(const RawImagePair& pair)
{
  if (!IsLogLevel(LOG_LEVEL_TRACE))
    return;
  std::ostringstream status;
  status << std::hex << pair.lineStatusAll;
  QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE,
            "Grabbed image ts=" << pair.timestamp / 1000000000u << "." << std::setw(9) << std::setfill('0')
                                << pair.timestamp % 1000000000u << std::setfill(' ') << ", gamma=" << pair.gamma
                                << ", exp=" << pair.exposureTime << " s, gain=" << pair.gain
                                << " dB, noise=" << pair.noise << ", line_status_all=" << status.str());
}

} // namespace

void StereoCamera::grabThread()
{
  gutil::setCurrentThreadName("stereo_camera_grab");
  int emptyGrabs = 0;
  while (running) {
    if (!streaming) {
      ++idleWaits;
      std::unique_lock<std::mutex> lock(grabWakeMutex);
      grabWake.wait_for(lock, kIdlePoll, [this] { return !running || streaming; });
      continue;
    }
    try {
      const uint64_t epoch = acquisitions->current();
      std::shared_ptr<RawImagePair> pair = device->grabImagePair();
      if (pair) {
        emptyGrabs = 0;
        // An AcquisitionStop or AcquisitionStart came during the grab: the
        // pair was picked for an acquisition that is over.
        if (!acquisitions->isCurrent(epoch))
          continue;
        pair->acquisition = epoch;
        logGrabbedPair(*pair);
        rawQueue.push(pair);
        continue;
      }
      // Triggered cameras wait for their trigger: no restart, no pause.
      if (registerMap->getUInt32(StereoRegister::TriggerModeReg) != 0)
        continue;
      if (++emptyGrabs > kEmptyGrabsBeforeRestart) {
        restartStreaming();
        emptyGrabs = 0;
      }
      std::this_thread::sleep_for(kEmptyGrabPause);
    } catch (const std::exception& e) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    }
  }
}

void StereoCamera::restartStreaming()
{
  QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Trying to restart streaming");
  std::lock_guard<std::mutex> lock(acquisitionMutex);
  // An AcquisitionStop (or the end of the acquisition) came first: the
  // cameras stay stopped.
  if (!acquisitionRequested || !streaming)
    return;
  device->stopStreaming();
  const bool started = device->startStreaming();
  streaming = started;
  if (!started)
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Failed to restart streaming. Streaming stopped!");
}

void StereoCamera::countFrame(uint64_t epoch)
{
  std::lock_guard<std::mutex> lock(acquisitionMutex);
  // The consumer stopped or restarted the acquisition meanwhile: this frame
  // counts for none.
  if (!acquisitions->isCurrent(epoch))
    return;
  const uint32_t mode = acquisitionMode.load();
  if (mode == 2) {
    const uint32_t left = framesToDeliver.load();
    if (left == 0)
      return;
    framesToDeliver = left - 1;
    if (left != 1)
      return;
  } else if (mode != 0) {
    return;
  }
  acquisitionRequested = false;
  streaming = false;
  device->stopStreaming();
}

void StereoCamera::onAcquisitionEnableChanged(RegisterMap* map, unsigned address)
{
  const bool enable = map->getBool(address);
  {
    std::lock_guard<std::mutex> lock(acquisitionMutex);
    if (!enable) {
      acquisitionRequested = false;
      streaming = false;
      // What is in flight now belongs to no acquisition any more.
      acquisitions->advance();
      device->stopStreaming();
      return;
    }
    acquisitions->advance();
    const uint32_t mode = map->getUInt32(StereoRegister::AcquisitionModeReg);
    acquisitionMode = mode;
    framesToDeliver = mode == 0 ? 1u : (mode == 2 ? map->getUInt32(StereoRegister::AcquisitionFrameCountReg) : 0u);
    acquisitionRequested = true;
    const bool started = device->startStreaming();
    streaming = started;
    if (!started)
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot start streaming");
  }
  {
    std::lock_guard<std::mutex> lock(grabWakeMutex);
    grabWake.notify_all();
  }
  map->setUInt32(StereoRegister::GevSCPSPacketSizeReg, static_cast<uint32_t>(device->getPacketSize()), true);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
