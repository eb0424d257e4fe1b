#include <cameras/genicam/device_tag_genicam.h>

#include <qzg/modules/device.h>
#include <qzg/modules/interface.h>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kVendor = "Tarvello GmbH";
const char* const kModel = "qz_kelvore";
const char* const kVersion = "23.01.2";

std::string pairIdentifier(qzg::Device& left, qzg::Device& right)
{
  const std::shared_ptr<qzg::Interface> leftInterface = left.getParent();
  const std::string& leftId = leftInterface->getID();
  // Pairs on interfaces whose ID begins with "Basler" are named by the type.
  if (leftId.compare(0, 6, "Basler") == 0) {
    const std::string type = leftInterface->getTLType();
    return type + "," + type + "#" + left.getID();
  }
  return leftId + "," + right.getParent()->getID() + "#" + left.getID();
}

} // namespace

DeviceTagGenICam::DeviceTagGenICam(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                                   const std::string& suffix)
    : available(true), leftCamera(left), rightCamera(right)
{
  identifier = pairIdentifier(*left, *right) + suffix;
  vendorName = kVendor;
  modelName = kModel;
  version = kVersion;
  serialNumber = left->getSerialNumber() + suffix;
  accessStatus = left->getAccessStatus();
  userDefinedName = left->getUserDefinedName();
  if (!userDefinedName.empty())
    userDefinedName.pop_back();
  userDefinedName += suffix;
}

std::string DeviceTagGenICam::GetID() const { return identifier; }

bool DeviceTagGenICam::IsSameDevice(const DeviceTag* other) const { return other && other->GetID() == identifier; }

std::string DeviceTagGenICam::GetVendorName() const { return vendorName; }

std::string DeviceTagGenICam::GetModelName() const { return modelName; }

std::string DeviceTagGenICam::GetVersion() const { return version; }

std::string DeviceTagGenICam::GetSerialNumber() const { return serialNumber; }

bool DeviceTagGenICam::HasUserDefinedName() const { return true; }

std::string DeviceTagGenICam::GetUserDefinedName() const { return userDefinedName; }

std::string DeviceTagGenICam::GetManufacturerInfo() const { return vendorName; }

int32_t DeviceTagGenICam::GetTLVersionMajor() const { return 0; }

int32_t DeviceTagGenICam::GetTLVersionMinor() const { return 0; }

bool DeviceTagGenICam::IsInaccessible() const { return !available; }

bool DeviceTagGenICam::IsAvailableReadWrite() const { return accessStatus == "ReadWrite"; }

bool DeviceTagGenICam::IsAvailableReadOnly() const
{
  return accessStatus == "ReadOnly" || accessStatus == "ReadWrite";
}

void DeviceTagGenICam::Update(const DeviceTag* other)
{
  const DeviceTagGenICam* tag = dynamic_cast<const DeviceTagGenICam*>(other);
  if (!tag || tag == this)
    return;
  leftCamera = tag->leftCamera;
  rightCamera = tag->rightCamera;
  identifier = tag->identifier;
  vendorName = tag->vendorName;
  modelName = tag->modelName;
  version = tag->version;
  serialNumber = tag->serialNumber;
  accessStatus = tag->accessStatus;
  userDefinedName = tag->userDefinedName;
}

bool DeviceTagGenICam::MatchesProbe(const std::string&, const std::string&) const { return false; }

void DeviceTagGenICam::setModel(const std::string& model) { modelName = model; }

void DeviceTagGenICam::setUserDefinedName(const std::string& name) { userDefinedName = name; }

} // namespace qz_depth_engine
} // namespace GenTLCore
