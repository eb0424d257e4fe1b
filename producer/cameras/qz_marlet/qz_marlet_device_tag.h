// The device tag of one network stereo camera qz_marlet, and its discovery
// among the cameras of an interface tag.
#pragma once

#include <cameras/device_identity_tag.h>

#include <memory>
#include <string>
#include <vector>

namespace qzg {
class Device;
}

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagQZMarlet : public DeviceIdentityTag
{
public:
  // The identity of the camera as its producer lists it; the ID is the
  // interface's ID + "#" + the device's ID.
  explicit DeviceTagQZMarlet(const std::shared_ptr<qzg::Device>& device);
  DeviceTagQZMarlet(const DeviceTagQZMarlet& other) = default;

  // Takes over the camera and the texts of another qz_marlet tag.
  void Update(const DeviceTag* other) override;

  // A StereoCameraQZMarlet of this camera, or an empty holder when it cannot
  // be built (logged at ERROR with the tag "QZMarlet").
  HandlePtr<StereoCameraDevice> createDevice() const override;

  void setVersion(const std::string& text);
  void setUserDefinedName(const std::string& text);

  const std::shared_ptr<qzg::Device>& getDevice() const { return device; }

private:
  std::shared_ptr<qzg::Device> device;
};

// One tag per network stereo camera of the list, in list order: vendor
// "Tarvello GmbH" or "Basler AG" and a model that begins with "qz_marlet". A
// tag that cannot be made is logged at WARN and skipped; a failing read of
// vendor or model reaches the caller.
std::vector<HandlePtr<DeviceTagQZST>> discoverQZMarletDevices(const std::vector<std::shared_ptr<qzg::Device>>& devices);

} // namespace qz_depth_engine
} // namespace GenTLCore
