// The local device's module registers, its device event registration and the
// settings of the thread that handles device events.
#include <gentlcore/modules/branding.h>
#include <gentlcore/stream/data_stream.h>
#include <gentlcore/events/event_kinds.h>
#include <gentlcore/modules/local_device.h>
#include <gentlcore/os/log.h>
#include <gentlcore/os/simple_thread.h>
#include <gentlcore/os/tls_control.h>

namespace GenTLCore {
namespace {

// The IDs count up from 3001, so REG_MAGIC_ZERO is 3019 and REG_PERSISTENCE_START 3020. An entry
// inserted before them shifts the rest away from the literal 3020 to 3023 in the table below.
enum DeviceRegister : int32_t
{
  REG_DEVICE_ID = 3001,
  REG_SERIAL,
  REG_USER_ID,
  REG_VENDOR,
  REG_MODEL,
  REG_VERSION,
  REG_MANUFACTURER_INFO,
  REG_DISPLAY_NAME,
  REG_ACCESS_STATUS,
  REG_USER_ID_AVAIL,
  REG_NR_STREAMS,
  REG_STREAM_SELECTOR,
  REG_STREAM_ID,
  REG_EVENT_ENGINE_CONTROL,
  REG_EVENT_POLICY_IMPL,
  REG_EVENT_POLICY,
  REG_EVENT_PRIORITY,
  REG_EVENT_APPLY,
  REG_MAGIC_ZERO,
  REG_PERSISTENCE_START, // 3020 to 3023: the four control commands
  REG_STREAMING_END = 3023,
  // Becomes 3024, just past the command range that WriteUInt32Register tests. It is not in the
  // table because its length is known only at run time.
  REG_XML,
};

// Each row gives ID, kind, address, length and access. The string block has no gaps: 0x0 plus 128
// bytes is 0x80, and 0x80 plus 64 is 0xC0, so lengthening one entry means moving those after it. A
// new ID also needs a case in the read or write method of its kind, or access ends in that
// method's internal error.
const RegisterDesc kDeviceRegisters[] = {
    {REG_DEVICE_ID, REG_KIND_STRING, 0x0, 128, REG_ACCESS_RO, false},
    {REG_SERIAL, REG_KIND_STRING, 0x80, 64, REG_ACCESS_RO, false},
    {REG_USER_ID, REG_KIND_STRING, 0xC0, 64, REG_ACCESS_RO, false},
    {REG_VENDOR, REG_KIND_STRING, 0x100, 64, REG_ACCESS_RO, false},
    {REG_MODEL, REG_KIND_STRING, 0x140, 64, REG_ACCESS_RO, false},
    {REG_VERSION, REG_KIND_STRING, 0x180, 64, REG_ACCESS_RO, false},
    {REG_MANUFACTURER_INFO, REG_KIND_STRING, 0x1C0, 64, REG_ACCESS_RO, false},
    {REG_DISPLAY_NAME, REG_KIND_STRING, 0x200, 128, REG_ACCESS_RO, false},
    {REG_ACCESS_STATUS, REG_KIND_UINT32, 0x280, 4, REG_ACCESS_RO, false},
    {REG_USER_ID_AVAIL, REG_KIND_UINT32, 0x284, 4, REG_ACCESS_RO, false},
    {REG_NR_STREAMS, REG_KIND_UINT32, 0x10000000, 4, REG_ACCESS_RO, false},
    {REG_STREAM_SELECTOR, REG_KIND_UINT32, 0x10000004, 4, REG_ACCESS_RW, false},
    {REG_STREAM_ID, REG_KIND_STRING, 0x10000010, 128, REG_ACCESS_RO, false},
    {REG_EVENT_ENGINE_CONTROL, REG_KIND_UINT32, 0x20000000, 4, REG_ACCESS_RO, false},
    {REG_EVENT_POLICY_IMPL, REG_KIND_UINT32, 0x20000004, 4, REG_ACCESS_RO, false},
    {REG_EVENT_POLICY, REG_KIND_INT32, 0x20000008, 4, REG_ACCESS_RW, false},
    {REG_EVENT_PRIORITY, REG_KIND_INT32, 0x2000000C, 4, REG_ACCESS_RW, false},
    {REG_EVENT_APPLY, REG_KIND_UINT32, 0x20000010, 4, REG_ACCESS_WO, false},
    {REG_MAGIC_ZERO, REG_KIND_UINT32, kMagicReadZeroAddress, 4, REG_ACCESS_RO, false},
    {3020, REG_KIND_UINT32, kControlCommandAddress, 4, REG_ACCESS_WO, false},
    {3021, REG_KIND_UINT32, kControlCommandAddress + 4, 4, REG_ACCESS_WO, false},
    {3022, REG_KIND_UINT32, kControlCommandAddress + 8, 4, REG_ACCESS_WO, false},
    {3023, REG_KIND_UINT32, kControlCommandAddress + 12, 4, REG_ACCESS_WO, false},
};

} // namespace

void GenTLLocalDevice::BuildRegisterMap()
{
  AddRegisters(kDeviceRegisters);
  // The length comes from the same branding text that ReadStringRegister returns for REG_XML, so
  // the two agree.
  AddRegister(kModuleXmlAddress, BrandingControl::GetBranding().GetDeviceXml().size(), REG_ACCESS_RO, REG_XML);
  AddTLSpecificRegisters();
  // Comes last, after the fixed registers, the XML and the producer's own registers have been
  // added.
  FinalizeRegMap();
}

GC_ERROR GenTLLocalDevice::ReadStringRegister(int32_t id, std::string& value)
{
  // The getters called below lock the mutex again, which works because it is recursive.
  ScopedLock<RecursiveMutex> lock(GetMutex());
  switch (id) {
  case REG_DEVICE_ID: value = GetID(); break;
  case REG_SERIAL: value = GetSerialNumber(); break;
  case REG_USER_ID: value = GetUserDefinedName(); break;
  case REG_VENDOR: value = GetVendorName(); break;
  case REG_MODEL: value = GetModelName(); break;
  case REG_VERSION: value = GetVersion(); break;
  case REG_MANUFACTURER_INFO: value = GetManufacturerInfo(); break;
  case REG_DISPLAY_NAME: value = GetDisplayName(); break;
  case REG_STREAM_ID: {
    GenTLDataStream* stream = GetSelectedStream();
    // With no stream, as on a closed device, the register reads as empty text instead of failing.
    value = stream ? stream->GetID() : std::string();
    break;
  }
  case REG_XML: value = BrandingControl::GetBranding().GetDeviceXml(); break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the local device string register to be read");
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLocalDevice::ReadUInt32Register(int32_t id, uint32_t& value)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  switch (id) {
  case REG_ACCESS_STATUS: {
    const int32_t status = GetAccessStatus();
    // Only the two open states are passed on; a closed device reads 0 whether it is free, busy or
    // out of reach. GetDeviceInfo reports those states separately.
    value = status == GenTL::DEVICE_ACCESS_STATUS_OPEN_READWRITE || status == GenTL::DEVICE_ACCESS_STATUS_OPEN_READONLY
                ? static_cast<uint32_t>(status)
                : 0;
    break;
  }
  case REG_USER_ID_AVAIL: value = HasUserDefinedName() ? 1 : 0; break;
  case REG_NR_STREAMS: value = static_cast<uint32_t>(m_streams.size()); break;
  case REG_STREAM_SELECTOR:
    // Called for its effect on the selector: it pulls a value written too high back into range.
    // With no streams there is nothing to select and the register reads 0.
    if (!GetSelectedStream())
      m_streamSelector = 0;
    value = m_streamSelector;
    break;
  case REG_EVENT_ENGINE_CONTROL:
    // Both conditions must hold for a 1, the same pair that ApplyEventThreadPriority requires
    // before it does anything.
    value = BrandingControl::GetBranding().HasDeviceEventEngineControl() && HasMessageChannel() ? 1 : 0;
    break;
  case REG_EVENT_POLICY_IMPL: value = SimpleThread::IsSchedulingSupported() ? 1 : 0; break;
  case REG_MAGIC_ZERO: value = 0; break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the local device uint32 register to be read");
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLocalDevice::WriteUInt32Register(int32_t id, uint32_t value)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  switch (id) {
  // Stored without a range check, so a write never fails; GetSelectedStream clamps the value at
  // the next read.
  case REG_STREAM_SELECTOR: m_streamSelector = value; return GenTL::GC_ERR_SUCCESS;
  // The write itself is the command; the value is ignored.
  case REG_EVENT_APPLY: ApplyEventThreadPriority(); return GenTL::GC_ERR_SUCCESS;
  default:
    // The offset from 3020 is the command number: ID 3022 runs command 2.
    if (id >= REG_PERSISTENCE_START && id <= REG_STREAMING_END)
      return RunControlCommand(id - REG_PERSISTENCE_START);
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the local device uint32 register to be written");
  }
}

GC_ERROR GenTLLocalDevice::ReadInt32Register(int32_t id, int32_t& value)
{
  // Both IDs share one reader, which takes the mutex itself; the flag tells it which of the two
  // settings is wanted.
  if (id != REG_EVENT_POLICY && id != REG_EVENT_PRIORITY)
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the local device int32 register to be read");
  return ReadEventThreadSetting(id == REG_EVENT_PRIORITY, value);
}

// Only stores the value. It reaches the thread through REG_EVENT_APPLY or
// FinishRegistersStreaming, so policy and priority can be written one after the other and applied
// as a pair.
GC_ERROR GenTLLocalDevice::WriteInt32Register(int32_t id, int32_t value)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (id == REG_EVENT_POLICY)
    m_eventThreadPolicy = value;
  else if (id == REG_EVENT_PRIORITY)
    m_eventThreadPriority = value;
  else
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the local device int32 register to be written");
  return GenTL::GC_ERR_SUCCESS;
}

// ---- device events and the event thread ----

bool GenTLLocalDevice::ConfigureEventThreadPriority(int32_t, int32_t) { return false; }

// A producer that does not override this has no thread settings to report, so callers keep the
// stored values.
bool GenTLLocalDevice::QueryEventThreadPriority(int32_t&, int32_t&) { return false; }

GC_ERROR GenTLLocalDevice::ReadEventThreadSetting(bool priority, int32_t& value)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  int32_t policy = 0;
  int32_t prio = 0;
  if (QueryEventThreadPriority(policy, prio)) {
    // Only the requested setting is refreshed, so reading the priority leaves a policy that was
    // written but not yet applied as it is.
    if (priority)
      m_eventThreadPriority = prio;
    else
      m_eventThreadPolicy = policy;
  } else {
    QZ_TL_LOG("Event", LOG_LEVEL_ERROR, "Failed to query thread priority parameters");
  }
  // After a failed query this is the last stored value, which is kEventThreadSettingUnset if none
  // was ever set; the read still succeeds.
  value = priority ? m_eventThreadPriority : m_eventThreadPolicy;
  return GenTL::GC_ERR_SUCCESS;
}

void GenTLLocalDevice::ApplyEventThreadPriority()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!BrandingControl::GetBranding().HasDeviceEventEngineControl() || !HasMessageChannel())
    return;
  const bool schedulingSupported = SimpleThread::IsSchedulingSupported();
  const bool policySet = m_eventThreadPolicy != kEventThreadSettingUnset;
  const bool prioritySet = m_eventThreadPriority != kEventThreadSettingUnset;
  // Without scheduling support a priority alone is enough, since the policy would not be filled in
  // anyway.
  const bool complete = (policySet && prioritySet) || (prioritySet && !policySet && !schedulingSupported);
  if (!complete) {
    int32_t policy = 0;
    int32_t priority = 0;
    // Only the missing half is taken from the thread. With scheduling supported, a written
    // priority of 5 and no policy, the policy is queried and the 5 stays.
    if (QueryEventThreadPriority(policy, priority)) {
      if (!prioritySet)
        m_eventThreadPriority = priority;
      if (!policySet && schedulingSupported)
        m_eventThreadPolicy = policy;
    }
  }
  // A setting may still be kEventThreadSettingUnset here, after a failed query or when scheduling
  // is unsupported, so an override must expect that value.
  if (!ConfigureEventThreadPriority(m_eventThreadPolicy, m_eventThreadPriority))
    QZ_TL_LOG("Event", LOG_LEVEL_ERROR, "Failed to configure thread priority parameters");
}

// A failed apply is only logged, so the result is true either way.
bool GenTLLocalDevice::FinishRegistersStreaming()
{
  ApplyEventThreadPriority();
  return true;
}

GC_ERROR GenTLLocalDevice::OnRegisterEvent(EVENT_TYPE type)
{
  // Other event types need no channel, so there is nothing to start for them.
  if (type != GenTL::EVENT_REMOTE_DEVICE)
    return GenTL::GC_ERR_SUCCESS;
  if (!HasMessageChannel())
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, "RegisterEvent: the message channel not available on this device.");
  GC_ERROR rc = StartMessageChannel(m_deviceEvent.Get());
  // Set only after a successful start, because OnClose uses the flag to decide whether there is a
  // channel to stop.
  if (rc == GenTL::GC_ERR_SUCCESS)
    m_messageChannelStarted = true;
  return rc;
}

bool GenTLLocalDevice::OnUnregisterEvent(EVENT_TYPE type)
{
  if (type != GenTL::EVENT_REMOTE_DEVICE)
    return true;
  if (!HasMessageChannel())
    return false;
  // Cleared whatever StopMessageChannel returns, so OnClose does not stop the channel a second
  // time.
  m_messageChannelStarted = false;
  const bool stopped = StopMessageChannel();
  // Flushed after the stop, so that packets delivered until then are not left for a later
  // registration.
  if (m_deviceEvent)
    (void)m_deviceEvent->FlushEvent();
  return stopped;
}

// A missing event object or one of another kind makes the cast null; the packet is then dropped
// and the result is still true.
bool GenTLLocalDevice::PushDeviceEventPacket(const void* data, uint64_t size)
{
  // No module lock: the message channel's thread never waits for the module.
  if (auto* event = dynamic_cast<GenTLRemoteDeviceEvent*>(m_deviceEvent.Get()))
    (void)event->PushPacket(data, size);
  return true;
}

} // namespace GenTLCore
