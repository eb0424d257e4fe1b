// A device tag whose identity is a set of texts taken when the tag is made
// (or updated): the base of the camera families' tags.
#pragma once

#include <cameras/device_tag_qzst.h>

#include <cstdint>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

struct DeviceIdentity
{
  std::string id;
  std::string vendor;  // also the manufacturer information
  std::string model;
  std::string version;
  std::string serialNumber;
  std::string accessStatus;  // "ReadWrite", "ReadOnly", ...
  std::string userDefinedName;
};

class DeviceIdentityTag : public DeviceTagQZST
{
public:
  std::string GetID() const override { return identity.id; }
  // The same ID.
  bool IsSameDevice(const DeviceTag* other) const override { return other && other->GetID() == identity.id; }
  std::string GetVendorName() const override { return identity.vendor; }
  std::string GetModelName() const override { return identity.model; }
  std::string GetVersion() const override { return identity.version; }
  std::string GetSerialNumber() const override { return identity.serialNumber; }
  bool HasUserDefinedName() const override { return true; }
  std::string GetUserDefinedName() const override { return identity.userDefinedName; }
  std::string GetManufacturerInfo() const override { return identity.vendor; }
  int32_t GetTLVersionMajor() const override { return tlVersionMajor; }
  int32_t GetTLVersionMinor() const override { return tlVersionMinor; }
  bool IsInaccessible() const override { return false; }
  // Access status "ReadWrite".
  bool IsAvailableReadWrite() const override { return identity.accessStatus == "ReadWrite"; }
  // Access status "ReadOnly" or "ReadWrite".
  bool IsAvailableReadOnly() const override
  {
    return identity.accessStatus == "ReadOnly" || identity.accessStatus == "ReadWrite";
  }
  bool MatchesProbe(const std::string&, const std::string&) const override { return false; }

protected:
  DeviceIdentityTag(int32_t tlVersionMajor, int32_t tlVersionMinor)
      : tlVersionMajor(tlVersionMajor), tlVersionMinor(tlVersionMinor)
  {
  }
  DeviceIdentityTag(const DeviceIdentityTag&) = default;

  // Update's common part: another tag of the same kind gives its identity,
  // and is returned for the kind's own fields; any other tag (or this one)
  // is ignored (null).
  template <class Tag>
  const Tag* takeIdentity(const DeviceTag* other)
  {
    const Tag* tag = dynamic_cast<const Tag*>(other);
    if (!tag || tag == this)
      return nullptr;
    identity = static_cast<const DeviceIdentityTag*>(tag)->identity;
    return tag;
  }

  DeviceIdentity identity;

private:
  int32_t tlVersionMajor;
  int32_t tlVersionMinor;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
