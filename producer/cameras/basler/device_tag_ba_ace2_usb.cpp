#include <cameras/basler/device_tag_ba_ace2_usb.h>

#include <cameras/basler/stereo_camera_ba_ace2_usb.h>
#include <cameras/genicam/camera_pairing.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/device.h>

#include <exception>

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
  try {
    return HandlePtr<StereoCameraDevice>(new StereoCameraBAAce2USB(*this, getLeftCamera(), getRightCamera()));
  } catch (const std::exception& e) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, e.what());
    noteDriverFailure(e.what());
  }
  return HandlePtr<StereoCameraDevice>();
}

std::vector<HandlePtr<DeviceTagQZST>> discoverBAAce2USBPairs(const CameraList& cameras)
{
  static const VendorModel kModels[] = {{"Basler", "a2A2840-48ucBAS"}, {nullptr, nullptr}};
  std::vector<HandlePtr<DeviceTagQZST>> tags;
  for (const CameraPair& pair : findCameraPairs(cameras, kModels)) {
    try {
      tags.emplace_back(new DeviceTagBAAce2USB(pair.first, pair.second));
    } catch (const std::exception& e) {
      QZ_TL_LOG(kTag, LOG_LEVEL_WARN, e.what() << ": " << pair.first->getID() << " " << pair.second->getID());
    }
  }
  return tags;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
