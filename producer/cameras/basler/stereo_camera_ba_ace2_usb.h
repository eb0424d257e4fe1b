// The driver of a Basler ace 2 USB camera pair: one external trigger on line
// 1 fires both cameras, and left and right images are paired by their
// timestamps, taken to the host's real-time clock with offsets measured by
// latching both camera clocks. The calibration lives in a property-text file
// on the host named after the cameras' serial numbers.
#pragma once

#include <cameras/basler/device_tag_ba_ace2_usb.h>
#include <cameras/genicam/stereo_camera_genicam.h>
#include <records/image_pool.h>

#include <qzg/nodes/features.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace qzg {
class Device;
class Stream;
}

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraBAAce2USB : public StereoCameraGenICam
{
public:
  // Opens and configures both cameras and reads the calibration file; throws
  // when a camera cannot be set up.
  StereoCameraBAAce2USB(const DeviceTagBAAce2USB& tag, const std::shared_ptr<qzg::Device>& left,
                        const std::shared_ptr<qzg::Device>& right);
  ~StereoCameraBAAce2USB() override;

  // "<folder>/.calib_<left>_<right>.txt" in QZ_DEPTH_ENGINE_CONFIG_DIR, else
  // HOME; empty when neither names a folder, and also when a serial number is
  // empty or holds "/", "\", "..", or a control character, since the serial
  // numbers come from the cameras and must not lead the file elsewhere.
  static std::string getCalibrationFileName(const std::string& leftSerial, const std::string& rightSerial);

  // Measures the camera-to-host clock offsets again when the last
  // measurement is more than 60 s old: up to three latches of both cameras
  // bracketed by the host clock within maxInterval seconds.
  void updateTimeOffset(double maxInterval);

  HandlePtr<DeviceTagQZST> getDeviceTag() override;
  void setUserID(const std::string& name) override;
  bool isSystemReady() override;
  int getTLType() override;
  uint32_t getTLVersion() override;
  uint64_t getLinkSpeed() override;
  const gutil::Properties& getCalibration() override;
  bool isCalibrationChangeable() override;
  // Writes the calibration file; throws gutil::IOException when it cannot be
  // written. Without a usable file name it only logs.
  void storeCalibration(const gutil::Properties& calibration) override;
  int getDecimation(int& min, int& max) override;
  void setDecimation(int decimation) override;
  int getWidth() override;
  int getHeight() override;
  // The left camera's clock in host time (nanoseconds).
  uint64_t getTimestampLatchValue() override;
  float getFrameRate(float& min, float& max) override;
  void setFrameRate(float hz) override;
  float getExposureTime(float& min, float& max) override;
  void setExposureTime(float seconds) override;
  float getGain(float& min, float& max) override;
  void setGain(float dB) override;
  // The constant 1 / 2.2.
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

  int64_t getLeftTimeOffset() const { return leftTimeOffset; }
  int64_t getRightTimeOffset() const { return rightTimeOffset; }

private:
  std::string calibrationFileName();
  void updateSensorTypeName();
  std::shared_ptr<RawImagePair> grabLocked();

  std::shared_ptr<ImagePool<unsigned char>> imagePool;
  HandlePtr<DeviceTagBAAce2USB> deviceTag;
  std::shared_ptr<qzg::Device> leftDevice;
  std::shared_ptr<qzg::Device> rightDevice;
  qzg::NodeMapPtr leftNodeMap;
  qzg::NodeMapPtr rightNodeMap;
  bool calibrationFileUsable = false;
  gutil::Properties calibration;
  bool colorCamera = false;
  // Set by the consumer's thread, read by the grab thread.
  std::atomic<bool> colorMode{false};
  std::atomic<float> nominalFrameRate{15.0f};
  std::recursive_mutex streamMutex;
  std::shared_ptr<qzg::Stream> leftStream;
  std::shared_ptr<qzg::Stream> rightStream;
  double lastOffsetUpdate = 0.0;
  std::atomic<int64_t> leftTimeOffset{0};
  std::atomic<int64_t> rightTimeOffset{0};
};

} // namespace qz_depth_engine
} // namespace GenTLCore
