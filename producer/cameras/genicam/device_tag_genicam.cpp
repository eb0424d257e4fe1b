/*
 * Builds the identity of a left/right camera pair almost wholly from the left camera; the right
 * one adds only its interface ID, and only outside the "Basler" naming. The constructor
 * dereferences both pointers, so neither may be null. An update takes over identity and cameras
 * together, so that the two keep describing the same pair.
 */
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
  // The local pointer keeps the interface alive while leftId, which may refer into it, is in use.
  const std::shared_ptr<qzg::Interface> leftInterface = left.getParent();
  const std::string& leftId = leftInterface->getID();
  // Pairs on interfaces whose ID begins with "Basler" are named by the type.
  if (leftId.compare(0, 6, "Basler") == 0) {
    // Type "U3V" and left device ID "A1" give "U3V,U3V#A1".
    const std::string type = leftInterface->getTLType();
    return type + "," + type + "#" + left.getID();
  }
  return leftId + "," + right.getParent()->getID() + "#" + left.getID();
}

} // namespace

DeviceTagGenICam::DeviceTagGenICam(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                                   const std::string& suffix)
    : DeviceIdentityTag(0, 0), leftCamera(left), rightCamera(right)
{
  identity.id = pairIdentifier(*left, *right) + suffix;
  identity.vendor = kVendor;
  identity.model = kModel;
  identity.version = kVersion;
  identity.serialNumber = left->getSerialNumber() + suffix;
  identity.accessStatus = left->getAccessStatus();
  identity.userDefinedName = left->getUserDefinedName();
  // pop_back on an empty string is undefined, so an unnamed camera gets just the suffix; "cam0L"
  // becomes "cam0" plus the suffix.
  if (!identity.userDefinedName.empty())
    identity.userDefinedName.pop_back();
  identity.userDefinedName += suffix;
}

void DeviceTagGenICam::Update(const DeviceTag* other)
{
  if (const DeviceTagGenICam* tag = takeIdentity<DeviceTagGenICam>(other)) {
    leftCamera = tag->leftCamera;
    rightCamera = tag->rightCamera;
  }
}

void DeviceTagGenICam::setModel(const std::string& model) { identity.model = model; }

void DeviceTagGenICam::setUserDefinedName(const std::string& name) { identity.userDefinedName = name; }

} // namespace qz_depth_engine
} // namespace GenTLCore
