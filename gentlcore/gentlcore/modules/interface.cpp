#include <gentlcore/modules/interface.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/modules/local_device.h>
#include <gentlcore/os/log.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/modules/system.h>
#include <gentlcore/os/tls_control.h>

#include <algorithm>

namespace GenTLCore {
namespace {

enum InterfaceRegister : int32_t
{
  REG_INTERFACE_ID = 2001,
  REG_DISPLAY_NAME,
  REG_TL_VERSIONS_AVAILABLE,
  REG_TL_VERSION_MAJOR,
  REG_TL_VERSION_MINOR,
  REG_UPDATE_LIST,
  REG_NR_DEVICES,
  REG_SELECTOR,
  REG_ACCESS_STATUS,
  REG_DEVICE_ID,
  REG_DEVICE_VENDOR,
  REG_DEVICE_MODEL,
  REG_DEVICE_SERIAL,
  REG_DEVICE_USER_ID,
  REG_DEVICE_USER_ID_AVAIL,
  REG_DEVICE_TL_MAJOR,
  REG_DEVICE_TL_MINOR,
  REG_UPDATE_TIMEOUT,
  REG_MAGIC_ZERO,
  REG_PERSISTENCE_START, // 2020 to 2023: the four control commands
  REG_STREAMING_END = 2023,
  REG_XML,
};

const RegisterDesc kInterfaceRegisters[] = {
    {REG_INTERFACE_ID, REG_KIND_STRING, 0x0, 128, REG_ACCESS_RO, false},
    {REG_DISPLAY_NAME, REG_KIND_STRING, 0x80, 128, REG_ACCESS_RO, false},
    {REG_TL_VERSIONS_AVAILABLE, REG_KIND_UINT32, 0x100, 4, REG_ACCESS_RO, false},
    {REG_TL_VERSION_MAJOR, REG_KIND_UINT32, 0x104, 4, REG_ACCESS_RO, false},
    {REG_TL_VERSION_MINOR, REG_KIND_UINT32, 0x108, 4, REG_ACCESS_RO, false},
    {REG_UPDATE_LIST, REG_KIND_UINT32, 0x10000000, 4, REG_ACCESS_WO, false},
    {REG_NR_DEVICES, REG_KIND_UINT32, 0x10000004, 4, REG_ACCESS_RO, false},
    {REG_SELECTOR, REG_KIND_UINT32, 0x10000008, 4, REG_ACCESS_RW, false},
    {REG_ACCESS_STATUS, REG_KIND_UINT32, 0x1000000C, 4, REG_ACCESS_RO, false},
    {REG_DEVICE_ID, REG_KIND_STRING, 0x10000010, 128, REG_ACCESS_RO, false},
    {REG_DEVICE_VENDOR, REG_KIND_STRING, 0x10000090, 64, REG_ACCESS_RO, false},
    {REG_DEVICE_MODEL, REG_KIND_STRING, 0x100000D0, 64, REG_ACCESS_RO, false},
    {REG_DEVICE_SERIAL, REG_KIND_STRING, 0x10000110, 64, REG_ACCESS_RO, false},
    {REG_DEVICE_USER_ID, REG_KIND_STRING, 0x10000150, 64, REG_ACCESS_RO, false},
    {REG_DEVICE_USER_ID_AVAIL, REG_KIND_UINT32, 0x10000190, 4, REG_ACCESS_RO, false},
    {REG_DEVICE_TL_MAJOR, REG_KIND_UINT32, 0x10000194, 4, REG_ACCESS_RO, false},
    {REG_DEVICE_TL_MINOR, REG_KIND_UINT32, 0x10000198, 4, REG_ACCESS_RO, false},
    {REG_UPDATE_TIMEOUT, REG_KIND_UINT32, 0x1000019C, 4, REG_ACCESS_RW, false},
    {REG_MAGIC_ZERO, REG_KIND_UINT32, kMagicReadZeroAddress, 4, REG_ACCESS_RO, false},
    {2020, REG_KIND_UINT32, kControlCommandAddress, 4, REG_ACCESS_WO, false},
    {2021, REG_KIND_UINT32, kControlCommandAddress + 4, 4, REG_ACCESS_WO, false},
    {2022, REG_KIND_UINT32, kControlCommandAddress + 8, 4, REG_ACCESS_WO, false},
    {2023, REG_KIND_UINT32, kControlCommandAddress + 12, 4, REG_ACCESS_WO, false},
};

const char* const kUnknownInfo = "GetInterfaceInfo: unknown interface info command requested";

} // namespace

GenTLInterface::GenTLInterface(const HandlePtr<InterfaceTag>& tag) : m_tag(tag)
{
  if (m_tag)
    m_id = m_tag->GetID();
  else {
    QZ_TL_LOG("Assert", LOG_LEVEL_INFO, "Interface not fully constructed due to an internal error.");
    MarkInaccessible();
  }
}

GenTLInterface::~GenTLInterface() = default;

void GenTLInterface::BuildRegisterMap()
{
  AddRegisters(kInterfaceRegisters);
  AddRegister(kModuleXmlAddress, BrandingControl::GetBranding().GetInterfaceXml().size(), REG_ACCESS_RO, REG_XML);
  AddTLSpecificRegisters();
  FinalizeRegMap();
}

void GenTLInterface::Initialize()
{
  const GenTLBranding& branding = BrandingControl::GetBranding();
  BuildRegisterMap();
  SetPortURLs({MakeModuleXmlUrl(branding.GetInterfaceXmlFileName(), branding.GetInterfaceXml(),
                                branding.GetInterfaceXmlSha1())});
  CreateStandardEvents(true, false, 0);
  MarkEventsReady();
}

GC_ERROR GenTLInterface::OnClose()
{
  m_devices.Clear();
  m_deviceSelector = 0;
  CloseInterface();
  return GenTL::GC_ERR_SUCCESS;
}

std::string GenTLInterface::GetDisplayName()
{
  if (!m_tag)
    return std::string();
  const std::string tagName = m_tag->GetDisplayName();
  const std::string branded = BrandingControl::GetBranding().GetInterfaceDisplayName(m_tag->GetID(), tagName);
  if (!branded.empty())
    return branded;
  return tagName + " (" + GetID() + ")";
}

GC_ERROR GenTLInterface::GetInterfaceInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                          size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  switch (iInfoCmd) {
  case GenTL::INTERFACE_INFO_ID: return WriteInfoString(piType, pBuffer, piSize, GetID());
  case GenTL::INTERFACE_INFO_DISPLAYNAME: return WriteInfoString(piType, pBuffer, piSize, GetDisplayName());
  case GenTL::INTERFACE_INFO_TLTYPE:
    return WriteInfoString(piType, pBuffer, piSize, GetTLType());
  default:
    if (iInfoCmd >= GenTL::INTERFACE_INFO_CUSTOM_ID)
      return GetInterfaceInfoCustom(iInfoCmd, piType, pBuffer, piSize);
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kUnknownInfo);
  }
}

std::string GenTLInterface::GetTLType() { return BrandingControl::GetBranding().GetTLType(); }

GC_ERROR GenTLInterface::GetInterfaceInfoCustom(INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kUnknownInfo);
}

GC_ERROR GenTLInterface::GetNumDevices(uint32_t* piNumDevices)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!piNumDevices)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumDevices: invalid num_devices pointer");
  *piNumDevices = m_devices.PublishedCount();
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLInterface::GetDeviceID(uint32_t iIndex, char* sDeviceID, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (iIndex >= m_devices.PublishedCount())
    return RecordError(GenTL::GC_ERR_INVALID_INDEX, "GetDeviceID: invalid device index, exceeding number of devices");
  return WriteString(sDeviceID, piSize, m_devices.entries[iIndex]->GetID());
}

GC_ERROR GenTLInterface::GetDeviceInfo(const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                       void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!sDeviceID)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetDeviceInfo: invalid device ID pointer");
  const std::string id(sDeviceID);
  for (uint32_t i = 0; i < m_devices.PublishedCount(); ++i)
    if (m_devices.entries[i]->GetID() == id)
      return m_devices.entries[i]->GetDeviceInfo(iInfoCmd, piType, pBuffer, piSize);
  return RecordError(GenTL::GC_ERR_INVALID_ID, "GetDeviceInfo: invalid device ID, no such device exists");
}

bool GenTLInterface::IsSameInterface(const InterfaceTag* tag) const
{
  return tag && m_tag && m_tag->IsSameInterface(tag);
}

bool GenTLInterface::MatchesProbe(const std::string& key, const std::string& value)
{
  static const std::vector<std::string> keys = BrandingControl::GetBranding().GetInterfaceProbeKeys();
  if (std::find(keys.begin(), keys.end(), key) == keys.end())
    return false;
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return m_tag && m_tag->MatchesProbe(key, value);
}

GenTLLocalDevice* GenTLInterface::GetSelectedDevice()
{
  if (!ClampSelector(m_deviceSelector, m_devices.PublishedCount()))
    return nullptr;
  return m_devices.entries[m_deviceSelector].Get();
}

// ---- registers ----

GC_ERROR GenTLInterface::ReadStringRegister(int32_t id, std::string& value)
{
  GenTLLocalDevice* device = nullptr;
  if (id >= REG_DEVICE_ID && id <= REG_DEVICE_USER_ID)
    device = GetSelectedDevice();
  value.clear();
  switch (id) {
  case REG_INTERFACE_ID: value = GetID(); break;
  case REG_DISPLAY_NAME: value = GetDisplayName(); break;
  case REG_DEVICE_ID:
    if (device)
      value = device->GetID();
    break;
  case REG_DEVICE_VENDOR:
    if (device)
      value = device->GetVendorName();
    break;
  case REG_DEVICE_MODEL:
    if (device)
      value = device->GetModelName();
    break;
  case REG_DEVICE_SERIAL:
    if (device)
      value = device->GetSerialNumber();
    break;
  case REG_DEVICE_USER_ID:
    if (device)
      value = device->GetUserDefinedNameLocked();
    break;
  case REG_XML: value = BrandingControl::GetBranding().GetInterfaceXml(); break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the interface string register to be read");
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLInterface::ReadUInt32Register(int32_t id, uint32_t& value)
{
  const GenTLBranding& branding = BrandingControl::GetBranding();
  GenTLLocalDevice* device = nullptr;
  if (id == REG_SELECTOR || id == REG_ACCESS_STATUS || (id >= REG_DEVICE_USER_ID_AVAIL && id <= REG_DEVICE_TL_MINOR))
    device = GetSelectedDevice();
  value = 0;
  switch (id) {
  case REG_TL_VERSIONS_AVAILABLE: value = branding.GetTLType() != TLTypeCustomName ? 1 : 0; break;
  case REG_TL_VERSION_MAJOR: value = branding.GetInterfaceTLVersionMajor(); break;
  case REG_TL_VERSION_MINOR: value = branding.GetInterfaceTLVersionMinor(); break;
  case REG_NR_DEVICES: value = m_devices.PublishedCount(); break;
  case REG_SELECTOR:
    if (!device)
      m_deviceSelector = 0;
    value = m_deviceSelector;
    break;
  case REG_ACCESS_STATUS:
    if (device) {
      const int32_t status = device->GetAccessStatus();
      if (status >= GenTL::DEVICE_ACCESS_STATUS_READWRITE && status <= GenTL::DEVICE_ACCESS_STATUS_OPEN_READONLY)
        value = static_cast<uint32_t>(status);
    }
    break;
  case REG_DEVICE_USER_ID_AVAIL:
    if (device)
      value = device->HasUserDefinedName() ? 1 : 0;
    break;
  case REG_DEVICE_TL_MAJOR:
    if (device)
      value = static_cast<uint32_t>(device->GetTLVersionMajor());
    break;
  case REG_DEVICE_TL_MINOR:
    if (device)
      value = static_cast<uint32_t>(device->GetTLVersionMinor());
    break;
  case REG_UPDATE_TIMEOUT: value = m_deviceUpdateTimeout; break;
  case REG_MAGIC_ZERO: value = 0; break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the interface uint32 register to be read");
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLInterface::WriteUInt32Register(int32_t id, uint32_t value)
{
  switch (id) {
  case REG_UPDATE_LIST: {
    GC_ERROR rc = DiscoverAndUpdateDevices(true, CommandRegisterTimeout(m_deviceUpdateTimeout));
    // The command reports success whatever the discovery answered; its failure is not lost.
    if (rc != GenTL::GC_ERR_SUCCESS)
      QZ_TL_LOG("DevDisc", LOG_LEVEL_ERROR, "The device list update requested by register failed with " << rc);
    return GenTL::GC_ERR_SUCCESS;
  }
  case REG_SELECTOR: m_deviceSelector = value; return GenTL::GC_ERR_SUCCESS;
  case REG_UPDATE_TIMEOUT: m_deviceUpdateTimeout = value; return GenTL::GC_ERR_SUCCESS;
  default:
    if (id >= REG_PERSISTENCE_START && id <= REG_STREAMING_END)
      return RunControlCommand(id - REG_PERSISTENCE_START);
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the interface uint32 register to be written");
  }
}

} // namespace GenTLCore
