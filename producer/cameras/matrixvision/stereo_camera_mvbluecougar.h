// The driver of a hardware-synchronised pair of mvBlueCOUGAR GigE Vision
// cameras (wiring in mv_camera_setup.h). Images are paired by the frame
// counters in their chunk data; a right image whose left partner did not
// arrive waits for the next call. Log lines use the tag "MVBlueCougar".
#pragma once

#include <cameras/matrixvision/device_tag_mvbluecougar.h>
#include <cameras/matrixvision/stereo_camera_mvpair.h>

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraMVBlueCougar : public StereoCameraMVPair
{
public:
  // Opens both cameras with control access and configures them. Throws when
  // a camera cannot be opened, has no node map (gutil::IOException "Cannot
  // open nodemap.") or refuses a setting; the cameras are closed again then.
  StereoCameraMVBlueCougar(const DeviceTagMVBlueCougar& tag, const std::shared_ptr<qzg::Device>& left,
                           const std::shared_ptr<qzg::Device>& right, int32_t downscale, bool monochromeOnly);

  HandlePtr<DeviceTagQZST> getDeviceTag() override;

  int getTLType() override;
  uint64_t getLinkSpeed() override;
  bool isLinkThroughputLimitSupported() override;
  bool getLinkThroughputLimitMode() override;
  void setLinkThroughputLimitMode(bool on) override;
  uint32_t getLinkThroughputLimit(uint32_t& min, uint32_t& max) override;
  void setLinkThroughputLimit(uint32_t bytesPerSecond) override;

  bool isGevSupported() override;
  int getPacketSize() override;
  int getPacketDelay(int& min, int& max) override;
  void setPacketDelay(int delay) override;
  int getGevInterfaceMax() override;
  uint64_t getMACAddress(int interfaceIndex) override;
  int getIPConfiguration(int interfaceIndex) override;
  void setIPConfiguration(int interfaceIndex, int bits) override;
  uint32_t getIPAddress(int interfaceIndex, bool persistent) override;
  uint32_t getSubnetMask(int interfaceIndex, bool persistent) override;
  uint32_t getDefaultGateway(int interfaceIndex, bool persistent) override;
  void setPersistentIPAddress(int interfaceIndex, uint32_t address) override;
  void setPersistentSubnetMask(int interfaceIndex, uint32_t mask) override;
  void setPersistentDefaultGateway(int interfaceIndex, uint32_t gateway) override;

  // Writes the calibration (at full size) into the left camera's "UserFile";
  // throws gutil::IOException when the file cannot be opened or written, and
  // then keeps the calibration it had.
  void storeCalibration(const gutil::Properties& calibration) override;

  int getWidth() override;
  int getHeight() override;
  uint64_t getTimestampLatchValue() override;

  bool isPtpSupported() override;
  bool getPtpEnable() override;
  void setPtpEnable(bool enable) override;
  int getPtpStatus() override;
  int64_t getPtpOffsetFromMaster() override;

  void setTriggerMode(int value) override;

  float getExposureTime(float& min, float& max) override;

  void setSequencerExposures(int count, const float times[]) override;
  // Failures are logged ("Cannot change sequencer mode: ") and stop the
  // streaming; nothing is thrown.
  void enableSequencer() override;
  void disableSequencer(float seconds) override;

  int getLineInCount() override;
  int getLineOutCount() override;

  void stopStreaming() override;

protected:
  DeviceTagGenICam& tag() override;
  void onStreamingStart() override;
  // The next pair whose frame counters agree, or empty.
  std::shared_ptr<RawImagePair> grabLocked() override;

private:
  void configure();
  const qzg::NodeMapPtr& camera(int interfaceIndex) const;
  uint64_t hostLinkSpeed() const;
  // The sum of both cameras' "DeviceLinkSpeed".
  uint64_t camerasLinkSpeed() const;
  void updateModel();
  void changeSequencer(bool on, float seconds);

  int32_t downscale;
  HandlePtr<DeviceTagMVBlueCougar> deviceTag;
  std::atomic<bool> ptpEnable{false};
  std::atomic<bool> triggerMode{false};
  // Not owned: the streams' current buffers, valid until their next grab.
  const qzg::Buffer* pendingLeft = nullptr;
  const qzg::Buffer* pendingRight = nullptr;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
