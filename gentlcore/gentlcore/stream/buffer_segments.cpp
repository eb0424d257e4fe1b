// DSGetNumBufferSegments, DSGetBufferSegmentInfo and the buffer's GenDC view.
// A composite buffer has one real segment per announced memory block; any
// other buffer is one block that its segment data list divides into
// consecutive virtual segments, clamped to the block's memory.
#include <gentlcore/stream/buffer.h>

#include <gentlcore/os/byte_order.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/tls_control.h>

#include <algorithm>

namespace GenTLCore {
namespace {

// Counts and describes a buffer's memory segments, choosing between m_segments, the announced
// memory, and m_segmentData, the per-segment data list. GetBufferSegmentInfo finds a virtual
// segment by adding up the sizes of the entries before it, and leaves completeness and fill values
// to SegmentDataEntry. The two query methods lock the handle mutex; SegmentDataEntry and
// GetGenDCContainerView do not and leave that to their caller.
const char* const kRealIndex =
    "GetBufferSegmentInfo: invalid segment index, exceeding number of real segments in composite buffer";
const char* const kVirtualIndex =
    "GetBufferSegmentInfo: invalid segment index, exceeding number of virtual segments in contiguous buffer";
const char* const kUnknown = "GetBufferSegmentInfo: unknown segment info command requested";

// These are the commands SegmentDataEntry answers. Its default branch stands for DATA_SIZE, so an
// id added here needs a case there as well.
bool IsDataCommand(uint32_t cmd)
{
  return cmd == GenTL::SEGMENT_INFO_IS_INCOMPLETE || cmd == GenTL::SEGMENT_INFO_SIZE_FILLED ||
         cmd == GenTL::SEGMENT_INFO_DATA_SIZE;
}

} // namespace

// The empty list is tested separately because all_of returns true on it.
bool AreSegmentsValid(const std::vector<BufferSegment>& segments)
{
  return !segments.empty() &&
         std::all_of(segments.begin(), segments.end(), [](const BufferSegment& s) { return s.base && s.size; });
}

GC_ERROR GenTLBuffer::GetNumBufferSegments(uint32_t* piNumSegments)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!piNumSegments)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumBufferSegments: invalid num_segments pointer");
  // Stands for a non-composite buffer without data, which is its one block. With data, three list
  // entries give 3; a composite of four blocks gives 4 either way.
  size_t count = 1;
  if (m_composite)
    count = m_segments.size();
  else if (HasDataToReport())
    count = m_segmentData.size();
  *piNumSegments = static_cast<uint32_t>(count);
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLBuffer::SegmentDataEntry(uint32_t i, SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                       void* pBuffer, size_t* piSize)
{
  // The composite path checks its index against m_segments, and this list may be shorter; the test
  // keeps such an index from reading past its end.
  if (i >= m_segmentData.size())
    return RecordError(GenTL::GC_ERR_ERROR, "GetBufferSegmentInfo: missing info about given buffer segment");
  const SegmentDataInfo& e = m_segmentData[i];
  switch (static_cast<uint32_t>(iInfoCmd)) {
  case GenTL::SEGMENT_INFO_IS_INCOMPLETE:
    if (e.completeness_unknown)
      return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, "GetBufferSegmentInfo: completeness of the segment is unknown");
    return WriteInfoBool8(piType, pBuffer, piSize, !e.complete);
  case GenTL::SEGMENT_INFO_SIZE_FILLED:
    return WriteInfoSizeT(piType, pBuffer, piSize, static_cast<size_t>(e.size_filled));
  default: return WriteInfoSizeT(piType, pBuffer, piSize, static_cast<size_t>(e.data_size));
  }
}

GC_ERROR GenTLBuffer::GetBufferSegmentInfo(uint32_t i, SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                           void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  const uint32_t cmd = static_cast<uint32_t>(iInfoCmd);
  const bool hasData = HasDataToReport();
  // Here i indexes announced memory, which exists without data. BASE and SIZE can thus be answered
  // while the engine owns the buffer, and only the data commands need hasData.
  if (m_composite || !hasData) {
    const size_t count = m_composite ? m_segments.size() : 1;
    if (i >= count)
      return RecordError(GenTL::GC_ERR_INVALID_INDEX, m_composite ? kRealIndex : kVirtualIndex);
    const BufferSegment& s = m_segments[i];
    if (cmd == GenTL::SEGMENT_INFO_BASE)
      return WriteInfoPtr(piType, pBuffer, piSize, s.base);
    if (cmd == GenTL::SEGMENT_INFO_SIZE)
      return WriteInfoSizeT(piType, pBuffer, piSize, s.size);
    if (IsDataCommand(cmd)) {
      if (!hasData)
        return RecordError(GenTL::GC_ERR_NOT_AVAILABLE,
                           "GetBufferSegmentInfo: attempt to query data-related info about a buffer which contains "
                           "no data or is currently owned by the acquisition engine");
      return SegmentDataEntry(i, iInfoCmd, piType, pBuffer, piSize);
    }
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kUnknown);
  }

  // Virtual segments of a contiguous buffer holding data.
  if (i >= m_segmentData.size())
    return RecordError(GenTL::GC_ERR_INVALID_INDEX, kVirtualIndex);
  if (cmd == GenTL::SEGMENT_INFO_BASE || cmd == GenTL::SEGMENT_INFO_SIZE) {
    const size_t memory = GetFirstSegmentSize();
    // With 1000 bytes of memory and three entries of 400, segment 2 starts at 800 and gets 200
    // bytes. With 700 bytes its offset is cut to 700 and its size becomes 0.
    uint64_t offset = 0;
    // Adds with saturation because a sum that wrapped round would come out small and pass the
    // clamp below as a wrong offset.
    for (uint32_t j = 0; j < i; ++j)
      offset = SaturatingAdd(offset, m_segmentData[j].segment_size);
    // Never past the buffer's memory, whatever the producer reported.
    offset = std::min<uint64_t>(offset, memory);
    if (cmd == GenTL::SEGMENT_INFO_BASE)
      return WriteInfoPtr(piType, pBuffer, piSize, GetFirstSegmentBase() + offset);
    // The subtraction cannot underflow, since offset was limited to memory above.
    const uint64_t size = std::min<uint64_t>(m_segmentData[i].segment_size, memory - offset);
    return WriteInfoSizeT(piType, pBuffer, piSize, static_cast<size_t>(size));
  }
  if (IsDataCommand(cmd))
    return SegmentDataEntry(i, iInfoCmd, piType, pBuffer, piSize);
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kUnknown);
}

GenDCContainerView GenTLBuffer::GetGenDCContainerView() const
{
  if (m_composite)
    return GenDCContainerView(m_segments);
  // Without any segment the view gets a null base and size 0, so front() is not called on an empty
  // list.
  return GenDCContainerView(m_segments.empty() ? BufferSegment() : m_segments.front());
}

} // namespace GenTLCore
