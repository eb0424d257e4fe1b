/*
 * Carries the parts of a camera pair driver that do not depend on the link: opening and closing,
 * common settings, and the frame around streaming and grabbing. A derived constructor calls
 * setUpCameras() with its own configuration step, after which the node maps are valid.
 * startStreaming() and grabImagePair() take the recursive stream lock and call the derived class's
 * hooks under it. Settings are written to both cameras and read back from the left one.
 */
#include <cameras/basler/stereo_camera_ba_ace2_pair.h>

#include <cameras/basler/ace2_pair_access.h>
#include <cameras/genicam/sensor_type_name.h>

#include <gentlcore/os/log.h>
#include <records/raw_image_pair.h>
#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>

#include <algorithm>

namespace GenTLCore {
namespace qz_depth_engine {

using namespace basler;

namespace {

const char* const kProduct = "qz_kelvore";

} // namespace

StereoCameraBAAce2Pair::StereoCameraBAAce2Pair(const char* logTag, DeviceTagGenICam* ownTag,
                                               const std::shared_ptr<qzg::Device>& left,
                                               const std::shared_ptr<qzg::Device>& right, bool monochromeOnly)
  : logTag(logTag), monochromeOnly(monochromeOnly), imagePool(std::make_shared<ImagePool<unsigned char>>()),
    deviceTag(ownTag), leftDevice(left), rightDevice(right)
{
}

StereoCameraBAAce2Pair::~StereoCameraBAAce2Pair()
{
  // After a failed set-up the cameras are already closed, and there is nothing to release.
  if (!camerasOpen)
    return;
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  releaseCameras(logTag, leftStream, rightStream, leftDevice, rightDevice);
}

void StereoCameraBAAce2Pair::setUpCameras(const std::function<void()>& configure)
{
  try {
    // Set before opening, so the flag covers a set-up that fails halfway; the catch block clears
    // it again.
    camerasOpen = true;
    openCameras(leftDevice, rightDevice, leftNodeMap, rightNodeMap);
    // The default user set comes before `configure`, which would otherwise be overwritten by it
    // and would start from settings left by an earlier user.
    CameraPairMaps{leftNodeMap, rightNodeMap}.loadDefaultUserSet();
    configure();
    // Follows `configure`, since the model text uses the calibration that is loaded there.
    updateSensorTypeName();
  } catch (...) {
    // When a derived constructor throws, this base object is still destroyed; the cleared flag
    // keeps the destructor from closing the cameras a second time.
    camerasOpen = false;
    closeCamerasQuietly(leftDevice, rightDevice);
    throw;
  }
}

void StereoCameraBAAce2Pair::updateSensorTypeName()
{
  deviceTag->setModel(makeSensorTypeName(kProduct, calibration, leftNodeMap, 1, monochromeOnly));
}

HandlePtr<DeviceTagQZST> StereoCameraBAAce2Pair::getDeviceTag() { return HandlePtr<DeviceTagQZST>(deviceTag); }

void StereoCameraBAAce2Pair::setUserID(const std::string& name)
{
  setPairUserID(*deviceTag, CameraPairMaps{leftNodeMap, rightNodeMap}, name);
}

uint32_t StereoCameraBAAce2Pair::getTLVersion() { return tlVersion(leftNodeMap); }
const gutil::Properties& StereoCameraBAAce2Pair::getCalibration() { return calibration; }

int StereoCameraBAAce2Pair::getWidth() { return static_cast<int>(getI(leftNodeMap, "Width")); }
int StereoCameraBAAce2Pair::getHeight() { return static_cast<int>(getI(leftNodeMap, "Height")); }

uint64_t StereoCameraBAAce2Pair::getTimestampLatchValue()
{
  // The value node holds the clock of the last latch, so a new latch precedes each read.
  command(leftNodeMap, "TimestampLatch");
  return static_cast<uint64_t>(getI(leftNodeMap, "TimestampLatchValue"));
}

float StereoCameraBAAce2Pair::frameRateUpTo(float ceiling, float& min, float& max)
{
  double lo = 0;
  double hi = 0;
  const double v = getF(leftNodeMap, "AcquisitionFrameRate", &lo, &hi);
  // With camera limits of 0.1 and 60, a ceiling of 30 and a set rate of 45, this gives a minimum
  // of 1, a maximum of 30 and a result of 30.
  min = std::max(static_cast<float>(lo), 1.0f);
  max = std::min(static_cast<float>(hi), ceiling);
  return std::min(static_cast<float>(v), max);
}

float StereoCameraBAAce2Pair::getExposureTime(float& min, float& max)
{
  // The camera counts in microseconds and callers in seconds, hence the factor of 1000000, which
  // setExposureTime() applies the other way: 0.005 becomes 5000.
  return getScaled(leftNodeMap, "ExposureTime", min, max, 1000000.0);
}

void StereoCameraBAAce2Pair::setExposureTime(float seconds)
{
  CameraPairMaps{leftNodeMap, rightNodeMap}.setFloat("ExposureTime", seconds * 1000000.0);
}

float StereoCameraBAAce2Pair::getGain(float& min, float& max) { return getScaled(leftNodeMap, "Gain", min, max); }
void StereoCameraBAAce2Pair::setGain(float dB) { CameraPairMaps{leftNodeMap, rightNodeMap}.setFloat("Gain", dB); }

bool StereoCameraBAAce2Pair::isColorCamera() { return colorCamera && !monochromeOnly; }
// monochromeOnly overrides the mode, so colour is never reported for such a driver.
bool StereoCameraBAAce2Pair::getColorMode() { return colorMode && !monochromeOnly; }

bool StereoCameraBAAce2Pair::getBalanceWhiteAuto() { return getE(leftNodeMap, "BalanceWhiteAuto") == "Continuous"; }

void StereoCameraBAAce2Pair::setBalanceWhiteAuto(bool continuous)
{
  CameraPairMaps{leftNodeMap, rightNodeMap}.setEnum("BalanceWhiteAuto", continuous ? "Continuous" : "Off");
}

float StereoCameraBAAce2Pair::getBalanceRatio(bool red, float& min, float& max)
{
  // The ratio node shows the channel chosen by the selector, so red or blue is selected before the
  // value and its limits are read.
  setE(leftNodeMap, "BalanceRatioSelector", red ? "Red" : "Blue");
  return getScaled(leftNodeMap, "BalanceRatio", min, max);
}

void StereoCameraBAAce2Pair::setBalanceRatio(bool red, float ratio)
{
  CameraPairMaps{leftNodeMap, rightNodeMap}.setBalanceRatio(red, ratio);
}

bool StereoCameraBAAce2Pair::startStreaming()
{
  // The whole start holds the stream lock, so that it never overlaps a grab.
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  try {
    // Stopping comes first, so that the hooks and openStreams() never meet streams that still run.
    // The call is virtual: a derived class also drops its own buffers here, and the lock is taken
    // again within this thread.
    stopStreaming();
    onStreamingStart();
    openStreams(leftDevice, rightDevice, leftStream, rightStream);
    // Stream settings need an open stream and have to be in place before the first buffers arrive.
    onStreamsOpened();
    startStreams(leftStream, rightStream);
    QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Streaming started");
    return true;
  } catch (const std::exception& e) {
    // The same stop undoes whatever part of the start had succeeded.
    return failedStart(logTag, e, [this] { stopStreaming(); });
  }
}

void StereoCameraBAAce2Pair::stopStreaming()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Streaming stopped");
  stopStreams(leftStream, rightStream);
}

std::shared_ptr<RawImagePair> StereoCameraBAAce2Pair::grabImagePair()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  // guardedGrab() turns an exception from the grab into a logged, empty result, so grabLocked()
  // may throw freely.
  return guardedGrab(logTag, [this]() -> std::shared_ptr<RawImagePair> {
    // The derived grab dereferences both streams without a test of its own, so they are checked
    // here.
    if (!leftStream || !rightStream) {
      QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, "Streaming is not running.");
      return nullptr;
    }
    return grabLocked();
  });
}

std::shared_ptr<RawImagePair> StereoCameraBAAce2Pair::newPair(uint64_t timestamp, double exposureSeconds, double gain,
                                                              float gamma)
{
  // Only the values of the frame are filled in; the images are still to be copied by the caller.
  auto pair = std::make_shared<RawImagePair>(imagePool);
  pair->timestamp = timestamp;
  pair->count = 1;
  pair->noise = 1.0f;
  pair->exposureTime = static_cast<float>(exposureSeconds);
  pair->gain = static_cast<float>(gain);
  pair->gamma = gamma;
  return pair;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
