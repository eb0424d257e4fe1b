#include <cameras/matrixvision/device_tag_mvbluecougar.h>

#include <cameras/genicam/camera_pairing.h>
#include <cameras/matrixvision/stereo_camera_mvbluecougar.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/device.h>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
const char* const kLogTag = "MVBlueCougar";
}

DeviceTagMVBlueCougar::DeviceTagMVBlueCougar(const std::shared_ptr<qzg::Device>& left,
                                             const std::shared_ptr<qzg::Device>& right, const std::string& suffix,
                                             int32_t downscale, bool monochromeOnly)
    : DeviceTagGenICam(left, right, suffix), downscale(downscale), monochromeOnly(monochromeOnly)
{
}

HandlePtr<StereoCameraDevice> DeviceTagMVBlueCougar::createDevice() const
{
  try {
    return HandlePtr<StereoCameraDevice>(
      new StereoCameraMVBlueCougar(*this, getLeftCamera(), getRightCamera(), downscale, monochromeOnly));
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    noteDriverFailure(e.what());
    return HandlePtr<StereoCameraDevice>();
  }
}

std::vector<HandlePtr<DeviceTagQZST>> discoverMVBlueCougarPairs(const CameraList& cameras)
{
  static const VendorModel kFamily[] = {{"MATRIX VISION GmbH", "mvBlueCOUGAR"}, {nullptr, nullptr}};
  std::vector<HandlePtr<DeviceTagQZST>> tags;
  for (const CameraPair& pair : findCameraPairs(cameras, kFamily)) {
    try {
      tags.push_back(HandlePtr<DeviceTagQZST>(new DeviceTagMVBlueCougar(pair.first, pair.second, "", 1, false)));
    } catch (const std::exception& e) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN, e.what() << ": " << pair.first->getID() << " " << pair.second->getID());
    }
  }
  return tags;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
