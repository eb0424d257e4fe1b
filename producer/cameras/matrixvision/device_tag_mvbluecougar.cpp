/*
 * Finds the mvBlueCOUGAR pairs among the cameras and builds the driver of one pair on request.
 * Discovery makes one tag per pair; the tag keeps the downscale and colour choice until
 * createDevice() hands both, with the tag itself, to the driver's constructor.
 */
#include <cameras/matrixvision/device_tag_mvbluecougar.h>

#include <cameras/genicam/family_pairs.h>
#include <cameras/matrixvision/stereo_camera_mvbluecougar.h>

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
  return createPairDeviceOf<StereoCameraMVBlueCougar>(kLogTag, *this, downscale, monochromeOnly);
}

std::vector<HandlePtr<DeviceTagQZST>> discoverMVBlueCougarPairs(const CameraList& cameras)
{
  // The null entry ends the table, which is passed on without a length.
  static const VendorModel kFamily[] = {{"MATRIX VISION GmbH", "mvBlueCOUGAR"}, {nullptr, nullptr}};
  using Tags = std::vector<HandlePtr<DeviceTagQZST>>;
  return discoverFamilyPairs(cameras, kFamily, kLogTag, [](const CameraPair& pair, Tags& tags) {
    // This tag needs more than the two cameras, so it is built here.
    tags.emplace_back(new DeviceTagMVBlueCougar(pair.first, pair.second, "", 1, false));
  });
}

} // namespace qz_depth_engine
} // namespace GenTLCore
