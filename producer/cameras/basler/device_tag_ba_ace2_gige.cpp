/*
 * Turns discovered Basler ace 2 GigE camera pairs into device tags, and a tag into a stereo camera
 * device. Discovery fixes the monochrome flag in the tag, and createDevice later hands it to the
 * camera driver.
 */
#include <cameras/basler/device_tag_ba_ace2_gige.h>

#include <cameras/basler/stereo_camera_ba_ace2_gige.h>
#include <cameras/genicam/family_pairs.h>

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
  return createPairDeviceOf<StereoCameraBAAce2GigE>(kTag, *this, monochromeOnly);
}

std::vector<HandlePtr<DeviceTagQZST>> discoverBAAce2GigEPairs(const CameraList& cameras)
{
  static const VendorModel kModels[] = {
    {"Basler", "a2A2448-23gcBAS"}, {"Basler", "a2A2448-23gmBAS"}, {nullptr, nullptr}};
  using Tags = std::vector<HandlePtr<DeviceTagQZST>>;
  return discoverFamilyPairs(cameras, kModels, kTag, [](const CameraPair& pair, Tags& tags) {
    // The first 15 characters are the whole colour model name, so a longer name starting with it
    // also counts as colour. The "gm" model differs at the twelfth character and gets a single
    // tag. The first camera's model decides for the pair.
    if (pair.first->getModel().compare(0, 15, kColourModel) != 0) {
      tags.emplace_back(new DeviceTagBAAce2GigE(pair.first, pair.second, std::string(), false));
      return;
    }
    // The colour pair also serves as a monochrome device of its own.
    HandlePtr<DeviceTagQZST> colour(new DeviceTagBAAce2GigE(pair.first, pair.second, std::string(), false));
    // Both tags refer to the same two cameras; the suffix tells them apart.
    HandlePtr<DeviceTagQZST> mono(new DeviceTagBAAce2GigE(pair.first, pair.second, "-mono", true));
    tags.push_back(colour);
    tags.push_back(mono);
  });
}

} // namespace qz_depth_engine
} // namespace GenTLCore
