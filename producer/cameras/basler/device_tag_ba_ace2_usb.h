// The device tag of a Basler ace 2 USB camera pair and the family's
// discovery.
#pragma once

#include <cameras/genicam/device_tag_genicam.h>
#include <cameras/genicam/family_discovery.h>

#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagBAAce2USB : public DeviceTagGenICam
{
public:
  DeviceTagBAAce2USB(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right);
  DeviceTagBAAce2USB(const DeviceTagBAAce2USB&) = default;

  // A StereoCameraBAAce2USB, or an empty holder when it cannot be built
  // (logged at ERROR).
  HandlePtr<StereoCameraDevice> createDevice() const override;
};

// The pairs of "a2A2840-48ucBAS" cameras.
std::vector<HandlePtr<DeviceTagQZST>> discoverBAAce2USBPairs(const CameraList& cameras);

} // namespace qz_depth_engine
} // namespace GenTLCore
