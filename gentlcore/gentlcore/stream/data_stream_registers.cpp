// The stream port's registers: buffer handling mode, auxiliary buffer count,
// the acquisition thread's scheduling settings and the module's XML file. They
// run inside a port access on the stream, with the stream lock held.
#include <gentlcore/stream/data_stream.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/os/log.h>
#include <gentlcore/modules/port_url.h>
#include <gentlcore/os/tls_control.h>

namespace GenTLCore {
namespace {

// The ids run without gaps from 4001 and are the keys of the switches in the Read and Write
// methods below. The four control commands must stay adjacent and in this order, because
// WriteUInt32Register turns them into an index by subtraction.
enum StreamRegister : int32_t
{
  REG_STREAM_ID = 4001,
  REG_ANNOUNCED_COUNT,
  REG_ANNOUNCE_MINIMUM,
  REG_BUFFER_HANDLING_MODE,
  REG_ACQUISITION_ACTIVE,
  REG_MODIFIES_PAYLOAD,
  REG_PAYLOAD_SIZE,
  REG_SCHEDULING_IMPLEMENTED,
  REG_SCHEDULING_POLICY,
  REG_THREAD_PRIORITY,
  REG_APPLY_PRIORITY,
  REG_AUXILIARY_COUNT,
  REG_MAGIC_ZERO,
  REG_PERSISTENCE_START, // 4014 to 4017: the four control commands
  REG_PERSISTENCE_END,
  REG_STREAMING_START,
  REG_STREAMING_END,
  REG_XML,
};

// The kind of a row must agree with the method that handles its id: policy and priority are INT32
// here and have cases just in the Int32 methods. REG_XML has no row because its length depends on
// the branding and is known at run time only.
const RegisterDesc kStreamRegisters[] = {
    {REG_STREAM_ID, REG_KIND_STRING, 0x0, 128, REG_ACCESS_RO, false},
    {REG_ANNOUNCED_COUNT, REG_KIND_UINT32, 0x10000000, 4, REG_ACCESS_RO, false},
    {REG_ANNOUNCE_MINIMUM, REG_KIND_UINT32, 0x10000004, 4, REG_ACCESS_RO, false},
    {REG_BUFFER_HANDLING_MODE, REG_KIND_UINT32, 0x10000008, 4, REG_ACCESS_RW, false},
    {REG_ACQUISITION_ACTIVE, REG_KIND_UINT32, 0x1000000C, 4, REG_ACCESS_RO, false},
    {REG_MODIFIES_PAYLOAD, REG_KIND_UINT32, 0x10000010, 4, REG_ACCESS_RO, false},
    {REG_PAYLOAD_SIZE, REG_KIND_UINT32, 0x10000014, 4, REG_ACCESS_RO, false},
    {REG_SCHEDULING_IMPLEMENTED, REG_KIND_UINT32, 0x20000000, 4, REG_ACCESS_RO, false},
    {REG_SCHEDULING_POLICY, REG_KIND_INT32, 0x20000004, 4, REG_ACCESS_RW, false},
    {REG_THREAD_PRIORITY, REG_KIND_INT32, 0x20000008, 4, REG_ACCESS_RW, false},
    {REG_APPLY_PRIORITY, REG_KIND_UINT32, 0x2000000C, 4, REG_ACCESS_WO, false},
    {REG_AUXILIARY_COUNT, REG_KIND_UINT32, 0x20000010, 4, REG_ACCESS_RW, false},
    {REG_MAGIC_ZERO, REG_KIND_UINT32, 0x0F000000, 4, REG_ACCESS_RO, false},
    {REG_PERSISTENCE_START, REG_KIND_UINT32, 0x0E000000, 4, REG_ACCESS_WO, false},
    {REG_PERSISTENCE_END, REG_KIND_UINT32, 0x0E000004, 4, REG_ACCESS_WO, false},
    {REG_STREAMING_START, REG_KIND_UINT32, 0x0E000008, 4, REG_ACCESS_WO, false},
    {REG_STREAMING_END, REG_KIND_UINT32, 0x0E00000C, 4, REG_ACCESS_WO, false},
};

// Marks a scheduling setting without a chosen value. ApplyThreadPriority compares with it, so
// writing 0x7FFFFFFF to one of the two registers counts as not having set it.
constexpr int32_t kNotSet = 0x7FFFFFFF;
// Inclusive limit: 20 is accepted, 21 is refused.
constexpr uint32_t kMaxAuxiliaryBuffers = 20;

} // namespace

// FinalizeRegMap has to follow all additions, including those of AddTLSpecificRegisters. The XML
// register gets its length here, while ReadStringRegister fetches the text anew for each read, so
// the two agree as long as the branding keeps returning the same XML.
void GenTLDataStream::BuildRegisterMap()
{
  AddRegisters(kStreamRegisters);
  AddRegister(kModuleXmlAddress, BrandingControl::GetBranding().GetStreamXml().size(), REG_ACCESS_RO, REG_XML);
  AddTLSpecificRegisters();
  FinalizeRegMap();
}

GC_ERROR GenTLDataStream::ReadStringRegister(int32_t id, std::string& value)
{
  switch (id) {
  case REG_STREAM_ID: value = GetID(); break;
  case REG_XML: value = BrandingControl::GetBranding().GetStreamXml(); break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the data stream string register to be read");
  }
  return GenTL::GC_ERR_SUCCESS;
}

// The apply register and the four control commands are write-only and have no case here, so a read
// that reached this switch with one of them would end in the internal error.
GC_ERROR GenTLDataStream::ReadUInt32Register(int32_t id, uint32_t& value)
{
  switch (id) {
  case REG_ANNOUNCED_COUNT: value = static_cast<uint32_t>(m_buffers.size()); break;
  case REG_ANNOUNCE_MINIMUM: value = 1; break;
  case REG_BUFFER_HANDLING_MODE: value = m_bufferHandlingMode.load(); break;
  case REG_ACQUISITION_ACTIVE: value = m_acquisitionStarted ? 1 : 0; break;
  case REG_MODIFIES_PAYLOAD: value = IsPayloadSizeDefined() ? 1 : 0; break;
  case REG_PAYLOAD_SIZE: value = static_cast<uint32_t>(GetPayloadSize()); break;
  case REG_SCHEDULING_IMPLEMENTED: value = SimpleThread::IsSchedulingSupported() ? 1 : 0; break;
  case REG_AUXILIARY_COUNT: value = m_auxiliaryBufferCount; break;
  case REG_MAGIC_ZERO: value = 0; break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the data stream uint32 register to be read");
  }
  return GenTL::GC_ERR_SUCCESS;
}

// The answer comes from the acquisition thread, not from the last write. With priority 10 written
// but not yet applied and 0 in force, a read answers 0 and also stores 0, so a later apply works
// with 0.
GC_ERROR GenTLDataStream::ReadInt32Register(int32_t id, int32_t& value)
{
  if (id != REG_SCHEDULING_POLICY && id != REG_THREAD_PRIORITY)
    return RecordError(GenTL::GC_ERR_ERROR, "Internal error: cannot identify the data stream int32 register to be read");
  const bool policy = id == REG_SCHEDULING_POLICY;
  int32_t threadPolicy = 0;
  int32_t threadPriority = 0;
  // A failed query is logged but is no error for the reader, who gets the stored setting instead.
  if (!m_acquisitionThread.GetSchedParams(&threadPolicy, &threadPriority)) {
    QZ_TL_LOG("Stream", LOG_LEVEL_ERROR, "Failed to query thread priority parameters");
    value = policy ? m_threadSchedulingPolicy : m_threadPriority;
    return GenTL::GC_ERR_SUCCESS;
  }
  // A read replaces the stored setting by the value in force.
  value = policy ? threadPolicy : threadPriority;
  (policy ? m_threadSchedulingPolicy : m_threadPriority) = value;
  // This comparison just warns. A failed engine query counts as a mismatch, and the value already
  // taken from the acquisition thread is answered either way.
  if (BrandingControl::GetBranding().SyncStreamEngineWithTL()) {
    int32_t enginePolicy = 0;
    int32_t enginePriority = 0;
    if (!GetEngineThreadPriority(&enginePolicy, &enginePriority) ||
        (policy ? enginePolicy : enginePriority) != value)
      QZ_TL_LOG("Stream", LOG_LEVEL_WARN,
                (policy ? "Stream engine scheduling policy not synced with TL-specific code"
                        : "Stream engine thread priority not synced with TL-specific code"));
  }
  return GenTL::GC_ERR_SUCCESS;
}

// Stores the setting without a range check and leaves the thread alone; it takes effect when
// REG_APPLY_PRIORITY is written.
GC_ERROR GenTLDataStream::WriteInt32Register(int32_t id, int32_t value)
{
  switch (id) {
  case REG_SCHEDULING_POLICY: m_threadSchedulingPolicy = value; break;
  case REG_THREAD_PRIORITY: m_threadPriority = value; break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the data stream int32 register to be written");
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLDataStream::WriteUInt32Register(int32_t id, uint32_t value)
{
  switch (id) {
  case REG_BUFFER_HANDLING_MODE:
    // BufferHandlingNewestOnly serves as the highest accepted mode. The value is tested before the
    // acquisition state, so a bad value gives GC_ERR_INVALID_VALUE even while acquisition runs.
    if (value > BufferHandlingNewestOnly)
      return RecordError(GenTL::GC_ERR_INVALID_VALUE, "Trying to set an unknown buffer handling mode value");
    if (m_acquisitionStarted)
      return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                         "Cannot change the buffer handling mode during active acquisition");
    m_bufferHandlingMode = value;
    return GenTL::GC_ERR_SUCCESS;
  // The written value is ignored, any write triggers the apply. ApplyThreadPriority returns
  // nothing, so a failure shows up in the log and the write still succeeds.
  case REG_APPLY_PRIORITY: ApplyThreadPriority(); return GenTL::GC_ERR_SUCCESS;
  case REG_AUXILIARY_COUNT:
    if (value > kMaxAuxiliaryBuffers)
      return RecordError(GenTL::GC_ERR_INVALID_VALUE,
                         "The requested number of auxiliary buffers is out of valid range");
    if (m_acquisitionStarted)
      return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                         "Cannot change the number of auxiliary buffers during active acquisition");
    m_auxiliaryBufferCount = value;
    return GenTL::GC_ERR_SUCCESS;
  default:
    // Passes the command as an index from 0 to 3: 4014 becomes 0 and 4017 becomes 3.
    if (id >= REG_PERSISTENCE_START && id <= REG_STREAMING_END)
      return RunControlCommand(id - REG_PERSISTENCE_START);
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the data stream uint32 register to be written");
  }
}

// Fills in whichever setting is still kNotSet from the running thread, then hands both to the
// thread and, if the branding asks for it, to the engine. The mutex is recursive, so a caller that
// already holds it can enter.
void GenTLDataStream::ApplyThreadPriority()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  const bool supported = SimpleThread::IsSchedulingSupported();
  const bool prioritySet = m_threadPriority != kNotSet;
  const bool policySet = m_threadSchedulingPolicy != kNotSet;
  // The query is skipped when nothing needs filling in; a missing policy doesn't count where
  // scheduling is unsupported. With priority 10 set and the policy unset on a supporting platform,
  // the query supplies the policy and 10 is kept.
  if (!(prioritySet && (policySet || !supported))) {
    int32_t policy = 0;
    int32_t priority = 0;
    if (m_acquisitionThread.GetSchedParams(&policy, &priority)) {
      if (!prioritySet)
        m_threadPriority = priority;
      if (!policySet && supported)
        m_threadSchedulingPolicy = policy;
    }
  }
  // Leaving on failure keeps the engine from receiving settings that the acquisition thread did
  // not take.
  if (!m_acquisitionThread.SetSchedParams(m_threadSchedulingPolicy, m_threadPriority)) {
    QZ_TL_LOG("Stream", LOG_LEVEL_ERROR, "Failed to configure thread priority parameters");
    return;
  }
  if (BrandingControl::GetBranding().SyncStreamEngineWithTL() &&
      !ConfigureEngineThreadPriority(m_threadSchedulingPolicy, m_threadPriority))
    QZ_TL_LOG("Stream", LOG_LEVEL_ERROR, "Failed to configure thread priority parameters in TL-specific code");
}

} // namespace GenTLCore
