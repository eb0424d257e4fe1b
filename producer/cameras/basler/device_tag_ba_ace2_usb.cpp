/*
 * Offers pairs of one Basler ace 2 USB model as device tags and builds the stereo camera device
 * from such a tag. With a single model there are no variants to choose between, so the shared
 * discovery helper creates the tags itself.
 */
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
  return createPairDeviceOf<StereoCameraBAAce2USB>(kTag, *this);
}

std::vector<HandlePtr<DeviceTagQZST>> discoverBAAce2USBPairs(const CameraList& cameras)
{
  static const VendorModel kModels[] = {{"Basler", "a2A2840-48ucBAS"}, {nullptr, nullptr}};
  return discoverPairsOf<DeviceTagBAAce2USB>(cameras, kModels, kTag);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
