/*
 * Presents several interfaces as one and finds devices in three steps: open the interfaces and
 * gather their cameras, pass the whole list to one family after another, then close what was
 * opened. The families see the cameras of all interfaces at once, not interface by interface.
 * Standard exceptions in the first two steps are logged and not passed on.
 */
#include <cameras/genicam/interface_tag_genicam.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/device.h>
#include <qzg/modules/interface.h>

#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
const char* const kLogTag = "GenICam";
} // namespace

InterfaceTagGenICam::InterfaceTagGenICam(const std::string& tagId,
                                         const std::vector<std::shared_ptr<qzg::Interface>>& group,
                                         std::vector<GenICamFamilyDiscovery> familyList)
    : id(tagId), interfaces(group), families(std::move(familyList))
{
  for (size_t i = 0; i < interfaces.size(); ++i) {
    if (i > 0)
      displayName += ", ";
    displayName += interfaces[i]->getID();
  }
}

std::string InterfaceTagGenICam::GetID() const { return id; }

std::string InterfaceTagGenICam::GetDisplayName() const { return displayName; }

bool InterfaceTagGenICam::IsSameInterface(const InterfaceTag* other) const
{
  // Identity rests on the ID alone: the grouped interfaces are not compared, and null is never the
  // same.
  return other && other->GetID() == id;
}

bool InterfaceTagGenICam::MatchesProbe(const std::string&, const std::string&) const { return false; }

std::vector<HandlePtr<DeviceTagQZST>> InterfaceTagGenICam::discoverDevices()
{
  QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Started GenICam device discovery on interface: " << id);

  // Only the interfaces opened here are closed again: the opens of the
  // consumer library are counted, and a device that is open holds its
  // interface open too.
  std::vector<std::shared_ptr<qzg::Interface>> opened;
  CameraList cameras;
  for (const std::shared_ptr<qzg::Interface>& itf : interfaces) {
    try {
      itf->open();
      // Recorded before getDevices(), so an interface whose listing throws is still closed below.
      opened.push_back(itf);
      const CameraList found = itf->getDevices();
      cameras.insert(cameras.end(), found.begin(), found.end());
    } catch (const std::exception& e) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    }
  }

  std::vector<HandlePtr<DeviceTagQZST>> result;
  // One try surrounds the whole loop, so a family that throws also keeps the later ones from
  // running, unlike the try per interface above.
  try {
    for (const GenICamFamilyDiscovery& family : families) {
      const std::vector<HandlePtr<DeviceTagQZST>> tags = family(cameras);
      result.insert(result.end(), tags.begin(), tags.end());
    }
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
  }

  // Closing waits until the families are done, since they work on cameras of these interfaces.
  for (const std::shared_ptr<qzg::Interface>& itf : opened)
    itf->close();

  QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Finished GenICam device discovery on interface: " << id);
  return result;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
