// One discovered pair of mvBlueFOX3 cameras and the family's discovery.
#pragma once

#include <cameras/genicam/device_tag_genicam.h>
#include <cameras/genicam/family_discovery.h>

#include <gentlcore/service/handle_ptr.h>

#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagMVBlueFox : public DeviceTagGenICam
{
public:
  DeviceTagMVBlueFox(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right);
  DeviceTagMVBlueFox(const DeviceTagMVBlueFox&) = default;

  // The driver; an empty holder when it cannot be built (logged at ERROR
  // with "MVBlueFox").
  HandlePtr<StereoCameraDevice> createDevice() const override;
};

// The pairs of MATRIX VISION mvBlueFOX3 cameras among the cameras; a pair
// whose tag cannot be built is logged at WARN and skipped.
std::vector<HandlePtr<DeviceTagQZST>> discoverMVBlueFoxPairs(const CameraList& cameras);

} // namespace qz_depth_engine
} // namespace GenTLCore
