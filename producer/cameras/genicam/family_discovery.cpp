#include <cameras/genicam/family_discovery.h>

#include <cameras/basler/device_tag_ba_ace2_gige.h>
#include <cameras/basler/device_tag_ba_ace2_usb.h>
#include <cameras/qz_marlet/qz_marlet_device_tag.h>

namespace GenTLCore {
namespace qz_depth_engine {

std::vector<GenICamFamilyDiscovery> genicamFamilyDiscoveries()
{
  std::vector<GenICamFamilyDiscovery> families;
  families.emplace_back(discoverBAAce2GigEPairs);
  families.emplace_back(discoverBAAce2USBPairs);
  // The network stereo camera comes after the camera-pair families.
  families.emplace_back(discoverQZMarletDevices);
  return families;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
