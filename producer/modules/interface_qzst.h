// The interface module of one interface tag: discovers the stereo devices
// behind it, at most once per 0.5 s.
#pragma once

#include <cameras/interface_tag_qzst.h>

#include <gentlcore/modules/interface.h>

#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class GenTLInterfaceQZST : public GenTLInterface
{
public:
  explicit GenTLInterfaceQZST(const HandlePtr<InterfaceTagQZST>& tag);

protected:
  bool IsPortImplemented() override { return true; }
  GC_ERROR DiscoverDevices(std::vector<HandlePtr<DeviceTag>>& candidates, uint64_t timeout) override;
  HandlePtr<GenTLLocalDevice> CreateDevice(const HandlePtr<DeviceTag>& tag) override;

private:
  HandlePtr<InterfaceTagQZST> interfaceTag;
  std::vector<HandlePtr<DeviceTag>> deviceCache;
  double lastDiscovery = 0.0;
};

HandlePtr<GenTLInterface> makeInterface(const HandlePtr<InterfaceTagQZST>& tag);

} // namespace qz_depth_engine
} // namespace GenTLCore
