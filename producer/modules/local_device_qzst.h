// The local device module of one stereo device: opening builds the virtual
// device's register map, the camera-pair driver, the pipeline, the data
// stream and the remote device; closing takes them down again.
#pragma once

#include <cameras/device_tag_qzst.h>
#include <pipeline/stereo_filter.h>
#include <registers/register_map_stereo.h>

#include <gentlcore/modules/local_device.h>

namespace GenTLCore {
namespace qz_depth_engine {

class GenTLLocalDeviceQZST : public GenTLLocalDevice
{
public:
  explicit GenTLLocalDeviceQZST(const HandlePtr<DeviceTagQZST>& tag);
  ~GenTLLocalDeviceQZST() override;

protected:
  bool IsPortImplemented() override { return true; }
  HandlePtr<GenTLEvent> CreateDeviceEvent() override { return HandlePtr<GenTLEvent>(); }
  HandlePtr<GenTLRemoteDevice> CreateRemoteDevice() override;
  std::vector<HandlePtr<GenTLDataStream>> CreateDataStreams() override;
  GC_ERROR OpenDevice(int32_t accessFlags) override;
  void CloseDevice(DeviceTag* tag) override;
  bool HasDataStreams() override { return true; }
  bool HasMessageChannel() override { return false; }
  GC_ERROR GetTimestampFrequency(uint64_t& frequency) override;
  std::string GetUserDefinedName() override;
  GC_ERROR StartMessageChannel(GenTLEvent* event) override;
  bool StopMessageChannel() override { return true; }

private:
  HandlePtr<DeviceTagQZST> deviceTag;
  HandlePtr<RegisterMapStereo> registerMap;
  HandlePtr<StereoCamera> camera;
  HandlePtr<StereoMatcher> matcher;
  HandlePtr<StereoFilter> filter;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
