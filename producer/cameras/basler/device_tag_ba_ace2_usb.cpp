#include <cameras/basler/device_tag_ba_ace2_usb.h>

#include <cameras/basler/stereo_camera_ba_ace2_usb.h>
#include <cameras/genicam/family_pairs.h>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
const char* const kTag = "BAAce2USB";
} // namespace

DeviceTagBAAce2USB::DeviceTagBAAce2USB(const std::shared_ptr<qzg::Device>& left,
                                       const std::shared_ptr<qzg::Device>& right)
  : DeviceTagGenICam(left, right)
{
}

HandlePtr<StereoCameraDevice> DeviceTagBAAce2USB::createDevice() const
{
  return createPairDevice(kTag, [this] {
    return new StereoCameraBAAce2USB(*this, getLeftCamera(), getRightCamera());
  });
}

std::vector<HandlePtr<DeviceTagQZST>> discoverBAAce2USBPairs(const CameraList& cameras)
{
  static const VendorModel kModels[] = {{"Basler", "a2A2840-48ucBAS"}, {nullptr, nullptr}};
  using Tags = std::vector<HandlePtr<DeviceTagQZST>>;
  return discoverFamilyPairs(cameras, kModels, kTag, [](const CameraPair& pair, Tags& tags) {
    tags.emplace_back(new DeviceTagBAAce2USB(pair.first, pair.second));
  });
}

} // namespace qz_depth_engine
} // namespace GenTLCore
