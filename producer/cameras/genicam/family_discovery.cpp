#include <cameras/genicam/family_discovery.h>

namespace GenTLCore {
namespace qz_depth_engine {

std::vector<GenICamFamilyDiscovery> genicamFamilyDiscoveries()
{
  // No camera family is built into the producer yet.
  return {};
}

} // namespace qz_depth_engine
} // namespace GenTLCore
