// The interface tag of a group of interfaces of one vendor producer that
// share one transport-layer type.
#pragma once

#include <cameras/genicam/family_discovery.h>
#include <cameras/interface_tag_qzst.h>

#include <memory>
#include <string>
#include <vector>

namespace qzg {
class Interface;
}

namespace GenTLCore {
namespace qz_depth_engine {

class InterfaceTagGenICam : public InterfaceTagQZST
{
public:
  // The display name joins the interfaces' IDs with ", ". `families` are the
  // camera families its discovery runs, in their order.
  InterfaceTagGenICam(const std::string& id, const std::vector<std::shared_ptr<qzg::Interface>>& interfaces,
                      std::vector<GenICamFamilyDiscovery> families = genicamFamilyDiscoveries());

  std::string GetID() const override;
  std::string GetDisplayName() const override;
  bool IsSameInterface(const InterfaceTag* other) const override;
  bool MatchesProbe(const std::string& key, const std::string& value) const override;

  // Collects the cameras of every interface of the group (an interface that
  // fails is logged and left out) and lets each family find its devices
  // among them; a family that throws ends the run with the tags found so far.
  std::vector<HandlePtr<DeviceTagQZST>> discoverDevices() override;

  const std::vector<std::shared_ptr<qzg::Interface>>& getInterfaces() const { return interfaces; }

private:
  std::string id;
  std::string displayName;
  std::vector<std::shared_ptr<qzg::Interface>> interfaces;
  std::vector<GenICamFamilyDiscovery> families;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
