// One discovered pair of mvBlueCOUGAR cameras and the family's discovery.
#pragma once

#include <cameras/genicam/device_tag_genicam.h>
#include <cameras/genicam/family_discovery.h>

#include <gentlcore/service/handle_ptr.h>

#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagMVBlueCougar : public DeviceTagGenICam
{
public:
  DeviceTagMVBlueCougar(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                        const std::string& suffix, int32_t downscale, bool monochromeOnly);
  DeviceTagMVBlueCougar(const DeviceTagMVBlueCougar&) = default;

  // The driver; an empty holder when it cannot be built (logged at ERROR
  // with "MVBlueCougar").
  HandlePtr<StereoCameraDevice> createDevice() const override;

  bool isMonochromeOnly() const { return monochromeOnly; }

private:
  int32_t downscale;
  bool monochromeOnly;
};

// The pairs of MATRIX VISION mvBlueCOUGAR cameras among the cameras, each
// with downscale 1 and in colour where the cameras are; a pair whose tag
// cannot be built is logged at WARN and skipped.
std::vector<HandlePtr<DeviceTagQZST>> discoverMVBlueCougarPairs(const CameraList& cameras);

} // namespace qz_depth_engine
} // namespace GenTLCore
