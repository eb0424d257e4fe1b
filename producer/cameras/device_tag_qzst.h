// The producer's discovery record of one stereo device.
#pragma once

#include <gentlcore/modules/tags.h>
#include <gentlcore/service/handle_ptr.h>

#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraDevice;

// Every camera family has its device tag; the interface and local device
// modules work only through this base. The local device opens a pair by
// asking its tag for the family's driver.
class DeviceTagQZST : public DeviceTag
{
public:
  ~DeviceTagQZST() override = default;

  // The device can be opened for reading.
  virtual bool IsAvailableReadOnly() const = 0;

  // The family's camera-pair driver for this device, with its own copy of
  // the tag, or an empty holder when it cannot be built (the reason is
  // logged with the family's tag). Never throws a std::exception.
  virtual HandlePtr<StereoCameraDevice> createDevice() const = 0;
};

// Why the last createDevice in this thread gave an empty holder: the
// families note the text they log, the opening device takes it ("" when
// none was noted since the last take).
void noteDriverFailure(const std::string& reason);
std::string takeDriverFailure();

} // namespace qz_depth_engine
} // namespace GenTLCore
