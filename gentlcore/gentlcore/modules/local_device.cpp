/*
 * Serves one discovered device: answers information queries from its tag and, while the device is
 * open, hands out its data streams and its remote device. OnOpen first opens the real device
 * through the OpenDevice hook, then fills m_streams and m_remoteDevice, which StmOpen and
 * DevGetPort read; OnClose empties both again. The info and stream queries hold the module's
 * recursive mutex, so one locked method can call another. Work that needs the producer's virtual
 * hooks waits for Initialize, after construction.
 */
#include <gentlcore/modules/local_device.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/stream/data_stream.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/log.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/modules/remote_device.h>
#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <new>

namespace GenTLCore {
namespace {
const char* const kUnknownInfo = "GetDeviceInfo: unknown device info command requested";
}

// m_id is built once here, so GetID keeps returning the same text after UpdateDeviceTag has
// changed the tag.
GenTLLocalDevice::GenTLLocalDevice(const HandlePtr<DeviceTag>& tag) : m_tag(tag)
{
  // Without a tag the object still exists, but with an empty ID and marked inaccessible;
  // GetAccessStatus then reports no access, so OnOpen refuses it.
  if (m_tag)
    m_id = MakeDeviceModuleId(m_tag->GetID(), m_tag->GetVendorName(), m_tag->GetModelName());
  else {
    QZ_TL_LOG("Assert", LOG_LEVEL_INFO, "Local device not fully constructed due to an internal error.");
    MarkInaccessible();
  }
}

GenTLLocalDevice::~GenTLLocalDevice() = default;

// CreateDeviceEvent is pure virtual here and could not reach the producer's override from the
// constructor, hence this separate step.
void GenTLLocalDevice::Initialize()
{
  const GenTLBranding& branding = BrandingControl::GetBranding();
  BuildRegisterMap();
  SetPortURLs(
      {MakeModuleXmlUrl(branding.GetDeviceXmlFileName(), branding.GetDeviceXml(), branding.GetDeviceXmlSha1())});
  m_deviceEvent = CreateDeviceEvent();
  // An empty holder means the device has no events of its own; only the standard events are
  // created then.
  if (m_deviceEvent) {
    m_deviceEvent->InitializeOnce();
    AddEvent(m_deviceEvent);
  }
  CreateStandardEvents(true, false, 0);
  MarkEventsReady();
}

// ---- the device description ----

std::string GenTLLocalDevice::TagText(std::string (DeviceTag::*get)() const)
{
  // One locked path for the five text getters: the member pointer picks the tag's getter, and the
  // text is returned by value, so a later tag update cannot change what the caller holds. Without
  // a tag the text is empty.
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return m_tag ? (m_tag.Get()->*get)() : std::string();
}

std::string GenTLLocalDevice::GetVendorName() { return TagText(&DeviceTag::GetVendorName); }
std::string GenTLLocalDevice::GetModelName() { return TagText(&DeviceTag::GetModelName); }
std::string GenTLLocalDevice::GetVersion() { return TagText(&DeviceTag::GetVersion); }
std::string GenTLLocalDevice::GetSerialNumber() { return TagText(&DeviceTag::GetSerialNumber); }
std::string GenTLLocalDevice::GetManufacturerInfo() { return TagText(&DeviceTag::GetManufacturerInfo); }

bool GenTLLocalDevice::HasUserDefinedName()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return m_tag && m_tag->HasUserDefinedName();
}

int32_t GenTLLocalDevice::GetTLVersionMajor()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return m_tag ? m_tag->GetTLVersionMajor() : 0;
}

int32_t GenTLLocalDevice::GetTLVersionMinor()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return m_tag ? m_tag->GetTLVersionMinor() : 0;
}

// Public, locked way to the producer's GetUserDefinedName hook, which is protected.
std::string GenTLLocalDevice::GetUserDefinedNameLocked()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return GetUserDefinedName();
}

// Only stores the flags. The next OnOpen passes them to OpenDevice and copies them to m_openAccess
// on success, so a call on an open device does not change the status it reports.
void GenTLLocalDevice::SetRequestedAccess(int32_t flags)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  m_requestedAccess = flags;
}

// A null argument or a missing tag matches nothing, not even each other.
bool GenTLLocalDevice::IsSameDevice(const DeviceTag* other) const
{
  return other && m_tag && m_tag->IsSameDevice(other);
}

void GenTLLocalDevice::UpdateDeviceTag(const DeviceTag* other)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (m_tag && other)
    m_tag->Update(other);
}

bool GenTLLocalDevice::MatchesProbe(const std::string& key, const std::string& value)
{
  // The two key lists of the branding are joined on the first call and kept for the life of the
  // process; later calls only search them.
  static const std::vector<std::string> keys = [] {
    const GenTLBranding& branding = BrandingControl::GetBranding();
    std::vector<std::string> k = branding.GetDeviceProbeKeys(false);
    const std::vector<std::string> more = branding.GetDeviceProbeKeys(true);
    k.insert(k.end(), more.begin(), more.end());
    return k;
  }();
  // An unknown key is turned down before the mutex is taken or the tag is asked.
  if (std::find(keys.begin(), keys.end(), key) == keys.end())
    return false;
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return m_tag && m_tag->MatchesProbe(key, value);
}

int32_t GenTLLocalDevice::GetAccessStatus()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // An open device is judged by the flags it was opened with, a closed one by its tag. Opened with
  // DEVICE_ACCESS_EXCLUSIVE, it reports OPEN_READWRITE.
  if (IsOpen()) {
    if (m_openAccess == GenTL::DEVICE_ACCESS_READONLY)
      return GenTL::DEVICE_ACCESS_STATUS_OPEN_READONLY;
    if (m_openAccess == GenTL::DEVICE_ACCESS_CONTROL || m_openAccess == GenTL::DEVICE_ACCESS_EXCLUSIVE)
      return GenTL::DEVICE_ACCESS_STATUS_OPEN_READWRITE;
    return GenTL::DEVICE_ACCESS_STATUS_UNKNOWN;
  }
  if (!m_tag || m_tag->IsInaccessible())
    return GenTL::DEVICE_ACCESS_STATUS_NOACCESS;
  // Reachable but not available for read and write counts as BUSY. OnOpen refuses only NOACCESS,
  // so opening a BUSY device is still tried.
  return m_tag->IsAvailableReadWrite() ? GenTL::DEVICE_ACCESS_STATUS_READWRITE : GenTL::DEVICE_ACCESS_STATUS_BUSY;
}

std::string GenTLLocalDevice::GetDisplayName()
{
  if (m_tag) {
    const std::string branded = BrandingControl::GetBranding().GetDeviceDisplayName(
        m_tag->GetID(), m_tag->GetUserDefinedName(), m_tag->GetModelName());
    // An empty branded name selects the default form: vendor V, model M and ID 7 give "V M (7)".
    if (!branded.empty())
      return branded;
  }
  return GetVendorName() + " " + GetModelName() + " (" + GetID() + ")";
}

GC_ERROR GenTLLocalDevice::GetDeviceInfo(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                         size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  switch (iInfoCmd) {
  case GenTL::DEVICE_INFO_ID: return WriteInfoString(piType, pBuffer, piSize, GetID());
  case GenTL::DEVICE_INFO_VENDOR: return WriteInfoString(piType, pBuffer, piSize, GetVendorName());
  case GenTL::DEVICE_INFO_MODEL: return WriteInfoString(piType, pBuffer, piSize, GetModelName());
  case GenTL::DEVICE_INFO_TLTYPE:
    return WriteInfoString(piType, pBuffer, piSize, BrandingControl::GetBranding().GetTLType());
  case GenTL::DEVICE_INFO_DISPLAYNAME: return WriteInfoString(piType, pBuffer, piSize, GetDisplayName());
  case GenTL::DEVICE_INFO_ACCESS_STATUS: return WriteInfoInt32(piType, pBuffer, piSize, GetAccessStatus());
  case GenTL::DEVICE_INFO_USER_DEFINED_NAME:
    // Checked first so that the consumer can tell a device without this feature from one whose
    // name is empty.
    if (!HasUserDefinedName())
      return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, "GetDeviceInfo: user defined name not supported by the device");
    return WriteInfoString(piType, pBuffer, piSize, GetUserDefinedName());
  case GenTL::DEVICE_INFO_SERIAL_NUMBER: return WriteInfoString(piType, pBuffer, piSize, GetSerialNumber());
  case GenTL::DEVICE_INFO_VERSION: return WriteInfoString(piType, pBuffer, piSize, GetVersion());
  case GenTL::DEVICE_INFO_TIMESTAMP_FREQUENCY: {
    uint64_t frequency = 0;
    GC_ERROR rc = GetTimestampFrequency(frequency);
    // A failure of the producer's hook goes back unchanged, before anything is written to the
    // caller's buffer.
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    return WriteInfoUInt64(piType, pBuffer, piSize, frequency);
  }
  default:
    // Commands from DEVICE_INFO_CUSTOM_ID upwards belong to the producer; an unknown one below it
    // ends here.
    if (iInfoCmd >= GenTL::DEVICE_INFO_CUSTOM_ID)
      return GetDeviceInfoCustom(iInfoCmd, piType, pBuffer, piSize);
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kUnknownInfo);
  }
}

// Gives the same answer as an unknown standard command, so a producer without commands of its own
// need not override it.
GC_ERROR GenTLLocalDevice::GetDeviceInfoCustom(DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kUnknownInfo);
}

// ---- streams and the remote port ----

GC_ERROR GenTLLocalDevice::GetNumDataStreams(uint32_t* piNumDataStreams)
{
  // The count is 0 while the device is closed, because only OnOpen fills m_streams.
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!piNumDataStreams)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumDataStreams: invalid num_datastreams pointer");
  *piNumDataStreams = static_cast<uint32_t>(m_streams.size());
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLocalDevice::GetDataStreamID(uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // Tested before the index, so a device without streams gives NOT_IMPLEMENTED for index 0 too.
  // With two streams, 0 and 1 are valid and 2 is INVALID_INDEX.
  if (m_streams.empty())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetDataStreamID: no data stream available for this device");
  if (iIndex >= m_streams.size())
    return RecordError(GenTL::GC_ERR_INVALID_INDEX,
                       "GetDataStreamID: invalid stream index, exceeding number of streams");
  return WriteString(sDataStreamID, piSize, m_streams[iIndex]->GetID());
}

GC_ERROR GenTLLocalDevice::StmOpen(const char* sDataStreamID, HandlePtr<GenTLDataStream>& out)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (m_streams.empty())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "StmOpen: no data stream available for this device");
  if (!sDataStreamID)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "StmOpen: invalid datastream ID pointer");
  if (IsInaccessible())
    return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                       "StmOpen: the device is marked as inaccessible, refusing to open the datastream");
  const std::string id(sDataStreamID);
  // The text may be a probe, a key with a value, instead of a plain ID. It is parsed once, and the
  // first stream in creation order that matches wins.
  const bool probe = IsProbeId(id);
  std::string key, value;
  if (probe)
    ParseProbeId(id, key, value);
  for (const HandlePtr<GenTLDataStream>& s : m_streams) {
    if (s && (probe ? s->MatchesProbe(key, value) : s->GetID() == id)) {
      out = s;
      return GenTL::GC_ERR_SUCCESS;
    }
  }
  return RecordError(GenTL::GC_ERR_INVALID_ID, "StmOpen: invalid datastream ID, no such datastream exists");
}

GC_ERROR GenTLLocalDevice::DevGetPort(HandlePtr<GenTLRemoteDevice>& out)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (IsInaccessible())
    return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                       "DevGetPort: the device is marked as inaccessible, refusing to open the remote port");
  if (!m_remoteDevice)
    return RecordError(GenTL::GC_ERR_ERROR, "DevGetPort: no remote device instantiated for this local device");
  out = m_remoteDevice;
  return GenTL::GC_ERR_SUCCESS;
}

// The pointer is borrowed from m_streams, which OnClose clears. The register methods call this
// with the module mutex held, as the selector may change here.
GenTLDataStream* GenTLLocalDevice::GetSelectedStream()
{
  if (!ClampSelector(m_streamSelector, m_streams.size()))
    return nullptr;
  return m_streams[m_streamSelector].Get();
}

// ---- open and close ----

GC_ERROR GenTLLocalDevice::OnOpen()
{
  if (GetAccessStatus() == GenTL::DEVICE_ACCESS_STATUS_NOACCESS)
    return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "DeviceOpen: the device is currently not accessible");
  // Otherwise the reason left by an earlier attempt could end up in this attempt's error text.
  m_openFailureReason.clear();
  GC_ERROR rc = OpenDevice(m_requestedAccess);
  // Nothing has been created yet, so a refused open returns the producer's code without calling
  // CloseDevice.
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  const bool hasStreams = HasDataStreams();
  bool outOfMemory = false;
  try {
    if (hasStreams) {
      for (const HandlePtr<GenTLDataStream>& s : CreateDataStreams()) {
        if (!s)
          continue;
        const std::string id = s->GetID();
        // StmOpen finds a stream by ID and stops at the first match, so a second one with the same
        // ID could not be reached by it. IDs A, B, A leave A and B.
        const bool duplicate = std::any_of(m_streams.begin(), m_streams.end(),
                                           [&](const HandlePtr<GenTLDataStream>& e) { return e->GetID() == id; });
        if (duplicate)
          continue;
        s->InitializeOnce();
        m_streams.push_back(s);
      }
    }
    m_remoteDevice = CreateRemoteDevice();
    if (m_remoteDevice)
      m_remoteDevice->InitializeOnce();
  } catch (const std::bad_alloc&) {
    // The exception may come from InitializeOnce with the holder already set; emptying it makes
    // the success test below fail.
    m_remoteDevice = HandlePtr<GenTLRemoteDevice>();
    outOfMemory = true;
  }
  // A remote device is required in any case, a stream only if the device claims to have some. If
  // CreateDataStreams returns nothing but empty holders, the open fails.
  if (m_remoteDevice && (!hasStreams || !m_streams.empty())) {
    m_openAccess = m_requestedAccess;
    return GenTL::GC_ERR_SUCCESS;
  }
  // The code stays "out of memory"; the text tells the consumer what is missing.
  std::string text = "DeviceOpen: no data stream could be created for the device";
  if (outOfMemory)
    text = "DeviceOpen: out of memory while creating the data streams and the remote device";
  else if (!m_remoteDevice)
    text = "DeviceOpen: the remote device could not be created";
  // The producer's reason is added only to the two "could not be created" texts, after a colon.
  if (!outOfMemory && !m_openFailureReason.empty())
    text += ": " + m_openFailureReason;
  // Undo for an open that got past OpenDevice: the module's objects are dropped before the real
  // device closes, and the null tag tells the hook that the open failed.
  m_remoteDevice = HandlePtr<GenTLRemoteDevice>();
  m_streams.clear();
  CloseDevice(nullptr);
  return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, text);
}

// The streams and the remote device are released and the message channel is stopped before
// CloseDevice, so the real device goes last.
GC_ERROR GenTLLocalDevice::OnClose()
{
  m_openAccess = 0;
  m_streams.clear();
  m_streamSelector = 0;
  m_remoteDevice = HandlePtr<GenTLRemoteDevice>();
  // True only if OnRegisterEvent started the channel and OnUnregisterEvent has not stopped it
  // since.
  if (m_messageChannelStarted) {
    (void)StopMessageChannel();
    m_messageChannelStarted = false;
  }
  CloseDevice(m_tag.Get());
  // Forgets the thread settings, so the next open does not inherit those of this one.
  m_eventThreadPolicy = kEventThreadSettingUnset;
  m_eventThreadPriority = kEventThreadSettingUnset;
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
