/*
 * Turns the cameras of a list into device tags, and a tag into an opened driver. Discovery picks
 * cameras by vendor and model prefix, the constructor copies the identity texts once and keeps the
 * shared device handle, and createDevice passes both the tag and the handle to the driver.
 */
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
    : DeviceIdentityTag(1, 5), device(camera)
{
  identity.id = camera->getParent()->getID() + "#" + camera->getID();
  identity.vendor = camera->getVendor();
  identity.model = camera->getModel();
  identity.version = camera->getVersion();
  identity.serialNumber = camera->getSerialNumber();
  identity.accessStatus = camera->getAccessStatus();
  identity.userDefinedName = camera->getUserDefinedName();
  // A camera without a user-defined name shows its display name instead, so the tag's name may not
  // be what is stored in the camera.
  if (identity.userDefinedName.empty())
    identity.userDefinedName = camera->getDisplayName();
}

void DeviceTagQZMarlet::Update(const DeviceTag* other)
{
  // The handle changes only when takeIdentity yields a tag of this type; otherwise the present
  // camera stays.
  if (const DeviceTagQZMarlet* tag = takeIdentity<DeviceTagQZMarlet>(other))
    device = tag->device;
}

HandlePtr<StereoCameraDevice> DeviceTagQZMarlet::createDevice() const
{
  // The driver's constructor opens the camera and throws on failure, for example for firmware it
  // does not accept. The same text goes to the log and to noteDriverFailure.
  try {
    return HandlePtr<StereoCameraDevice>(new StereoCameraQZMarlet(*this, device));
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    noteDriverFailure(e.what());
    return HandlePtr<StereoCameraDevice>();
  }
}

void DeviceTagQZMarlet::setVersion(const std::string& text) { identity.version = text; }
void DeviceTagQZMarlet::setUserDefinedName(const std::string& text) { identity.userDefinedName = text; }

std::vector<HandlePtr<DeviceTagQZST>> discoverQZMarletDevices(const std::vector<std::shared_ptr<qzg::Device>>& devices)
{
  std::vector<HandlePtr<DeviceTagQZST>> tags;
  for (const std::shared_ptr<qzg::Device>& device : devices) {
    const std::string vendor = device->getVendor();
    if (vendor != "Tarvello GmbH" && vendor != "Basler AG")
      continue;
    // Only the first nine characters are compared, so "qz_marlet_x" passes, while a model shorter
    // than the prefix compares unequal.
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
