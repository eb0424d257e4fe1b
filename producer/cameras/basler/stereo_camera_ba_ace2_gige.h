// The driver of a Basler ace 2 GigE camera pair: the left camera runs free
// and triggers the right one through its line 2 (exposure active); both
// count their frames in Counter1 and send the count as chunk data, by which
// left and right images are paired. The calibration lives in the left
// camera's file "UserData". Output lines 0 and 1 are line 3 of the left and
// the right camera.
#pragma once

#include <cameras/basler/device_tag_ba_ace2_gige.h>
#include <cameras/basler/stereo_camera_ba_ace2_pair.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraBAAce2GigE : public StereoCameraBAAce2Pair
{
public:
  // Opens and configures both cameras and reads the calibration; throws when
  // a camera cannot be set up.
  StereoCameraBAAce2GigE(const DeviceTagBAAce2GigE& tag, const std::shared_ptr<qzg::Device>& left,
                         const std::shared_ptr<qzg::Device>& right, bool monochromeOnly);
  ~StereoCameraBAAce2GigE() override;

  int getTLType() override;
  uint64_t getLinkSpeed() override;
  bool isLinkThroughputLimitSupported() override;
  // The limit is always on; switching it off is not offered.
  bool getLinkThroughputLimitMode() override;
  uint32_t getLinkThroughputLimit(uint32_t& min, uint32_t& max) override;
  void setLinkThroughputLimit(uint32_t bytesPerSecond) override;
  bool isCalibrationChangeable() override;
  // Writes the property text into "UserData"; throws gutil::IOException when
  // the file cannot be written (the calibration is then unchanged).
  void storeCalibration(const gutil::Properties& calibration) override;
  bool isPtpSupported() override;
  bool getPtpEnable() override;
  void setPtpEnable(bool enable) override;
  int getPtpStatus() override;
  int64_t getPtpOffsetFromMaster() override;
  float getFrameRate(float& min, float& max) override;
  void setFrameRate(float hz) override;
  bool isTriggerSupported() override;
  int getTriggerSource() override;
  int getTriggerActivation() override;
  float getTriggerDelay(float& max) override;
  int getTriggerMode() override;
  void setTriggerSource(int value) override;
  void setTriggerActivation(int value) override;
  void setTriggerDelay(float microseconds) override;
  void setTriggerMode(int value) override;
  void triggerSoftware() override;
  float getGamma(float& min, float& max) override;
  void setGamma(float gamma) override;
  void setColorMode(bool colour) override;
  // No white balance on a monochrome pair.
  bool getBalanceWhiteAuto() override;
  void setBalanceWhiteAuto(bool continuous) override;
  float getBalanceRatio(bool red, float& min, float& max) override;
  void setBalanceRatio(bool red, float ratio) override;
  int getLineInCount() override;
  int getLineOutCount() override;
  int getLineSource(int line) override;
  void setLineSource(int line, int value) override;
  void stopStreaming() override;

  // The highest frame rate the current throughput limit allows (at least 1).
  float getMaxFrameRate() const { return maxFrameRate; }

protected:
  void onStreamingStart() override;
  void onStreamsOpened() override;
  std::shared_ptr<RawImagePair> grabLocked() override;
  // The grab's pairing: the newest left buffer in pendingLeft and the right
  // one caught up to its counter in pendingRight, their counters in `d`
  // (left plus 1) and `f`. False when either is missing (logged).
  bool pairBuffers(int64_t& d, int64_t& f);
  // The pair of two buffers of equal frame counter: the line sources in
  // force at the counter, the line status and both images. Empty when the
  // buffers do not fit (logged). Throws.
  std::shared_ptr<RawImagePair> convertPair(const qzg::Buffer& left, const qzg::Buffer& right, int64_t counter);

private:
  // maxFrameRate from "ResultingFrameRate", the left camera's rate set to it
  // (and first switched on when `enableRate`).
  void resetFrameRate(bool enableRate = false);
  void configure();

  float maxFrameRate = 1.0f;
  // Set by the consumer's thread, read by the grab thread.
  std::atomic<float> frameRate{1.0f};
  std::atomic<float> gamma{1.0f};
  std::atomic<bool> ptpEnable{false};

  std::recursive_mutex lineSourceMutex;
  int32_t switchStartCounter = 0;
  int32_t switchEndCounter = 0;
  int32_t previousLineSources[2] = {0, 0};
  int32_t lineSources[2] = {0, 0};

  // Under streamMutex.
  int64_t lastCounter = 0;
  const qzg::Buffer* pendingLeft = nullptr;
  const qzg::Buffer* pendingRight = nullptr;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
