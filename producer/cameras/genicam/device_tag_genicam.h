// The device tag of a left/right pair of GenICam cameras, base of the camera
// pair families' tags (which supply createDevice).
#pragma once

#include <cameras/device_tag_qzst.h>

#include <memory>
#include <string>

namespace qzg {
class Device;
}

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagGenICam : public DeviceTagQZST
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

  std::string GetID() const override;
  bool IsSameDevice(const DeviceTag* other) const override;
  std::string GetVendorName() const override;
  std::string GetModelName() const override;
  std::string GetVersion() const override;
  std::string GetSerialNumber() const override;
  bool HasUserDefinedName() const override;
  std::string GetUserDefinedName() const override;
  // The vendor name.
  std::string GetManufacturerInfo() const override;
  int32_t GetTLVersionMajor() const override;
  int32_t GetTLVersionMinor() const override;
  bool IsInaccessible() const override;
  // Access status "ReadWrite".
  bool IsAvailableReadWrite() const override;
  // Access status "ReadOnly" or "ReadWrite".
  bool IsAvailableReadOnly() const override;
  // From another DeviceTagGenICam: its cameras and identity (the available
  // flag stays); any other tag is ignored.
  void Update(const DeviceTag* other) override;
  bool MatchesProbe(const std::string& key, const std::string& value) const override;

  // The families report their sensor type text as the model.
  virtual void setModel(const std::string& model);
  virtual void setUserDefinedName(const std::string& name);

  const std::shared_ptr<qzg::Device>& getLeftCamera() const { return leftCamera; }
  const std::shared_ptr<qzg::Device>& getRightCamera() const { return rightCamera; }

private:
  bool available = true;
  std::string identifier;
  std::string vendorName;
  std::string modelName;
  std::string version;
  std::string serialNumber;
  std::string accessStatus;
  std::string userDefinedName;
  std::shared_ptr<qzg::Device> leftCamera;
  std::shared_ptr<qzg::Device> rightCamera;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
