// The device tag of a Basler ace 2 GigE camera pair and the family's
// discovery.
#pragma once

#include <cameras/genicam/device_tag_genicam.h>
#include <cameras/genicam/family_discovery.h>

#include <string>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagBAAce2GigE : public DeviceTagGenICam
{
public:
  // monochromeOnly: a colour pair offered as a monochrome device.
  DeviceTagBAAce2GigE(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                      const std::string& suffix, bool monochromeOnly);
  DeviceTagBAAce2GigE(const DeviceTagBAAce2GigE&) = default;

  // A StereoCameraBAAce2GigE, or an empty holder when it cannot be built
  // (logged at ERROR).
  HandlePtr<StereoCameraDevice> createDevice() const override;

  bool isMonochromeOnly() const { return monochromeOnly; }

private:
  bool monochromeOnly;
};

// The pairs of "a2A2448-23gcBAS" or "a2A2448-23gmBAS" cameras; a colour pair
// twice, as colour device and with the suffix "-mono" as monochrome one.
std::vector<HandlePtr<DeviceTagQZST>> discoverBAAce2GigEPairs(const CameraList& cameras);

} // namespace qz_depth_engine
} // namespace GenTLCore
