// What the drivers of the two MATRIX VISION camera pairs (mvBlueCOUGAR and
// mvBlueFOX3) share: both pairs are wired alike (mv_camera_setup.h), take
// their exposure, trigger, gain, gamma and white balance from the left camera
// (writes go to both where the right camera does not follow the left one),
// switch their outputs through "Counter3", run the exposure series on the
// left camera's sequencer and keep the calibration in its "UserFile".
#pragma once

#include <cameras/genicam/device_tag_genicam.h>
#include <cameras/genicam/stereo_camera_genicam.h>

#include <records/image_pool.h>

#include <qzg/nodes/features.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace qzg {
class Buffer;
class Device;
class Stream;
}

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraMVPair : public StereoCameraGenICam
{
public:
  // Stops and closes the streams and closes the cameras, left first; a
  // failure is logged and the other camera is still released.
  ~StereoCameraMVPair() override;

  void setUserID(const std::string& name) override;
  uint32_t getTLVersion() override;

  const gutil::Properties& getCalibration() override;
  bool isCalibrationChangeable() override;

  void setDecimation(int decimation) override;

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

  void setExposureTime(float seconds) override;

  bool isSequencerSupported() override;
  int initHdrSequence() override;
  bool isSequencerEnabled() override;

  float getGain(float& min, float& max) override;
  void setGain(float dB) override;
  float getGamma(float& min, float& max) override;
  void setGamma(float gamma) override;

  // Colour only from cameras that took the colour format, and never on a
  // pair offered as monochrome.
  bool isColorCamera() override;
  bool getColorMode() override;
  // Switches both cameras between the colour format and "Mono8" (a refused
  // format is ignored); nothing on a monochrome pair.
  void setColorMode(bool colour) override;

  bool getBalanceWhiteAuto() override;
  void setBalanceWhiteAuto(bool continuous) override;
  float getBalanceRatio(bool red, float& min, float& max) override;
  void setBalanceRatio(bool red, float ratio) override;

  int getLineSource(int line) override;
  void setLineSource(int line, int value) override;

  // Stops streaming first; true when both streams run. A failure is logged
  // ("Cannot start streaming: ") and leaves both streams closed.
  bool startStreaming() override;
  void stopStreaming() override;

  // The family's pair under the stream lock, or empty; never throws: a
  // failure is logged ("Cannot grab buffers: ").
  std::shared_ptr<RawImagePair> grabImagePair() override;

protected:
  // Opens the left, then the right camera with control access and takes
  // their node maps; throws gutil::IOException "Cannot open nodemap." when
  // either has none. A camera that was opened is closed again on failure.
  // `monochromeOnly`: a colour pair offered as a monochrome device.
  StereoCameraMVPair(const char* logTag, const std::shared_ptr<qzg::Device>& left,
                     const std::shared_ptr<qzg::Device>& right, bool monochromeOnly);

  // The driver's own copy of its device tag.
  virtual DeviceTagGenICam& tag() = 0;

  // Constructor steps the pairs share, in their order: the default user set
  // and no automatic exposure or gain on both; the frame rate on both (read
  // back from the left).
  void setUpCameras(float acquisitionFrameRate);
  // Then, after the calibration is read: the outputs, synchronisation,
  // counters, the alternate-exposure chain (for maxFrameRate) and the
  // configuration counter; chunk mode on both.
  void setUpWiring();
  // Both cameras deliver `colourFormat` if both take it (white balance off),
  // else "Mono8"; sets colorCamera and colorMode and keeps the format for
  // setColorMode.
  void chooseColour(const char* colourFormat);
  // User gamma 0.5 on both and the sequencer set-up of the left camera.
  void setUpGammaAndSequencer();

  // What a family resets before the streams start (under streamMutex).
  virtual void onStreamingStart() = 0;
  // Stops both streams, switches the sequencer and starts them again, right
  // first (only while streaming). Throws.
  void switchSequencer(bool on, float seconds);

  // The family's grab while both streams run, under the stream lock. Throws.
  virtual std::shared_ptr<RawImagePair> grabLocked() = 0;
  // The newest buffer of the left stream after waiting up to `timeoutMs`:
  // the buffers waiting behind the first are skipped (logged, and counted in
  // lastCounter), an incomplete one is dropped (logged). Its frame counter
  // plus 1 in `counter`, else -1. Empty when none came.
  const qzg::Buffer* grabNewestLeft(int32_t timeoutMs, int64_t& counter);
  // True when the left counter (plus 1) equals the right one; lastCounter
  // follows it then (a gap logged at DEBUG). Otherwise logged and the
  // streaming restarted.
  bool countersAgree(int64_t left, int64_t right);

  static double chunkGain(const qzg::NodeMapPtr& camera);
  // Checks of a pair with equal counters (one part each, the current output
  // configuration, gains less than 0.01 dB apart, one pixel format), logged
  // at ERROR or DEBUG; the left chunk gain in `gain`.
  bool pairFits(const qzg::Buffer& left, const qzg::Buffer& right, double& gain);
  // A pair of the two buffers with the left camera's chunk values; the line
  // status keeps the `inputMask` bits from "Line1" on. Empty when a buffer's
  // pixel format cannot be converted (logged).
  std::shared_ptr<RawImagePair> makePair(const qzg::Buffer& left, const qzg::Buffer& right, uint64_t timestamp,
                                         double gain, uint32_t lineMask, bool monochrome, int divisor);

  const char* logTag;
  bool monochromeOnly;
  std::shared_ptr<ImagePool<unsigned char>> imagePool;
  std::shared_ptr<qzg::Device> leftDevice;
  std::shared_ptr<qzg::Device> rightDevice;
  qzg::NodeMapPtr leftNodeMap;
  qzg::NodeMapPtr rightNodeMap;
  gutil::Properties calibration;
  float maxFrameRate = 9.0f;
  bool colorCamera = false;
  std::atomic<bool> colorMode{false};
  std::atomic<float> frameRate{9.0f};
  std::atomic<float> gamma{0.5f};
  std::recursive_mutex streamMutex;
  std::shared_ptr<qzg::Stream> leftStream;
  std::shared_ptr<qzg::Stream> rightStream;
  int64_t lastCounter = 0;

  // The configuration code of the current output sources.
  int lineSourceCode();
  void resetLineSources();

private:
  // Opens the first stream of each camera, attaches the chunk data to the
  // node maps and starts the right, then the left stream. Throws.
  void openStreams();
  void closeCameras();

  const char* colourFormat = "Mono8";

  // The outputs are switched by the consumer's thread while the grab thread
  // checks the images against them.
  std::mutex lineMutex;
  int lineSources[3] = {0, 0, 0};
};

} // namespace qz_depth_engine
} // namespace GenTLCore
