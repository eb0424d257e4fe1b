/*
 * Drives two cameras fired by one external trigger and returns an image pair when both timestamps,
 * shifted to host time, lie within half a nominal frame period. Construction runs the
 * configuration, which fixes exposure mode, trigger, chunk data and pixel format and loads the
 * calibration. Each start of streaming resets the two clock offsets and each grab may refresh
 * them, so the comparison in the grab rests on what the offset measurement last stored. The
 * calibration file name is built anew from the serial numbers for loading and storing, while a
 * flag remembers whether it was usable.
 */
#include <cameras/basler/stereo_camera_ba_ace2_usb.h>

#include <cameras/basler/ace2_pair_access.h>
#include <cameras/genicam/counter_pairing.h>

#include <gentlcore/os/log.h>
#include <gutil/exception.h>
#include <records/raw_image_pair.h>
#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace GenTLCore {
namespace qz_depth_engine {

using namespace basler;

namespace {

const char* const kTag = "BAAce2USB";

double realTimeSeconds()
{
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1000000000.0;
}

// A serial number that can be part of a file name in the folder: not empty,
// no separator, no "..", no control character.
bool usableSerial(const std::string& serial)
{
  if (serial.empty() || serial.find("..") != std::string::npos)
    return false;
  for (char c : serial) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
      return false;
  }
  return true;
}

} // namespace

std::string StereoCameraBAAce2USB::getCalibrationFileName(const std::string& leftSerial,
                                                          const std::string& rightSerial)
{
  const char* dir = std::getenv("QZ_DEPTH_ENGINE_CONFIG_DIR");
  // A variable that is set but empty counts as unset, so HOME is tried then too.
  if (!dir || !*dir)
    dir = std::getenv("HOME");
  if (!dir || !*dir || !usableSerial(leftSerial) || !usableSerial(rightSerial))
    return std::string();
  std::string name = dir;
  // back() needs a non-empty string, which the check above guarantees. With folder "/data" and
  // serial numbers "11" and "12" the result is "/data/.calib_11_12.txt"; "/data/" gives the same.
  if (name.back() != '/')
    name += '/';
  return name + ".calib_" + leftSerial + "_" + rightSerial + ".txt";
}

// Both reads are in throwing mode, so an unreadable serial number raises an exception, while an
// unusable one gives an empty name.
std::string StereoCameraBAAce2USB::calibrationFileName()
{
  const std::string right = qzg::getString(rightNodeMap, "DeviceSerialNumber", true);
  const std::string left = qzg::getString(leftNodeMap, "DeviceSerialNumber", true);
  return getCalibrationFileName(left, right);
}

StereoCameraBAAce2USB::StereoCameraBAAce2USB(const DeviceTagBAAce2USB& tag, const std::shared_ptr<qzg::Device>& left,
                                             const std::shared_ptr<qzg::Device>& right)
  : StereoCameraBAAce2Pair(kTag, new DeviceTagBAAce2USB(tag), left, right, false)
{
  setUpCameras([this] { configure(); });
}

void StereoCameraBAAce2USB::configure()
{
  const CameraPairMaps both{leftNodeMap, rightNodeMap};
  for (const qzg::NodeMapPtr& nm : {leftNodeMap, rightNodeMap}) {
    setE(nm, "ExposureAuto", "Off");
    setE(nm, "ExposureMode", "Timed");
    setE(nm, "GainAuto", "Off");
    setE(nm, "GainSelector", "All");
    setE(nm, "BalanceWhiteAuto", "Continuous");
  }
  // The external trigger sets the pace, so the cameras' own rate control is switched off.
  setB(leftNodeMap, "AcquisitionFrameRateEnable", false);
  setB(rightNodeMap, "AcquisitionFrameRateEnable", false);
  nominalFrameRate = 15.0f;

  const std::string file = calibrationFileName();
  if (!file.empty()) {
    // Set before loading, so a missing or broken file still leaves the calibration storable; only
    // an unusable name prevents that.
    calibrationFileUsable = true;
    try {
      calibration.load(file.c_str());
    } catch (const std::exception&) {
      QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Cannot load calibration file");
      // Half a calibration is none.
      calibration.clear();
    }
  } else {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Cannot load or store calibration file");
  }

  for (const qzg::NodeMapPtr& nm : {leftNodeMap, rightNodeMap}) {
    setE(nm, "LineSelector", "Line1");
    setB(nm, "LineInverter", false);
    // The selector comes first because the trigger settings after it apply to the selected
    // trigger, as the inverter above applies to the selected line.
    setE(nm, "TriggerSelector", "FrameStart");
    setE(nm, "TriggerMode", "On");
    setE(nm, "TriggerSource", "Line1");
    setE(nm, "TriggerActivation", "RisingEdge");
    setF(nm, "TriggerDelay", 0.0);
  }
  // The grab reads exposure time and gain of each image from these chunks to compare the two
  // cameras.
  both.enableChunks({"Timestamp", "LineStatusAll", "ExposureTime", "Gain"});

  colorCamera = true;
  // Both cameras must take the same format. If only the left one accepts YCbCr422_8, the RGB8
  // attempt sets it again. These attempts do not throw, but the Mono8 fallback does, so cameras
  // refusing all three fail the setup.
  if (!(qzg::setEnum(leftNodeMap, "PixelFormat", "YCbCr422_8", false) &&
        qzg::setEnum(rightNodeMap, "PixelFormat", "YCbCr422_8", false)) &&
      !(qzg::setEnum(leftNodeMap, "PixelFormat", "RGB8", false) &&
        qzg::setEnum(rightNodeMap, "PixelFormat", "RGB8", false))) {
    setE(leftNodeMap, "PixelFormat", "Mono8");
    setE(rightNodeMap, "PixelFormat", "Mono8");
    colorCamera = false;
  }
  // colorCamera records what the cameras can do, colorMode what is selected now.
  colorMode = colorCamera;
}

void StereoCameraBAAce2USB::updateTimeOffset(double maxInterval)
{
  const double now = pairing::monotonicSeconds();
  if (now <= lastOffsetUpdate + 60.0)
    return;
  double interval = 0.0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double t1 = realTimeSeconds();
    command(leftNodeMap, "TimestampLatch");
    command(rightNodeMap, "TimestampLatch");
    const double t2 = realTimeSeconds();
    interval = t2 - t1;
    // The host clock shows no progress, so the accuracy is unknown: the old offsets stay and the
    // next call tries again.
    if (interval == 0.0)
      return;
    // A negative interval means the real-time clock was set back between the readings; that
    // attempt is discarded like one that took too long.
    if (interval > 0.0 && interval <= maxInterval) {
      // The latches happened between t1 and t2, so the midpoint is off by at most half the
      // interval. With t1 = 100.000 s, t2 = 100.004 s and a latched value of 40000000000 ns, the
      // offset is 100.002 - 40 = 60.002 s, stored as nanoseconds.
      const double mid = (t1 + t2) * 0.5;
      const double left = static_cast<double>(getI(leftNodeMap, "TimestampLatchValue"));
      const double right = static_cast<double>(getI(rightNodeMap, "TimestampLatchValue"));
      leftTimeOffset = static_cast<int64_t>((mid - left / 1000000000.0) * 1000000000.0);
      rightTimeOffset = static_cast<int64_t>((mid - right / 1000000000.0) * 1000000000.0);
      // Set only on success, so after a failed measurement the next grab tries again instead of
      // waiting 60 s.
      lastOffsetUpdate = now;
      QZ_TL_LOG(kTag, LOG_LEVEL_TRACE, "Determined camera to host time offset with accurary of " << interval << " s.");
      return;
    }
  }
  QZ_TL_LOG(kTag, LOG_LEVEL_TRACE, "Cannot determine camera to host time offset, because accuracy is " << interval
                                                                                                        << " s.");
}

int StereoCameraBAAce2USB::getTLType() { return 4; }
uint64_t StereoCameraBAAce2USB::getLinkSpeed() { return static_cast<uint64_t>(getI(leftNodeMap, "DeviceLinkSpeed")); }
bool StereoCameraBAAce2USB::isCalibrationChangeable() { return calibrationFileUsable; }

void StereoCameraBAAce2USB::storeCalibration(const gutil::Properties& p)
{
  const std::string file = calibrationFileName();
  if (calibrationFileUsable && !file.empty()) {
    // Saving comes first: if it throws, the calibration in memory stays as it was.
    p.save(file.c_str());
    calibration = p;
  } else {
    // From here on isCalibrationChangeable() reports false.
    calibrationFileUsable = false;
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Cannot store calibration file");
  }
  updateSensorTypeName();
}

uint64_t StereoCameraBAAce2USB::getTimestampLatchValue()
{
  // The offset may be negative. Its unsigned form wraps around and the sum wraps back, so 100 with
  // offset -5 gives 95.
  return StereoCameraBAAce2Pair::getTimestampLatchValue() + static_cast<uint64_t>(leftTimeOffset.load());
}

float StereoCameraBAAce2USB::getFrameRate(float& min, float& max) { return frameRateUpTo(100.0f, min, max); }

void StereoCameraBAAce2USB::setFrameRate(float hz)
{
  setF(leftNodeMap, "AcquisitionFrameRate", hz);
  setF(rightNodeMap, "AcquisitionFrameRate", hz);
}

float StereoCameraBAAce2USB::getGamma(float& min, float& max)
{
  const float g = 1.0f / 2.2f;
  // Equal limits show the caller that there is nothing to adjust, in keeping with setGamma(),
  // which ignores its argument.
  min = max = g;
  return g;
}

void StereoCameraBAAce2USB::setGamma(float) {}

void StereoCameraBAAce2USB::setColorMode(bool colour)
{
  if (!colorCamera)
    return;
  if (colour) {
    if (!(qzg::setEnum(leftNodeMap, "PixelFormat", "YCbCr422_8", false) &&
          qzg::setEnum(rightNodeMap, "PixelFormat", "YCbCr422_8", false))) {
      qzg::setEnum(leftNodeMap, "PixelFormat", "RGB8", false);
      qzg::setEnum(rightNodeMap, "PixelFormat", "RGB8", false);
    }
    colorMode = true;
  } else {
    qzg::setEnum(leftNodeMap, "PixelFormat", "Mono8", false);
    qzg::setEnum(rightNodeMap, "PixelFormat", "Mono8", false);
    colorMode = false;
  }
}

// Under the stream lock of the start: the clock offsets that it measures are
// the grab's too.
void StereoCameraBAAce2USB::onStreamingStart()
{
  // Forgetting the time of the last measurement drops the 60 s wait that would count from it.
  lastOffsetUpdate = 0.0;
  leftTimeOffset = 0;
  rightTimeOffset = 0;
  // Half a frame period, 33.3 ms at 15 Hz, is the longest latch interval accepted.
  updateTimeOffset(0.5 / nominalFrameRate);
}

std::shared_ptr<RawImagePair> StereoCameraBAAce2USB::grabLocked()
{
  const float nominal = nominalFrameRate;
  updateTimeOffset(0.5 / nominal);
  // At 15 Hz the period is 66666666 ns and half of it 33333333 ns. The left camera is then waited
  // for up to 133 ms, the right one 66 ms per grab.
  const uint64_t period = static_cast<uint64_t>(1000000000.0 / nominal);
  const uint64_t half = period / 2;

  int32_t leftSkipped = 0;
  const qzg::Buffer* left =
      pairing::grabNewestLeft(*leftStream, static_cast<int64_t>(2 * period / 1000000), logTag, leftSkipped);
  uint64_t tL = 0;
  if (left) {
    tL = left->getTimestamp() + static_cast<uint64_t>(leftTimeOffset.load());
  }

  const int64_t rightTimeout = static_cast<int64_t>(period / 1000000);
  const qzg::Buffer* right = rightStream->grab(rightTimeout);
  uint64_t tR = 0;
  // An incomplete buffer leaves tR at 0, so with a left image at hand it counts as lagging and the
  // loop below grabs the next one.
  if (right && !right->getIsIncomplete())
    tR = right->getTimestamp() + static_cast<uint64_t>(rightTimeOffset.load());
  if (right && tR + half < tL) {
    int skipped = 0;
    // Grabs until the right image is less than about half a period behind the left or a grab
    // brings nothing. With tL at 1000 ms, a right image at 933 ms is skipped (966.3 < 1000) and
    // one at 1000 ms ends the loop.
    while (right && tR + half < tL) {
      right = rightStream->grab(rightTimeout);
      ++skipped;
      if (right && !right->getIsIncomplete())
        tR = right->getTimestamp() + static_cast<uint64_t>(rightTimeOffset.load());
    }
    QZ_TL_LOG(kTag, LOG_LEVEL_DEBUG, "Skipping " << skipped << " images from right camera");
  }
  // With a left image the loop has normally passed incomplete buffers by; this catches one that
  // came while the left image is missing.
  if (right && right->getIsIncomplete()) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Skipping incomplete buffer from right camera");
    right = nullptr;
  }
  if (!right) {
    if (!left)
      QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Cannot grab buffer from left camera.");
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Cannot grab buffer from right camera.");
    return nullptr;
  }
  if (!left) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Cannot grab buffer from left camera.");
    return nullptr;
  }
  // Written as sums because the times are unsigned and a difference could wrap. A right image 40
  // ms ahead fails at 15 Hz, and streaming restarts, since the loop above only helps a right
  // camera that lags.
  if (!(tR < tL + half && tL < tR + half)) {
    const uint64_t diff = tL > tR ? tL - tR : tR - tL;
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR,
              "Timestamps of left and right cameras differ by " << diff / 1000000.0
                                                                << " ms. Trying to restart streaming.");
    startStreaming();
    return nullptr;
  }
  if (!onePartEach(kTag, *left, *right))
    return nullptr;
  // The chunk gives microseconds; the pair takes seconds.
  const double exposureLeft = getF(leftNodeMap, "ChunkExposureTime") / 1000000.0;
  const double exposureRight = getF(rightNodeMap, "ChunkExposureTime") / 1000000.0;
  // ChunkGain returns the gain of the selected entry, so the selector is set before each read.
  setE(leftNodeMap, "ChunkGainSelector", "All");
  const double gainLeft = getF(leftNodeMap, "ChunkGain");
  setE(rightNodeMap, "ChunkGainSelector", "All");
  const double gainRight = getF(rightNodeMap, "ChunkGain");
  // The pair carries only the left camera's values, so they must hold for both images: within 0.1
  // ms and 0.01 dB. Exposures of 10.00 and 10.05 ms pass, 10.0 and 10.2 ms do not. The negated
  // form also rejects NaN.
  if (!(std::fabs(exposureLeft - exposureRight) < 0.0001 && std::fabs(gainLeft - gainRight) < 0.01)) {
    QZ_TL_LOG(kTag, LOG_LEVEL_DEBUG,
              "Image skipped, because exposure time or gain of left and right images differ: "
                << exposureLeft * 1000 << " ms, " << gainLeft << " dB != " << exposureRight * 1000 << " ms, "
                << gainRight << " dB");
    return nullptr;
  }
  if (!samePixelFormat(kTag, *left, *right))
    return nullptr;
  float gmin = 0;
  float gmax = 0;
  auto pair = newPair(tL, exposureLeft, gainLeft, getGamma(gmin, gmax));
  pair->lineStatusAll = 0;

  if (!copyImages(kTag, *pair, *left, *right, !colorMode))
    return nullptr;
  return pair;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
