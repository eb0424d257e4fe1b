#include <cameras/matrixvision/device_tag_mvbluefox.h>

#include <cameras/genicam/camera_pairing.h>
#include <cameras/matrixvision/stereo_camera_mvbluefox.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/device.h>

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
  try {
    return HandlePtr<StereoCameraDevice>(new StereoCameraMVBlueFox(*this, getLeftCamera(), getRightCamera()));
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    noteDriverFailure(e.what());
    return HandlePtr<StereoCameraDevice>();
  }
}

std::vector<HandlePtr<DeviceTagQZST>> discoverMVBlueFoxPairs(const CameraList& cameras)
{
  static const VendorModel kFamily[] = {{"MATRIX VISION GmbH", "mvBlueFOX3"}, {nullptr, nullptr}};
  std::vector<HandlePtr<DeviceTagQZST>> tags;
  for (const CameraPair& pair : findCameraPairs(cameras, kFamily)) {
    try {
      tags.push_back(HandlePtr<DeviceTagQZST>(new DeviceTagMVBlueFox(pair.first, pair.second)));
    } catch (const std::exception& e) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN, e.what() << ": " << pair.first->getID() << " " << pair.second->getID());
    }
  }
  return tags;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
