#include <cameras/qz_marlet/qz_marlet_device_tag.h>

#include <cameras/qz_marlet/stereo_camera_qz_marlet.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/device.h>
#include <qzg/modules/interface.h>

#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "QZMarlet";
const char* const kModelPrefix = "qz_marlet";

} // namespace

DeviceTagQZMarlet::DeviceTagQZMarlet(const std::shared_ptr<qzg::Device>& camera)
    : id(camera->getParent()->getID() + "#" + camera->getID()),
      vendor(camera->getVendor()),
      model(camera->getModel()),
      version(camera->getVersion()),
      serialNumber(camera->getSerialNumber()),
      accessStatus(camera->getAccessStatus()),
      userDefinedName(camera->getUserDefinedName()),
      device(camera)
{
  if (userDefinedName.empty())
    userDefinedName = camera->getDisplayName();
}

std::string DeviceTagQZMarlet::GetID() const { return id; }

bool DeviceTagQZMarlet::IsSameDevice(const DeviceTag* other) const { return other && other->GetID() == id; }

std::string DeviceTagQZMarlet::GetVendorName() const { return vendor; }
std::string DeviceTagQZMarlet::GetModelName() const { return model; }
std::string DeviceTagQZMarlet::GetVersion() const { return version; }
std::string DeviceTagQZMarlet::GetSerialNumber() const { return serialNumber; }
bool DeviceTagQZMarlet::HasUserDefinedName() const { return true; }
std::string DeviceTagQZMarlet::GetUserDefinedName() const { return userDefinedName; }
std::string DeviceTagQZMarlet::GetManufacturerInfo() const { return vendor; }
int32_t DeviceTagQZMarlet::GetTLVersionMajor() const { return 1; }
int32_t DeviceTagQZMarlet::GetTLVersionMinor() const { return 5; }
bool DeviceTagQZMarlet::IsInaccessible() const { return false; }
bool DeviceTagQZMarlet::IsAvailableReadWrite() const { return accessStatus == "ReadWrite"; }
bool DeviceTagQZMarlet::IsAvailableReadOnly() const
{
  return accessStatus == "ReadOnly" || accessStatus == "ReadWrite";
}

void DeviceTagQZMarlet::Update(const DeviceTag* other)
{
  const DeviceTagQZMarlet* tag = dynamic_cast<const DeviceTagQZMarlet*>(other);
  if (!tag || tag == this)
    return;
  device = tag->device;
  id = tag->id;
  vendor = tag->vendor;
  model = tag->model;
  version = tag->version;
  serialNumber = tag->serialNumber;
  accessStatus = tag->accessStatus;
  userDefinedName = tag->userDefinedName;
}

bool DeviceTagQZMarlet::MatchesProbe(const std::string&, const std::string&) const { return false; }

HandlePtr<StereoCameraDevice> DeviceTagQZMarlet::createDevice() const
{
  try {
    return HandlePtr<StereoCameraDevice>(new StereoCameraQZMarlet(*this, device));
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    noteDriverFailure(e.what());
    return HandlePtr<StereoCameraDevice>();
  }
}

void DeviceTagQZMarlet::setVersion(const std::string& text) { version = text; }
void DeviceTagQZMarlet::setUserDefinedName(const std::string& text) { userDefinedName = text; }

std::vector<HandlePtr<DeviceTagQZST>> discoverQZMarletDevices(const std::vector<std::shared_ptr<qzg::Device>>& devices)
{
  std::vector<HandlePtr<DeviceTagQZST>> tags;
  for (const std::shared_ptr<qzg::Device>& device : devices) {
    const std::string vendor = device->getVendor();
    if (vendor != "Tarvello GmbH" && vendor != "Basler AG")
      continue;
    if (device->getModel().compare(0, std::string::traits_type::length(kModelPrefix), kModelPrefix) != 0)
      continue;
    try {
      tags.push_back(HandlePtr<DeviceTagQZST>(new DeviceTagQZMarlet(device)));
    } catch (const std::exception& e) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN, e.what() << ": " << device->getID());
    }
  }
  return tags;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
