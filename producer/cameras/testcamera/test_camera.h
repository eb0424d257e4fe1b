// The camera-pair driver of the test camera: replays the images of one set
// as camera pairs, paced by its frame rate.
#pragma once

#include <cameras/stereo_camera_device.h>
#include <cameras/testcamera/test_device_tag.h>
#include <records/image_pool.h>

#include <gimage/image.h>
#include <gmath/camera/pinholecamera.h>
#include <gutil/properties.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// Reads the parameter file and the four images once, in the constructor.
// Exposure time, gain, gamma and noise come from the parameter file and are
// reported with every pair but never change the pixels; their setters do
// nothing. Frame rate, colour mode and the source of the one output line
// (which chooses the line-low or line-high images) change what a grab
// returns. There is no streaming state: a grab always delivers.
class StereoCameraTest : public StereoCameraDevice
{
public:
  // imageFiles in the order of DeviceTagTest. Throws gutil::IOException (or
  // the exceptions of the camera model and the image registry) when the set
  // cannot be read or its sizes and planes do not fit.
  StereoCameraTest(const DeviceTagTest& tag, const std::string& parameterFile,
                   const std::array<std::string, 4>& imageFiles);
  ~StereoCameraTest() override;

  // Reads a parameter file: cameras 0 and 1, or one camera without a number
  // that is turned into an ideal rectified pair of baseline rho / mean focal
  // length; then "camera.exposure_time", "camera.gain", "camera.gamma" and
  // "camera.noise" (defaults 0.005, 0, 1 and 0). A file that cannot be read
  // as a regular file throws gutil::IOException "Cannot read the parameter
  // file " + name + ": " + the reason.
  static void loadParameters(const std::string& parameterFile, gmath::PinholeCamera& left,
                             gmath::PinholeCamera& right, float& exposureTime, float& gain, float& gamma,
                             float& noise);

  HandlePtr<DeviceTagQZST> getDeviceTag() override;
  bool isTestDevice() override;
  int getTLType() override;
  uint32_t getTLVersion() override;
  uint64_t getLinkSpeed() override;
  const gutil::Properties& getCalibration() override;
  int getWidth() override;
  int getHeight() override;
  // The host's real-time clock.
  uint64_t getTimestampLatchValue() override;
  // Minimum 4 Hz; the maximum follows from the link speed and the image size.
  float getFrameRate(float& min, float& max) override;
  void setFrameRate(float hz) override;
  float getExposureTime(float& min, float& max) override;
  void setExposureTime(float seconds) override;
  float getGain(float& min, float& max) override;
  void setGain(float dB) override;
  float getGamma(float& min, float& max) override;
  void setGamma(float gamma) override;
  bool isColorCamera() override;
  bool getColorMode() override;
  void setColorMode(bool colour) override;
  bool getBalanceWhiteAuto() override;
  void setBalanceWhiteAuto(bool continuous) override;
  float getBalanceRatio(bool red, float& min, float& max) override;
  void setBalanceRatio(bool red, float ratio) override;
  int getLineOutCount() override;
  // The one output line, whatever index is given.
  int getLineSource(int line) override;
  void setLineSource(int line, int value) override;
  bool startStreaming() override;
  // Also ends the wait of a grab in progress; until the next start, grabs
  // do not wait.
  void stopStreaming() override;
  // Never null. Waits until one frame period after the previous pair's
  // timestamp; a caller slower than the frame rate gets its pair at once.
  // A new frame rate takes effect in a wait in progress.
  std::shared_ptr<RawImagePair> grabImagePair() override;

  // Called in the grabbing thread each time a grab begins to wait for its
  // frame time, with the pacing lock held (tests).
  void setPacingHook(std::function<void()> hook);

private:
  HandlePtr<DeviceTagQZST> deviceTag;
  std::shared_ptr<ImagePool<unsigned char>> imagePool;
  gutil::Properties calibration;
  std::atomic<bool> colorMode{false};
  std::atomic<float> frameRate{25.0f};
  float exposureTime = 0.0f;
  float gain = 0.0f;
  float gamma = 1.0f;
  float noise = 0.0f;
  std::atomic<int32_t> lineSource{0};
  gimage::Image<unsigned char> leftLow;
  gimage::Image<unsigned char> rightLow;
  gimage::Image<unsigned char> leftHigh;
  gimage::Image<unsigned char> rightHigh;
  uint32_t frameCounter = 0;   // pairs grabbed; grab thread only
  uint64_t lastPairTime = 0;   // timestamp of the previous pair; grab thread only
  // The pacing wait: woken by a rate change and by a stop.
  std::mutex paceMutex;
  std::condition_variable paceWake;
  bool stopped = false;         // between stopStreaming and startStreaming
  uint64_t paceChanges = 0;     // rate changes and stops so far
  std::function<void()> pacingHook;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
