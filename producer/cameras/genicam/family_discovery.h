// The camera families that look for their devices among the cameras of a
// GenICam interface tag.
#pragma once

#include <cameras/device_tag_qzst.h>

#include <gentlcore/service/handle_ptr.h>

#include <functional>
#include <memory>
#include <vector>

namespace qzg {
class Device;
}

namespace GenTLCore {
namespace qz_depth_engine {

using CameraList = std::vector<std::shared_ptr<qzg::Device>>;

// One family's discovery: the device tags of its devices among all cameras
// of the interface tag. It may throw.
using GenICamFamilyDiscovery = std::function<std::vector<HandlePtr<DeviceTagQZST>>(const CameraList& cameras)>;

// The producer's families in the order in which discovery runs them:
// mvBlueCOUGAR, mvBlueFOX3, Basler ace 2 GigE, Basler ace 2 USB, then the
// network stereo camera. A family joins at its place in this list.
std::vector<GenICamFamilyDiscovery> genicamFamilyDiscoveries();

} // namespace qz_depth_engine
} // namespace GenTLCore
