// Device discovery of an interface and the search of IFOpenDevice.
#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/interface.h>
#include <gentlcore/modules/local_device.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <functional>

namespace GenTLCore {
namespace {

struct DeviceMerge
{
  std::function<HandlePtr<GenTLLocalDevice>(const HandlePtr<DeviceTag>&)> create;
  bool Matches(GenTLLocalDevice& entry, const HandlePtr<DeviceTag>& tag) { return entry.IsSameDevice(tag.Get()); }
  void Refresh(GenTLLocalDevice& entry, const HandlePtr<DeviceTag>& tag) { entry.UpdateDeviceTag(tag.Get()); }
  HandlePtr<GenTLLocalDevice> Create(const HandlePtr<DeviceTag>& tag)
  {
    HandlePtr<GenTLLocalDevice> device = create(tag);
    if (device)
      device->InitializeOnce();
    return device;
  }
};

} // namespace

GC_ERROR GenTLInterface::DirectProbeDevice(const std::string&, const std::string&, HandlePtr<DeviceTag>&)
{
  return RecordError(GenTL::GC_ERR_ERROR,
                     "Attempt to direct probe a device, but direct probing not fully implemented.");
}

GC_ERROR GenTLInterface::DiscoverAndUpdateDevices(bool update, uint64_t timeout, const std::string& probeKey,
                                                  const std::string& probeValue)
{
  LogDiscoveryStart("device", update);
  std::vector<HandlePtr<DeviceTag>> candidates;
  if (!probeKey.empty()) {
    QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO, "Direct discovery with device probe key/value " << probeKey << "/" << probeValue);
    HandlePtr<DeviceTag> tag;
    GC_ERROR rc = DirectProbeDevice(probeKey, probeValue, tag);
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    if (tag)
      candidates.push_back(tag);
  } else {
    GC_ERROR rc = DiscoverDevices(candidates, timeout);
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
  }
  DeviceMerge merge{[this](const HandlePtr<DeviceTag>& tag) { return CreateDevice(tag); }};
  return MergeDiscovered(m_devices, update, candidates, "device", merge);
}

GC_ERROR GenTLInterface::UpdateDeviceList(GenTL::bool8_t* pbChanged, uint64_t iTimeout)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  const std::vector<GenTLLocalDevice*> before = m_devices.PublishedObjects();
  GC_ERROR rc = DiscoverAndUpdateDevices(true, iTimeout);
  if (rc == GenTL::GC_ERR_SUCCESS && pbChanged)
    *pbChanged = m_devices.ChangedSince(before);
  return rc;
}

GC_ERROR GenTLInterface::DevOpen(const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag,
                                 HandlePtr<GenTLLocalDevice>& out)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!sDeviceID)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "DevOpen: invalid device ID pointer");
  const std::string id(sDeviceID);
  const bool probe = IsProbeId(id);
  std::string key, value;
  if (probe)
    ParseProbeId(id, key, value);
  auto matches = [&](GenTLLocalDevice& d) { return probe ? d.MatchesProbe(key, value) : d.GetID() == id; };
  HandlePtr<GenTLLocalDevice> found = FindEntry(m_devices, matches);
  if (!found || found->IsInaccessible()) {
    static const std::vector<std::string> probeKeys = BrandingControl::GetBranding().GetDeviceProbeKeys(true);
    GC_ERROR rc;
    if (probe && std::find(probeKeys.begin(), probeKeys.end(), key) != probeKeys.end())
      rc = DiscoverAndUpdateDevices(false, 0, key, value);
    else
      rc = DiscoverAndUpdateDevices(false, BrandingControl::GetBranding().GetDefaultUpdateTimeout());
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    found = FindEntry(m_devices, matches);
    if (!found)
      return RecordError(GenTL::GC_ERR_INVALID_ID, "DevOpen: invalid device ID, no such device exists");
  }
  if (found->IsInaccessible())
    return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                       "DevOpen: the requested device exists in the list, but is marked as inaccessible");
  found->SetRequestedAccess(iOpenFlag);
  out = found;
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
