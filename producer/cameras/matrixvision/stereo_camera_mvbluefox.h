// The driver of a hardware-synchronised pair of mvBlueFOX3 USB3 Vision
// cameras, wired like the mvBlueCOUGAR pair (mv_camera_setup.h). The right
// image is waited for 40 ms only, and timestamps are moved to host time by
// an offset that is measured at least every 60 s. Log lines use the tag
// "MVBlueFox".
#pragma once

#include <cameras/matrixvision/device_tag_mvbluefox.h>
#include <cameras/matrixvision/stereo_camera_mvpair.h>

#include <atomic>

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraMVBlueFox : public StereoCameraMVPair
{
public:
  // Opens both cameras with control access and configures them. Throws when
  // a camera cannot be opened, has no node map (gutil::IOException "Cannot
  // open nodemap.") or refuses a setting; the cameras are closed again then.
  StereoCameraMVBlueFox(const DeviceTagMVBlueFox& tag, const std::shared_ptr<qzg::Device>& left,
                        const std::shared_ptr<qzg::Device>& right);

  HandlePtr<DeviceTagQZST> getDeviceTag() override;

  int getTLType() override;
  uint64_t getLinkSpeed() override;

  // Writes the calibration into the left camera's "UserFile"; throws
  // gutil::IOException when the file cannot be opened or written, and then
  // keeps the calibration it had.
  void storeCalibration(const gutil::Properties& calibration) override;

  int getWidth() override;
  int getHeight() override;
  // The left camera's latched time in host time (nanoseconds since the epoch
  // once the offset is known).
  uint64_t getTimestampLatchValue() override;

  float getExposureTime(float& min, float& max) override;

  void setSequencerExposures(int count, const float times[]) override;
  // Exceptions pass to the caller; streaming is not stopped then.
  void enableSequencer() override;
  void disableSequencer(float seconds) override;

  int getLineInCount() override;
  int getLineOutCount() override;

protected:
  DeviceTagGenICam& tag() override;
  void onStreamingStart() override;
  // The next pair whose frame counters agree, or empty.
  std::shared_ptr<RawImagePair> grabLocked() override;

private:
  void updateModel();
  // Measures the offset of the camera's clock to the host's real time when
  // the last measurement is more than 60 s old.
  void refreshTimeOffset();

  HandlePtr<DeviceTagMVBlueFox> deviceTag;
  double lastOffsetTime = 0;
  std::atomic<int64_t> cameraTimeOffset{0};
};

} // namespace qz_depth_engine
} // namespace GenTLCore
