// The producer's discovery record of one interface.
#pragma once

#include <cameras/device_tag_qzst.h>

#include <gentlcore/modules/tags.h>
#include <gentlcore/service/handle_ptr.h>

#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// Base of the test interface and of the interfaces over the vendors'
// producers; the system and interface modules work only through it.
class InterfaceTagQZST : public InterfaceTag
{
public:
  ~InterfaceTagQZST() override = default;

  // The stereo devices that can be reached through this interface now; a
  // new list of new tags at every call.
  virtual std::vector<HandlePtr<DeviceTagQZST>> discoverDevices() = 0;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
