/*
 * Finds the mvBlueFOX3 pairs among the cameras and builds the driver of one pair on request; the
 * tag adds no settings of its own, so the two cameras are enough to make it.
 */
#include <cameras/matrixvision/device_tag_mvbluefox.h>

#include <cameras/genicam/family_pairs.h>
#include <cameras/matrixvision/stereo_camera_mvbluefox.h>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
const char* const kLogTag = "MVBlueFox";
}

DeviceTagMVBlueFox::DeviceTagMVBlueFox(const std::shared_ptr<qzg::Device>& left,
                                       const std::shared_ptr<qzg::Device>& right)
    : DeviceTagGenICam(left, right)
{
}

HandlePtr<StereoCameraDevice> DeviceTagMVBlueFox::createDevice() const
{
  return createPairDeviceOf<StereoCameraMVBlueFox>(kLogTag, *this);
}

std::vector<HandlePtr<DeviceTagQZST>> discoverMVBlueFoxPairs(const CameraList& cameras)
{
  // The null entry ends the table, which is passed without a length.
  static const VendorModel kFamily[] = {{"MATRIX VISION GmbH", "mvBlueFOX3"}, {nullptr, nullptr}};
  return discoverPairsOf<DeviceTagMVBlueFox>(cameras, kFamily, kLogTag);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
