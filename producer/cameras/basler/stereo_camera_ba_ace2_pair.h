// What the drivers of the two Basler ace 2 camera pairs (GigE and USB) share:
// the cameras, their node maps and streams, the calibration and the colour
// state; the exposure time, gain, white balance, image size and clock are
// read from the left camera and written to both; streaming starts and stops
// the streams of both cameras alike, with a family's own steps in between,
// and a grab holds the stream lock and logs what it throws.
#pragma once

#include <cameras/genicam/device_tag_genicam.h>
#include <cameras/genicam/stereo_camera_genicam.h>
#include <records/image_pool.h>

#include <qzg/nodes/features.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace qzg {
class Buffer;
class Device;
class Stream;
}

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraBAAce2Pair : public StereoCameraGenICam
{
public:
  // Stops and closes the streams and closes the cameras, left first; a
  // failure is logged and the other camera is still released.
  ~StereoCameraBAAce2Pair() override;

  HandlePtr<DeviceTagQZST> getDeviceTag() override;
  void setUserID(const std::string& name) override;
  uint32_t getTLVersion() override;
  const gutil::Properties& getCalibration() override;
  int getWidth() override;
  int getHeight() override;
  // The left camera's latched clock (nanoseconds).
  uint64_t getTimestampLatchValue() override;
  float getExposureTime(float& min, float& max) override;
  void setExposureTime(float seconds) override;
  float getGain(float& min, float& max) override;
  void setGain(float dB) override;
  bool isColorCamera() override;
  bool getColorMode() override;
  bool getBalanceWhiteAuto() override;
  void setBalanceWhiteAuto(bool continuous) override;
  float getBalanceRatio(bool red, float& min, float& max) override;
  void setBalanceRatio(bool red, float ratio) override;

  // Stops streaming first and holds the stream lock throughout; true when
  // both streams run. A failure is logged ("Cannot start streaming: ") and
  // stops the streams again.
  bool startStreaming() override;
  void stopStreaming() override;
  // The family's grab under the stream lock; empty while not streaming and
  // when the grab throws (logged "Cannot grab buffers: ").
  std::shared_ptr<RawImagePair> grabImagePair() override;

protected:
  // Takes its own copy of the tag (`ownTag`, a new object); the cameras are
  // opened by setUpCameras.
  StereoCameraBAAce2Pair(const char* logTag, DeviceTagGenICam* ownTag, const std::shared_ptr<qzg::Device>& left,
                         const std::shared_ptr<qzg::Device>& right, bool monochromeOnly);

  // Opens both cameras with control access, loads their default user set,
  // runs the family's `configure` and sets the model text. Any exception
  // closes the cameras again (quietly) and passes on: the cameras are not
  // kept open by a driver that does not exist.
  void setUpCameras(const std::function<void()>& configure);
  // The model text of the tag, from the calibration and the left camera.
  void updateSensorTypeName();

  // The left camera's "AcquisitionFrameRate" with its limits, the lower one
  // at least 1 and the upper one at most `ceiling`; the value at most the
  // upper limit.
  float frameRateUpTo(float ceiling, float& min, float& max);

  // What a family resets before the streams open, after the streams have
  // stopped; and what it sets on the opened streams before they start.
  virtual void onStreamingStart() = 0;
  virtual void onStreamsOpened() {}
  // The family's grab, under the stream lock and only while streaming.
  // Throws.
  virtual std::shared_ptr<RawImagePair> grabLocked() = 0;

  // A pair of images from the pool with one frame of the given values.
  std::shared_ptr<RawImagePair> newPair(uint64_t timestamp, double exposureSeconds, double gain, float gamma);

  const char* logTag;
  bool monochromeOnly;
  std::shared_ptr<ImagePool<unsigned char>> imagePool;
  HandlePtr<DeviceTagGenICam> deviceTag;
  std::shared_ptr<qzg::Device> leftDevice;
  std::shared_ptr<qzg::Device> rightDevice;
  qzg::NodeMapPtr leftNodeMap;
  qzg::NodeMapPtr rightNodeMap;
  gutil::Properties calibration;
  bool colorCamera = false;
  // Set by the consumer's thread, read by the grab thread.
  std::atomic<bool> colorMode{false};
  std::recursive_mutex streamMutex;
  std::shared_ptr<qzg::Stream> leftStream;
  std::shared_ptr<qzg::Stream> rightStream;

private:
  // False while the cameras are not open or were closed by a failed set-up.
  bool camerasOpen = false;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
