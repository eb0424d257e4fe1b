// The driver of a Basler ace 2 USB camera pair: one external trigger on line
// 1 fires both cameras, and left and right images are paired by their
// timestamps, taken to the host's real-time clock with offsets measured by
// latching both camera clocks. The calibration lives in a property-text file
// on the host named after the cameras' serial numbers. The pair offers the
// consumer no digital lines.
#pragma once

#include <cameras/basler/device_tag_ba_ace2_usb.h>
#include <cameras/basler/stereo_camera_ba_ace2_pair.h>

#include <atomic>
#include <memory>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraBAAce2USB : public StereoCameraBAAce2Pair
{
public:
  // Opens and configures both cameras and reads the calibration file; throws
  // when a camera cannot be set up.
  StereoCameraBAAce2USB(const DeviceTagBAAce2USB& tag, const std::shared_ptr<qzg::Device>& left,
                        const std::shared_ptr<qzg::Device>& right);

  // "<folder>/.calib_<left>_<right>.txt" in QZ_DEPTH_ENGINE_CONFIG_DIR, else
  // HOME; empty when neither names a folder, and also when a serial number is
  // empty or holds "/", "\", "..", or a control character, since the serial
  // numbers come from the cameras and must not lead the file elsewhere.
  static std::string getCalibrationFileName(const std::string& leftSerial, const std::string& rightSerial);

  // Measures the camera-to-host clock offsets again when the last
  // measurement is more than 60 s old: up to three latches of both cameras
  // bracketed by the host clock within maxInterval seconds.
  void updateTimeOffset(double maxInterval);

  int getTLType() override;
  uint64_t getLinkSpeed() override;
  bool isCalibrationChangeable() override;
  // Writes the calibration file; throws gutil::IOException when it cannot be
  // written. Without a usable file name it only logs.
  void storeCalibration(const gutil::Properties& calibration) override;
  // The left camera's clock in host time (nanoseconds).
  uint64_t getTimestampLatchValue() override;
  float getFrameRate(float& min, float& max) override;
  void setFrameRate(float hz) override;
  // The constant 1 / 2.2.
  float getGamma(float& min, float& max) override;
  void setGamma(float gamma) override;
  void setColorMode(bool colour) override;

protected:
  // The clock offsets are measured anew.
  void onStreamingStart() override;
  std::shared_ptr<RawImagePair> grabLocked() override;

private:
  std::string calibrationFileName();
  void configure();

  bool calibrationFileUsable = false;
  std::atomic<float> nominalFrameRate{15.0f};
  double lastOffsetUpdate = 0.0;
  std::atomic<int64_t> leftTimeOffset{0};
  std::atomic<int64_t> rightTimeOffset{0};
};

} // namespace qz_depth_engine
} // namespace GenTLCore
