// DSGetBufferInfo: the command table of one buffer.
#include <gentlcore/stream/buffer.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/tls_control.h>

namespace GenTLCore {
namespace {

// Answers buffer info queries by mapping a command number to one value and writing it through the
// caller's type, data and size pointers. GetBufferInfo takes the handle mutex and passes on to
// GetBufferInfoUnlocked, which the stacked query also calls while it holds the same lock. Commands
// about received data are first gated by HasDataToReport; the switch then answers from members
// such as m_totalSize and m_dataInfo, or through a getter run by FromHook. Ids from
// BUFFER_INFO_CUSTOM_ID upward that no case takes go to GetCustomBufferInfo, and the rest end in
// GC_ERR_NOT_IMPLEMENTED.
const char* const kNoData =
    "GetBufferInfo: attempt to query data-related info about a buffer which contains no data or is currently owned "
    "by the acquisition engine";
const char* const kNewDataWhileQueued =
    "GetBufferInfo: attempt to query new data status for buffer which is currently owned by the acquisition engine";
const char* const kUnknown = "GetBufferInfo: unknown buffer info command requested";

// Relies on the numeric order of the ids: whatever lies between SIZE_FILLED and CONTAINS_CHUNKDATA
// counts as data-related. IS_QUEUED, IS_ACQUIRING and IS_COMPOSITE stay outside, so they can be
// asked while the engine owns the buffer.
bool IsDataRelated(int32_t cmd)
{
  return cmd == GenTL::BUFFER_INFO_TIMESTAMP || cmd == GenTL::BUFFER_INFO_IS_INCOMPLETE ||
         (cmd >= GenTL::BUFFER_INFO_SIZE_FILLED && cmd <= GenTL::BUFFER_INFO_CONTAINS_CHUNKDATA);
}

// Runs one hook and writes its value; a failing hook's code is returned as it is.
template <class V, class W>
GC_ERROR FromHook(GC_ERROR (GenTLBuffer::*hook)(V&), GenTLBuffer& buffer, W write)
{
  // Value-initialised, so a hook that succeeds without assigning yields zero or an empty string
  // instead of an indeterminate value.
  V value{};
  GC_ERROR rc = (buffer.*hook)(value);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  return write(value);
}

} // namespace

GC_ERROR GenTLBuffer::GetBufferInfo(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  // Held across the data check and the write. QueueBuffer changes the queued flag under the same
  // mutex, so the flag cannot flip between the two.
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return GetBufferInfoUnlocked(iInfoCmd, piType, pBuffer, piSize);
}

GC_ERROR GenTLBuffer::GetBufferInfoUnlocked(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                            size_t* piSize)
{
  const int32_t cmd = iInfoCmd;
  // One gate for the whole group, so cases such as WIDTH or SIZE_FILLED need no check of their
  // own.
  if (IsDataRelated(cmd) && !HasDataToReport())
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, kNoData);

  auto sizeT = [&](size_t v) { return WriteInfoSizeT(piType, pBuffer, piSize, v); };
  auto u64 = [&](uint64_t v) { return WriteInfoUInt64(piType, pBuffer, piSize, v); };
  auto b8 = [&](bool v) { return WriteInfoBool8(piType, pBuffer, piSize, v); };

  switch (cmd) {
  case GenTL::BUFFER_INFO_BASE:
    // One address describes a buffer only if it is a single block; a composite has one per
    // segment, which GetBufferSegmentInfo returns. The empty test keeps GetFirstSegmentBase from
    // being asked when there is no segment.
    if (m_composite || m_segments.empty())
      return RecordError(GenTL::GC_ERR_NO_DATA, "GetBufferInfo: base address query not applicable for composite buffers");
    return WriteInfoPtr(piType, pBuffer, piSize, GetFirstSegmentBase());
  case GenTL::BUFFER_INFO_SIZE: return sizeT(m_totalSize);
  case GenTL::BUFFER_INFO_USER_PTR: return WriteInfoPtr(piType, pBuffer, piSize, m_userPointer);
  case GenTL::BUFFER_INFO_TIMESTAMP: return FromHook(&GenTLBuffer::GetTimestamp, *this, u64);
  case GenTL::BUFFER_INFO_NEW_DATA:
    // NEW_DATA is not in the IsDataRelated group: an unqueued buffer without data still gets a
    // plain answer, and just the queued state is refused.
    if (m_queued)
      return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, kNewDataWhileQueued);
    return b8(m_newData);
  case GenTL::BUFFER_INFO_IS_QUEUED: return b8(m_queued);
  case GenTL::BUFFER_INFO_IS_ACQUIRING: return b8(m_acquiring);
  case GenTL::BUFFER_INFO_IS_INCOMPLETE: return b8(!m_dataInfo.complete);
  case GenTL::BUFFER_INFO_TLTYPE:
    return WriteInfoString(piType, pBuffer, piSize, BrandingControl::GetBranding().GetTLType());
  case GenTL::BUFFER_INFO_SIZE_FILLED: return sizeT(static_cast<size_t>(m_dataInfo.size_filled));
  case GenTL::BUFFER_INFO_WIDTH: return FromHook(&GenTLBuffer::GetWidth, *this, sizeT);
  case GenTL::BUFFER_INFO_HEIGHT: return FromHook(&GenTLBuffer::GetHeight, *this, sizeT);
  case GenTL::BUFFER_INFO_XOFFSET: return FromHook(&GenTLBuffer::GetXOffset, *this, sizeT);
  case GenTL::BUFFER_INFO_YOFFSET: return FromHook(&GenTLBuffer::GetYOffset, *this, sizeT);
  case GenTL::BUFFER_INFO_XPADDING: return FromHook(&GenTLBuffer::GetXPadding, *this, sizeT);
  case GenTL::BUFFER_INFO_YPADDING: return FromHook(&GenTLBuffer::GetYPadding, *this, sizeT);
  case GenTL::BUFFER_INFO_FRAMEID: return FromHook(&GenTLBuffer::GetFrameID, *this, u64);
  case GenTL::BUFFER_INFO_IMAGEPRESENT: return FromHook(&GenTLBuffer::GetImagePresent, *this, b8);
  case GenTL::BUFFER_INFO_IMAGEOFFSET: return FromHook(&GenTLBuffer::GetImageOffset, *this, sizeT);
  case GenTL::BUFFER_INFO_PAYLOADTYPE:
    // Goes through uint32_t so that a negative value is not sign-extended: with a 64-bit size_t,
    // -1 is written as 4294967295, not as 18446744073709551615.
    return FromHook(&GenTLBuffer::GetPayloadType, *this,
                    [&](int32_t v) { return sizeT(static_cast<size_t>(static_cast<uint32_t>(v))); });
  case GenTL::BUFFER_INFO_PIXELFORMAT: return FromHook(&GenTLBuffer::GetPixelFormat, *this, u64);
  case GenTL::BUFFER_INFO_PIXELFORMAT_NAMESPACE:
    return FromHook(&GenTLBuffer::GetPixelFormatNamespace, *this,
                    [&](int32_t v) { return u64(static_cast<uint32_t>(v)); });
  case GenTL::BUFFER_INFO_DELIVERED_IMAGEHEIGHT: return FromHook(&GenTLBuffer::GetDeliveredImageHeight, *this, sizeT);
  case GenTL::BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE:
    return FromHook(&GenTLBuffer::GetDeliveredChunkPayloadSize, *this, sizeT);
  case GenTL::BUFFER_INFO_CHUNKLAYOUTID: return FromHook(&GenTLBuffer::GetChunkLayoutID, *this, u64);
  case GenTL::BUFFER_INFO_FILENAME:
    return FromHook(&GenTLBuffer::GetFileName, *this,
                    [&](const std::string& v) { return WriteInfoString(piType, pBuffer, piSize, v); });
  case GenTL::BUFFER_INFO_PIXEL_ENDIANNESS:
    return FromHook(&GenTLBuffer::GetPixelEndianness, *this,
                    [&](int32_t v) { return WriteInfoInt32(piType, pBuffer, piSize, v); });
  case GenTL::BUFFER_INFO_DATA_SIZE: return sizeT(static_cast<size_t>(m_dataInfo.data_size));
  case GenTL::BUFFER_INFO_TIMESTAMP_NS: return FromHook(&GenTLBuffer::GetTimestampNs, *this, u64);
  case GenTL::BUFFER_INFO_DATA_LARGER_THAN_BUFFER: return b8(m_dataInfo.data_larger_than_buffer);
  case GenTL::BUFFER_INFO_CONTAINS_CHUNKDATA: return FromHook(&GenTLBuffer::GetContainsChunkData, *this, b8);
  case GenTL::BUFFER_INFO_IS_COMPOSITE: return b8(m_composite);
  default: break;
  }
  // Reached through default alone, so an id with a case above cannot be taken over by the custom
  // hook.
  if (cmd >= GenTL::BUFFER_INFO_CUSTOM_ID)
    return GetCustomBufferInfo(iInfoCmd, piType, pBuffer, piSize);
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kUnknown);
}

} // namespace GenTLCore
