#include <cameras/genicam/family_discovery.h>

#include <cameras/basler/device_tag_ba_ace2_gige.h>
#include <cameras/basler/device_tag_ba_ace2_usb.h>
#include <cameras/qz_marlet/qz_marlet_device_tag.h>
#include <cameras/matrixvision/device_tag_mvbluecougar.h>
#include <cameras/matrixvision/device_tag_mvbluefox.h>

namespace GenTLCore {
namespace qz_depth_engine {

std::vector<GenICamFamilyDiscovery> genicamFamilyDiscoveries()
{
  // In the order of discovery: mvBlueCOUGAR, mvBlueFOX3, Basler ace 2 GigE,
  // Basler ace 2 USB, then the network stereo camera.
  std::vector<GenICamFamilyDiscovery> families;
  families.emplace_back(discoverMVBlueCougarPairs);
  families.emplace_back(discoverMVBlueFoxPairs);
  families.emplace_back(discoverBAAce2GigEPairs);
  families.emplace_back(discoverBAAce2USBPairs);
  families.emplace_back(discoverQZMarletDevices);
  return families;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
