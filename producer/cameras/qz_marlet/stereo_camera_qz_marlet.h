// The camera-pair driver of the network stereo camera qz_marlet: one GigE
// Vision device that sends its left and right image as one combined image
// (left above right), knows its own calibration and runs its own exposure
// control. The driver forwards the virtual device's settings to the camera's
// features and cuts each combined image into a raw pair.
#pragma once

#include <cameras/qz_marlet/qz_marlet_device_tag.h>
#include <cameras/genicam/stereo_camera_genicam.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace GenApi {
class CNodeMapRef;
}

namespace qzg {
class Stream;
}

namespace GenTLCore {
namespace qz_depth_engine {

// Firmware from 21.04.0 on is supported: the major number (above 21), or for
// 21 the minor number (4 or more) of the dot-separated "DeviceVersion"; fewer
// than three parts are not supported. A part that does not begin with a
// decimal number throws std::invalid_argument (std::out_of_range when it does
// not fit 32 bits).
bool isSupportedQZMarletFirmware(const std::string& version);

// Setters and getters take no lock of their own. Start, stop and grab share
// the stream under a recursive mutex; a grab holds it for its whole attempt.
// A camera with unsupported firmware, opened because QZ_DEPTH_ENGINE_ACCEPT_
// UNSUPPORTED is "1", stays open but never streams and answers defaults.
class StereoCameraQZMarlet : public StereoCameraGenICam
{
public:
  // Opens the camera with control access and sets it up: only the combined
  // intensity component, with chunk data; the calibration from its Scan3d
  // features. Throws when it cannot, after closing the camera again.
  StereoCameraQZMarlet(const DeviceTagQZMarlet& tag, const std::shared_ptr<qzg::Device>& camera);
  // Stops a stream that is still open and closes the camera; logs failures.
  ~StereoCameraQZMarlet() override;

  HandlePtr<DeviceTagQZST> getDeviceTag() override;
  void setUserID(const std::string& name) override;
  bool isSystemReady() override;

  int getTLType() override;
  uint32_t getTLVersion() override;
  uint64_t getLinkSpeed() override;

  bool isGevSupported() override;
  int getPacketSize() override;
  int getPacketDelay(int& min, int& max) override;
  void setPacketDelay(int delay) override;
  uint64_t getMACAddress(int interfaceIndex) override;
  int getIPConfiguration(int interfaceIndex) override;
  void setIPConfiguration(int interfaceIndex, int bits) override;
  uint32_t getIPAddress(int interfaceIndex, bool persistent) override;
  uint32_t getSubnetMask(int interfaceIndex, bool persistent) override;
  uint32_t getDefaultGateway(int interfaceIndex, bool persistent) override;
  void setPersistentIPAddress(int interfaceIndex, uint32_t address) override;
  void setPersistentSubnetMask(int interfaceIndex, uint32_t mask) override;
  void setPersistentDefaultGateway(int interfaceIndex, uint32_t gateway) override;

  const gutil::Properties& getCalibration() override;

  int getWidth() override;
  int getHeight() override;
  uint64_t getTimestampLatchValue() override;

  bool isPtpSupported() override;
  bool getPtpEnable() override;
  void setPtpEnable(bool enable) override;
  int getPtpStatus() override;
  int64_t getPtpOffsetFromMaster() override;

  float getFrameRate(float& min, float& max) override;
  void setFrameRate(float hz) override;

  bool isAutoExposureSupported() override;
  bool isHdrSupported() override;
  int getExposureAuto() override;
  float getExposureTimeAutoMax() override;
  int getExposureRegion(int index) override;
  float getExposureAutoAverage(bool min) override;
  void setExposureAuto(int value) override;
  void setExposureTimeAutoMax(float seconds) override;
  void setExposureRegion(int index, int value) override;
  void setExposureAutoAverage(bool min, float value) override;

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

  int getLineInCount() override;
  int getLineOutCount() override;
  int getLineSource(int line) override;
  void setLineSource(int line, int value) override;

  bool startStreaming() override;
  void stopStreaming() override;
  std::shared_ptr<RawImagePair> grabImagePair() override;

private:
  // The steps of the constructor after the camera was opened.
  void setUp();
  void setUpUnsupported(const std::string& version);
  // The calibration of two cameras with the intrinsic matrix f, u, v and the
  // baseline b on the x axis of the right camera.
  void writeCalibration(double f, double u, double v, double b, int32_t w, int32_t h);
  // A float feature with its limits, each divided by `divisor` (strict);
  // 0 with limits 0 while the firmware is not supported.
  float supportedFloat(const char* name, float& min, float& max, double divisor, bool uncached);
  // The output-line modes of the grabbed buffer: Out1 + 256 * Out2.
  uint32_t lineModes();

  std::shared_ptr<ImagePool<unsigned char>> imagePool;
  HandlePtr<DeviceTagQZMarlet> deviceTag;
  std::shared_ptr<qzg::Device> device;
  std::shared_ptr<GenApi::CNodeMapRef> nodeMap;
  bool supported = false;
  bool hdrAvailable = false;
  bool colorAvailable = false;
  // Set by the consumer's thread, read by any.
  std::atomic<bool> colorSelected{false};
  bool ioLinesAvailable = false;
  int32_t width = 0;
  int32_t height = 0;
  gutil::Properties calibration;
  std::atomic<bool> streaming{false};
  std::recursive_mutex streamMutex;
  std::shared_ptr<qzg::Stream> stream;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
