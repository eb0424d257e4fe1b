#include <cameras/basler/device_tag_ba_ace2_gige.h>

#include <cameras/basler/stereo_camera_ba_ace2_gige.h>
#include <cameras/genicam/camera_pairing.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/device.h>

#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
const char* const kTag = "BAAce2GigE";
const char* const kColourModel = "a2A2448-23gcBAS";
} // namespace

DeviceTagBAAce2GigE::DeviceTagBAAce2GigE(const std::shared_ptr<qzg::Device>& left,
                                         const std::shared_ptr<qzg::Device>& right, const std::string& suffix,
                                         bool monochromeOnly)
  : DeviceTagGenICam(left, right, suffix), monochromeOnly(monochromeOnly)
{
}

HandlePtr<StereoCameraDevice> DeviceTagBAAce2GigE::createDevice() const
{
  try {
    return HandlePtr<StereoCameraDevice>(
      new StereoCameraBAAce2GigE(*this, getLeftCamera(), getRightCamera(), monochromeOnly));
  } catch (const std::exception& e) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, e.what());
    noteDriverFailure(e.what());
  }
  return HandlePtr<StereoCameraDevice>();
}

std::vector<HandlePtr<DeviceTagQZST>> discoverBAAce2GigEPairs(const CameraList& cameras)
{
  static const VendorModel kModels[] = {
    {"Basler", "a2A2448-23gcBAS"}, {"Basler", "a2A2448-23gmBAS"}, {nullptr, nullptr}};
  std::vector<HandlePtr<DeviceTagQZST>> tags;
  for (const CameraPair& pair : findCameraPairs(cameras, kModels)) {
    try {
      if (pair.first->getModel().compare(0, 15, kColourModel) != 0) {
        tags.emplace_back(new DeviceTagBAAce2GigE(pair.first, pair.second, std::string(), false));
      } else {
        HandlePtr<DeviceTagQZST> colour(new DeviceTagBAAce2GigE(pair.first, pair.second, std::string(), false));
        HandlePtr<DeviceTagQZST> mono(new DeviceTagBAAce2GigE(pair.first, pair.second, "-mono", true));
        tags.push_back(colour);
        tags.push_back(mono);
      }
    } catch (const std::exception& e) {
      QZ_TL_LOG(kTag, LOG_LEVEL_WARN, e.what() << ": " << pair.first->getID() << " " << pair.second->getID());
    }
  }
  return tags;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
