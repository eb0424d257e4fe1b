// The device tag of a left/right pair of GenICam cameras, base of the camera
// pair families' tags (which supply createDevice).
#pragma once

#include <cameras/device_identity_tag.h>

#include <memory>
#include <string>

namespace qzg {
class Device;
}

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagGenICam : public DeviceIdentityTag
{
public:
  // Identity from the left camera: the identifier "<left interface ID>,<right
  // interface ID>#<left device ID>" (on interfaces whose ID begins with
  // "Basler": "<type>,<type>#<left device ID>"), its serial number and its
  // user-defined name without the last character; the suffix is appended to
  // the identifier, the serial number and the user-defined name.
  DeviceTagGenICam(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                   const std::string& suffix = std::string());
  DeviceTagGenICam(const DeviceTagGenICam&) = default;

  // From another DeviceTagGenICam: its cameras and identity; any other tag
  // is ignored.
  void Update(const DeviceTag* other) override;

  // The families report their sensor type text as the model.
  virtual void setModel(const std::string& model);
  virtual void setUserDefinedName(const std::string& name);

  const std::shared_ptr<qzg::Device>& getLeftCamera() const { return leftCamera; }
  const std::shared_ptr<qzg::Device>& getRightCamera() const { return rightCamera; }

private:
  std::shared_ptr<qzg::Device> leftCamera;
  std::shared_ptr<qzg::Device> rightCamera;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
