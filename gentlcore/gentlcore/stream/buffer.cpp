/*
 * Holds the memory, the state flags and the data description of one stream buffer. Both
 * constructors end in Init, which fixes the segments and the total size. After a fill, SetDataInfo
 * stores the description and marks new data; queueing the buffer drops both again, so data can be
 * reported only after a fill and while the buffer is not queued. CopyDataFrom moves a filled
 * buffer's content into another one and trims the description to what fits.
 */
#include <gentlcore/stream/buffer.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <sstream>

namespace GenTLCore {
namespace {

// Buffer numbers of the whole process; the first buffer gets 1.
std::atomic<uint64_t> g_bufferCounter{0};

} // namespace

GenTLBuffer::GenTLBuffer(void* base, size_t size, void* userPointer, bool auxiliary, GenTLHandle* owner)
{
  BufferSegment segment;
  segment.base = static_cast<uint8_t*>(base);
  segment.size = size;
  Init({segment}, false, userPointer, auxiliary, owner);
}

GenTLBuffer::GenTLBuffer(const std::vector<BufferSegment>& segments, void* userPointer, GenTLHandle* owner)
{
  Init(segments, true, userPointer, false, owner);
}

GenTLBuffer::~GenTLBuffer() = default;

void GenTLBuffer::Init(const std::vector<BufferSegment>& segments, bool composite, void* userPointer,
                       bool auxiliary, GenTLHandle* owner)
{
  // Without an owner the handle name stays empty. The atomic increment gives buffers created at
  // the same time different numbers.
  if (owner) {
    const uint64_t number = ++g_bufferCounter;
    m_handleName = MakeBufferModuleId(owner->GetID(), owner->GetHandleName(), number);
  }
  // These two answers are taken once and kept for the life of the buffer, while
  // SetDataInfoUnlocked asks the branding anew on each call.
  const GenTLBranding& branding = BrandingControl::GetBranding();
  m_multiPart = branding.SupportsMultiPart();
  m_flows = branding.SupportsFlows();
  m_queued = false;
  m_acquiring = false;
  m_segments = segments;
  // Only the single-segment form allocates its own memory, filled with zeros; the segments of a
  // composite buffer are used as given. The base points into m_storage, so any later resize of
  // that vector must set it again.
  if (!composite && !m_segments.empty() && !m_segments.front().base) {
    m_storage.assign(m_segments.front().size, 0);
    m_segments.front().base = m_storage.data();
  }
  m_auxiliary = auxiliary;
  m_composite = composite;
  m_userPointer = userPointer;
  m_totalSize = 0;
  for (const BufferSegment& s : m_segments)
    m_totalSize += s.size;
  // Every buffer the consumer sees offers the error event; auxiliary buffers
  // never reach the consumer and have no events.
  if (!m_auxiliary) {
    CreateStandardEvents(true, false, 0);
    MarkEventsReady();
  }
}

// There is no "0x" prefix: a base of 0x1f00 gives "1f00", and a null base gives "0".
std::string GenTLBuffer::GetID()
{
  std::ostringstream id;
  id << std::hex << reinterpret_cast<uintptr_t>(GetFirstSegmentBase());
  return id.str();
}

void* GenTLBuffer::GetUserMemoryBase() const
{
  // A non-empty m_storage marks memory that belongs to the buffer and must not be handed out as
  // the consumer's.
  if (m_composite || !m_storage.empty())
    return nullptr;
  return GetFirstSegmentBase();
}

uint64_t GenTLBuffer::GetDataSize()
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return m_dataInfo.data_size;
}

bool GenTLBuffer::HasDeliverableData()
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return HasDataToReport();
}

void GenTLBuffer::SetQueued(bool queued)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  m_queued = queued;
  // ResetDataInfo locks the same mutex again, which works because it is recursive. Leaving the
  // queue keeps the data, so that it can still be read afterwards.
  if (queued)
    ResetDataInfo();
  m_acquiring = false;
}

bool GenTLBuffer::IsQueued()
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return m_queued;
}

void GenTLBuffer::SetAcquiring(bool acquiring)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  m_acquiring = acquiring;
}

bool GenTLBuffer::IsAcquiring()
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return m_acquiring;
}

bool GenTLBuffer::HasNewData()
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return m_newData;
}

void GenTLBuffer::ResetDataInfo()
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  m_newData = false;
  m_dataInfo = BufferDataInfo();
  m_segmentData.clear();
}

// The empty list makes SetDataInfoUnlocked describe the data as one segment.
void GenTLBuffer::SetDataInfo(const BufferDataInfo& info) { SetDataInfo(info, {}); }

void GenTLBuffer::SetDataInfo(const BufferDataInfo& info, const std::vector<SegmentDataInfo>& segments)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  SetDataInfoUnlocked(info, segments, false);
}

void GenTLBuffer::SetDataInfoUnlocked(const BufferDataInfo& info, const std::vector<SegmentDataInfo>& segments,
                                      bool suppressNotification)
{
  m_newData = true;
  m_dataInfo = info;
  if (!segments.empty()) {
    m_segmentData = segments;
  } else {
    // The single entry mirrors the whole buffer, with segment_size equal to data_size. Segment
    // data is therefore never empty once data info has been set.
    SegmentDataInfo one;
    one.size_filled = info.size_filled;
    one.data_size = info.data_size;
    one.segment_size = info.data_size;
    one.complete = info.complete;
    one.data_larger_than_buffer = info.data_larger_than_buffer;
    m_segmentData.assign(1, one);
  }
  // The hook runs with the mutex held and already sees the new description.
  if (!suppressNotification && BrandingControl::GetBranding().NotifyDataInfoSet())
    OnDataInfoSet();
}

BufferDataInfo GenTLBuffer::GetDataInfo()
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return m_dataInfo;
}

std::vector<SegmentDataInfo> GenTLBuffer::GetSegmentDataInfo()
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return m_segmentData;
}

bool GenTLBuffer::GrowAuxiliaryStorage(size_t size)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!m_auxiliary || m_segments.size() != 1)
    return false;
  // The memory never shrinks; a request that already fits changes nothing and does not call the
  // hook.
  if (m_segments.front().size >= size)
    return true;
  // A failed resize leaves the vector as it was, so the old base and size stay valid when false is
  // returned.
  try {
    m_storage.resize(size, 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  // The resize may have moved the bytes, so the base is fetched again before OnStorageResized
  // runs.
  m_segments.front().base = m_storage.data();
  m_segments.front().size = size; // the total size stays what it was at construction
  OnStorageResized();
  return true;
}

void GenTLBuffer::CopyDataFrom(GenTLBuffer& source)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  BufferDataInfo info = source.m_dataInfo;
  std::vector<SegmentDataInfo> copied;
  const size_t sourceSize = source.GetFirstSegmentSize();
  const uint8_t* from = source.GetFirstSegmentBase();

  if (!m_composite) {
    // The length is bounded by the source's first segment and then by the room here. With 1000
    // bytes of data in a source of 4096 and room for 600, 600 bytes are copied, data_size becomes
    // 600 and the result is marked incomplete.
    uint64_t length = std::min<uint64_t>(source.m_dataInfo.data_size, sourceSize);
    const size_t room = GetFirstSegmentSize();
    if (length > room) {
      length = room;
      info.size_filled = std::min<uint64_t>(info.size_filled, room);
      info.data_size = room;
      info.complete = false;
      info.data_larger_than_buffer = true;
    }
    if (length > 0)
      std::memcpy(GetFirstSegmentBase(), from, static_cast<size_t>(length));
  } else {
    const std::vector<SegmentDataInfo>& entries = source.m_segmentData;
    // Source entries and target segments are paired by index. Surplus entries count as overflow
    // only if they carry data.
    const size_t m = std::min(entries.size(), m_segments.size());
    bool overflow = false;
    for (size_t j = m; j < entries.size(); ++j)
      if (entries[j].data_size != 0)
        overflow = true;
    uint64_t offset = 0;
    uint64_t total = 0;
    for (size_t j = 0; j < m; ++j) {
      SegmentDataInfo e = entries[j];
      uint64_t length = e.data_size;
      // An entry that runs past the source's memory is copied only up to its end, and one that
      // starts beyond it copies nothing.
      if (offset + length > sourceSize)
        length = offset < sourceSize ? sourceSize - offset : 0;
      if (m_segments[j].size < length) {
        e.data_size = m_segments[j].size;
        e.size_filled = std::min<uint64_t>(e.size_filled, m_segments[j].size);
        e.complete = false;
        e.data_larger_than_buffer = true;
        length = m_segments[j].size;
        overflow = true;
      }
      if (length > 0)
        std::memcpy(m_segments[j].base, from + offset, static_cast<size_t>(length));
      copied.push_back(e);
      // The total is the end of this entry's data in the source layout, gaps included. Entries of
      // segment_size 1000 holding 800 and 500 bytes start at 0 and 1000; if the second target
      // segment has only 400 bytes, the total is 1400.
      total = offset + e.data_size;
      if (j + 1 == m || offset + e.segment_size > sourceSize)
        break;
      // The step is segment_size, not data_size, because unused space at the end of a source
      // segment must be skipped.
      offset += e.segment_size;
    }
    if (overflow) {
      info.complete = false;
      info.data_larger_than_buffer = true;
    }
    // The overall sizes are only ever lowered. If no pair was copied, the total is 0 and so are
    // both sizes.
    if (info.data_size > total) {
      info.data_size = total;
      info.size_filled = std::min(info.size_filled, total);
    }
  }
  // The true suppresses OnDataInfoSet for copies. In the non-composite case the copied list is
  // empty, so one entry is built from the trimmed info.
  CopyProducerInfoFrom(source);
  SetDataInfoUnlocked(info, copied, true);
}

// Default for producers without commands of their own; an override answers the ones it knows.
GC_ERROR GenTLBuffer::GetCustomBufferInfo(BUFFER_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetBufferInfo: unknown buffer info command requested");
}

} // namespace GenTLCore
