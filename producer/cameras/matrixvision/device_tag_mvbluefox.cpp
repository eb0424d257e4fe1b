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
  return createPairDevice(kLogTag, [this] {
    return new StereoCameraMVBlueFox(*this, getLeftCamera(), getRightCamera());
  });
}

std::vector<HandlePtr<DeviceTagQZST>> discoverMVBlueFoxPairs(const CameraList& cameras)
{
  static const VendorModel kFamily[] = {{"MATRIX VISION GmbH", "mvBlueFOX3"}, {nullptr, nullptr}};
  using Tags = std::vector<HandlePtr<DeviceTagQZST>>;
  return discoverFamilyPairs(cameras, kFamily, kLogTag, [](const CameraPair& pair, Tags& tags) {
    tags.emplace_back(new DeviceTagMVBlueFox(pair.first, pair.second));
  });
}

} // namespace qz_depth_engine
} // namespace GenTLCore
