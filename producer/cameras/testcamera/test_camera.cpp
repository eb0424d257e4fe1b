#include <cameras/testcamera/test_camera.h>

#include <cameras/calibration_properties.h>

#include <gimage/imageio.h>
#include <gutil/exception.h>
#include <gutil/regularfile.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <algorithm>
#include <utility>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const int kTLTypeCustom = 5;
const uint32_t kTLVersion = 1u << 16;
const uint64_t kLinkSpeed = 125000000;
const float kMinFrameRate = 4.0f;
const int kMaxFrameRate = 25;

void loadImage(gimage::Image<unsigned char>& image, const std::string& file)
{
  gimage::getImageIO().load(image, file.c_str(), 1, 0, 0, -1, -1);
}

// Whether the parameters hold a key of the camera with this number.
bool hasCameraKeys(const gutil::Properties& parameters, int number)
{
  const std::string prefix = "camera." + std::to_string(number) + ".";
  const auto it = parameters.lower_bound(prefix);
  return it != parameters.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool sameSize(const gimage::Image<unsigned char>& image, const gmath::PinholeCamera& camera)
{
  return image.getWidth() == camera.getWidth() && image.getHeight() == camera.getHeight();
}

// Nanoseconds of one frame period. A rate that is not positive (0, negative
// or NaN, which the frame-rate feature never offers) paces at the device's
// minimum, and so does a rate so low that its period does not fit the
// integer: a rate below the minimum is paced as written only while its
// period can be counted.
uint64_t framePeriod(float rate)
{
  const double longest = static_cast<double>(std::numeric_limits<int64_t>::max());
  double period = rate > 0.0f ? 1e9 / static_cast<double>(rate) : longest;
  if (!(period < longest))
    period = 1e9 / static_cast<double>(kMinFrameRate);
  return static_cast<uint64_t>(period);
}

// The longest single wait of the pacing; a longer period waits again.
const auto kLongestWait = std::chrono::hours(1);

} // namespace

StereoCameraTest::StereoCameraTest(const DeviceTagTest& tag, const std::string& parameterFile,
                                   const std::array<std::string, 4>& imageFiles)
    : deviceTag(new DeviceTagTest(tag)), imagePool(std::make_shared<ImagePool<unsigned char>>())
{
  gmath::PinholeCamera left;
  gmath::PinholeCamera right;
  loadParameters(parameterFile, left, right, exposureTime, gain, gamma, noise);
  if (left.getWidth() != right.getWidth() || left.getHeight() != right.getHeight())
    throw gutil::IOException("Cameras have different resolution: " + parameterFile);
  putCameraCalibration(calibration, left, 0);
  putCameraCalibration(calibration, right, 1);

  loadImage(leftLow, imageFiles[0]);
  loadImage(rightLow, imageFiles[1]);
  loadImage(leftHigh, imageFiles[2]);
  loadImage(rightHigh, imageFiles[3]);
  colorMode = leftLow.getDepth() == 3;

  const std::string name = tag.GetUserDefinedName();
  const std::string sizeError = "Size of image differs from parameter file: " + name;
  const std::string planeError = "All images must be either monochrome or color: " + name;
  if (!sameSize(leftLow, left) || !sameSize(rightLow, left))
    throw gutil::IOException(sizeError);
  if (leftLow.getDepth() != rightLow.getDepth())
    throw gutil::IOException(planeError);
  if (!sameSize(leftHigh, left))
    throw gutil::IOException(sizeError);
  if (rightLow.getDepth() != leftHigh.getDepth())
    throw gutil::IOException(planeError);
  if (!sameSize(rightHigh, left))
    throw gutil::IOException(sizeError);
  if (leftHigh.getDepth() != rightHigh.getDepth())
    throw gutil::IOException(planeError);
  // Grey+alpha and other images whose planes are neither grey nor colour.
  if (leftLow.getDepth() != 1 && leftLow.getDepth() != 3)
    throw gutil::IOException("Images must have 1 (monochrome) or 3 (color) planes, not " +
                             std::to_string(leftLow.getDepth()) + ": " + name);
}

StereoCameraTest::~StereoCameraTest() = default;

void StereoCameraTest::loadParameters(const std::string& parameterFile, gmath::PinholeCamera& left,
                                      gmath::PinholeCamera& right, float& exposure, float& gainValue,
                                      float& gammaValue, float& noiseValue)
{
  gutil::Properties parameters;
  gutil::RegularFileReader in(parameterFile.c_str());
  if (!in.is_open())
    throw gutil::IOException("Cannot read the parameter file " + parameterFile + ": " + in.why());
  parameters.load(in, parameterFile.c_str());
  try {
    left = gmath::PinholeCamera(parameters, 0);
    right = gmath::PinholeCamera(parameters, 1);
  } catch (const std::exception&) {
    // A file with numbered cameras reports their error, not that the keys
    // of one camera without a number are missing.
    const std::exception_ptr numbered = std::current_exception();
    gmath::PinholeCamera camera;
    try {
      camera = gmath::PinholeCamera(parameters, -1);
    } catch (const std::exception&) {
      if (hasCameraKeys(parameters, 0) || hasCameraKeys(parameters, 1))
        std::rethrow_exception(numbered);
      throw;
    }
    if (!(camera.getRho() > 0))
      throw gutil::IOException("rho undefined in camera parameters: " + parameterFile);
    camera.setR(gmath::SMatrix<double, 3, 3>());
    camera.setT(gmath::SVector<double, 3>(0, 0, 0));
    left = camera;
    // Without a usable focal length there is no baseline: both cameras stay
    // in one place, and the calibration is refused as invalid when it is
    // applied (the device opens without one).
    const gmath::SMatrix<double, 3, 3>& A = camera.getA();
    const double focalLength = (A[0][0] + A[1][1]) / 2;
    if (std::isfinite(focalLength) && focalLength > 0)
      camera.setT(gmath::SVector<double, 3>(camera.getRho() / focalLength, 0, 0));
    right = camera;
  }
  parameters.getValue("camera.exposure_time", exposure, "0.005");
  parameters.getValue("camera.gain", gainValue, "0");
  parameters.getValue("camera.gamma", gammaValue, "1");
  parameters.getValue("camera.noise", noiseValue, "0");
}

HandlePtr<DeviceTagQZST> StereoCameraTest::getDeviceTag() { return deviceTag; }
bool StereoCameraTest::isTestDevice() { return true; }
int StereoCameraTest::getTLType() { return kTLTypeCustom; }
uint32_t StereoCameraTest::getTLVersion() { return kTLVersion; }
uint64_t StereoCameraTest::getLinkSpeed() { return kLinkSpeed; }
const gutil::Properties& StereoCameraTest::getCalibration() { return calibration; }

int StereoCameraTest::getWidth() { return static_cast<int>(leftLow.getWidth()); }
int StereoCameraTest::getHeight() { return static_cast<int>(leftLow.getHeight()); }

uint64_t StereoCameraTest::getTimestampLatchValue()
{
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

float StereoCameraTest::getFrameRate(float& min, float& max)
{
  min = kMinFrameRate;
  const double pixels = static_cast<double>(getWidth()) * static_cast<double>(getHeight());
  const double n = pixels > 0 ? 0.9 * static_cast<double>(getLinkSpeed()) / pixels : kMaxFrameRate;
  // Compared before the conversion, so that small images never overflow it.
  max = n > kMaxFrameRate - 1 ? static_cast<float>(kMaxFrameRate) : static_cast<float>(static_cast<int>(n));
  return frameRate.load();
}

void StereoCameraTest::setFrameRate(float hz)
{
  frameRate.store(hz);
  // A grab that waits for its frame time waits for the new one instead.
  std::lock_guard<std::mutex> lock(paceMutex);
  ++paceChanges;
  paceWake.notify_all();
}

float StereoCameraTest::getExposureTime(float& min, float& max)
{
  min = exposureTime;
  max = exposureTime;
  return exposureTime;
}

void StereoCameraTest::setExposureTime(float) {}

float StereoCameraTest::getGain(float& min, float& max)
{
  min = gain;
  max = gain;
  return gain;
}

void StereoCameraTest::setGain(float) {}

float StereoCameraTest::getGamma(float& min, float& max)
{
  min = gamma;
  max = gamma;
  return gamma;
}

void StereoCameraTest::setGamma(float) {}
bool StereoCameraTest::isColorCamera() { return leftLow.getDepth() == 3; }
bool StereoCameraTest::getColorMode() { return colorMode.load(); }
void StereoCameraTest::setColorMode(bool colour) { colorMode.store(colour); }
bool StereoCameraTest::getBalanceWhiteAuto() { return true; }
void StereoCameraTest::setBalanceWhiteAuto(bool) {}

float StereoCameraTest::getBalanceRatio(bool, float& min, float& max)
{
  min = 1.0f;
  max = 1.0f;
  return 1.0f;
}

void StereoCameraTest::setBalanceRatio(bool, float) {}
int StereoCameraTest::getLineOutCount() { return 1; }
int StereoCameraTest::getLineSource(int) { return lineSource.load(); }
void StereoCameraTest::setLineSource(int, int value) { lineSource.store(value); }
bool StereoCameraTest::startStreaming()
{
  std::lock_guard<std::mutex> lock(paceMutex);
  stopped = false;
  return true;
}

void StereoCameraTest::stopStreaming()
{
  // Ends the wait of a grab at once (also the one that closing the device
  // waits for), and no grab waits until the next start.
  std::lock_guard<std::mutex> lock(paceMutex);
  stopped = true;
  ++paceChanges;
  paceWake.notify_all();
}

void StereoCameraTest::setPacingHook(std::function<void()> hook)
{
  std::lock_guard<std::mutex> lock(paceMutex);
  pacingHook = std::move(hook);
}

std::shared_ptr<RawImagePair> StereoCameraTest::grabImagePair()
{
  auto pair = std::make_shared<RawImagePair>(imagePool);
  pair->test = true;
  pair->exposureTime = exposureTime;
  pair->gain = gain;
  pair->gamma = gamma;
  pair->noise = noise;
  const int32_t source = lineSource.load();
  pair->lineSource = static_cast<uint32_t>(source);

  uint32_t status = 0;
  if (source == 1 || source == 2)
    status = 1;
  else if (source == 3)
    status = frameCounter & 1u;
  pair->lineStatusAll = status;

  const bool colour = colorMode.load();
  pair->setLeftFromImage(status == 1 ? leftHigh : leftLow, colour);
  pair->setRightFromImage(status == 1 ? rightHigh : rightLow, colour);
  frameCounter++;

  uint64_t now = getTimestampLatchValue();
  {
    std::unique_lock<std::mutex> lock(paceMutex);
    while (!stopped && now >= lastPairTime) {
      const uint64_t target = lastPairTime + framePeriod(frameRate.load());
      if (target <= now)
        break;
      const uint64_t seen = paceChanges;
      if (pacingHook)
        pacingHook();
      const auto wait = std::min<std::chrono::nanoseconds>(std::chrono::nanoseconds(target - now), kLongestWait);
      paceWake.wait_for(lock, wait, [&] { return paceChanges != seen; });
      now = getTimestampLatchValue();
    }
  }
  lastPairTime = now;
  pair->timestamp = now;
  return pair;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
