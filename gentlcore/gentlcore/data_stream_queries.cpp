// DSGetInfo, the buffer queries forwarded to the buffer objects and the
// stream settings that the stream registers write.
#include "data_stream.h"

#include "branding.h"
#include "info_output.h"
#include "tls_control.h"

namespace GenTLCore {

// Holds the module mutex for the whole query, so the lists and pools are read under the same lock
// as the settings below. The mutex is recursive, which lets a helper called from here lock it
// again on the same thread. The WriteInfo helpers take the caller's type, buffer and size
// pointers, and their result is returned unchanged.
GC_ERROR GenTLDataStream::GetStreamInfo(STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                        size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  switch (iInfoCmd) {
  case GenTL::STREAM_INFO_ID: return WriteInfoString(piType, pBuffer, piSize, GetID());
  case GenTL::STREAM_INFO_NUM_DELIVERED:
    // This count and the one awaiting delivery come from the event object, which must exist before
    // either is asked for.
    return WriteInfoUInt64(piType, pBuffer, piSize, m_newBufferEvent->GetNumDelivered());
  case GenTL::STREAM_INFO_NUM_UNDERRUN:
    // Adds the stream's own drops to those the engine counts: 3 here and 4 there are reported as
    // 7.
    return WriteInfoUInt64(piType, pBuffer, piSize, m_numDropped.load() + GetEngineCounter(2));
  case GenTL::STREAM_INFO_NUM_ANNOUNCED: return WriteInfoSizeT(piType, pBuffer, piSize, m_buffers.size());
  case GenTL::STREAM_INFO_NUM_QUEUED:
    // Buffers taken out of the input pool but still counted by the engine remain queued for the
    // caller, so both numbers are added: 5 in the pool and 2 in the engine give 7.
    return WriteInfoSizeT(piType, pBuffer, piSize, m_inputPool.size() + static_cast<size_t>(GetEngineCounter(1)));
  case GenTL::STREAM_INFO_NUM_AWAIT_DELIVERY:
    return WriteInfoSizeT(piType, pBuffer, piSize, m_newBufferEvent->GetNumAwaitDelivery());
  case GenTL::STREAM_INFO_NUM_STARTED: return WriteInfoUInt64(piType, pBuffer, piSize, GetEngineCounter(0));
  case GenTL::STREAM_INFO_PAYLOAD_SIZE:
    // An undefined payload size is an error rather than a 0 that could pass for a real size.
    // Callers can ask for STREAM_INFO_DEFINES_PAYLOADSIZE first, which uses the same test.
    if (!IsPayloadSizeDefined())
      return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, "GetStreamInfo: the payload size is not defined by the stream");
    return WriteInfoSizeT(piType, pBuffer, piSize, static_cast<size_t>(GetPayloadSize()));
  case GenTL::STREAM_INFO_IS_GRABBING: return WriteInfoBool8(piType, pBuffer, piSize, m_grabbing.load());
  case GenTL::STREAM_INFO_DEFINES_PAYLOADSIZE: return WriteInfoBool8(piType, pBuffer, piSize, IsPayloadSizeDefined());
  case GenTL::STREAM_INFO_TLTYPE:
    return WriteInfoString(piType, pBuffer, piSize, BrandingControl::GetBranding().GetTLType());
  default: return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested");
  }
}

// The handle is only looked up, and one that this stream did not announce gives
// GC_ERR_INVALID_HANDLE. The lock is kept during the forwarded call, so the buffer stays in the
// list for any code that removes entries under the same mutex.
GC_ERROR GenTLDataStream::GetBufferInfo(BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                        void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  GenTLBuffer* buffer = FindBuffer(hBuffer);
  if (!buffer)
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE,
                       "GetBufferInfo: the required buffer was not announced in the data stream.");
  return buffer->GetBufferInfo(iInfoCmd, piType, pBuffer, piSize);
}

// Returns false and keeps the old mode once acquisition has started. The upper bound relies on
// BufferHandlingNewestOnly being the highest accepted value, so a mode added above it needs this
// test changed.
bool GenTLDataStream::SetBufferHandlingMode(uint32_t mode)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (m_acquisitionStarted || mode > BufferHandlingNewestOnly)
    return false;
  m_bufferHandlingMode = mode;
  return true;
}

// Accepts 0 to 20 inclusive, so 21 is refused, and nothing is changed after acquisition has
// started. Test and assignment share one lock, so a start made under that mutex cannot slip in
// between.
bool GenTLDataStream::SetAuxiliaryBufferCount(uint32_t count)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (m_acquisitionStarted || count > 20)
    return false;
  m_auxiliaryBufferCount = count;
  return true;
}

// Takes the lock so that the read cannot overlap a write by SetAuxiliaryBufferCount.
uint32_t GenTLDataStream::GetAuxiliaryBufferCount()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return m_auxiliaryBufferCount;
}

// The handle is not looked up here, so an unknown one gives the same answer as a known one, unlike
// in GetBufferInfo.
GC_ERROR GenTLDataStream::GetBufferChunkData(BUFFER_HANDLE, SINGLE_CHUNK_DATA*, size_t*)
{
  return NotImplemented("GetBufferChunkData");
}

GC_ERROR GenTLDataStream::GetNumBufferParts(BUFFER_HANDLE, uint32_t*) { return NotImplemented("GetNumBufferParts"); }

GC_ERROR GenTLDataStream::GetBufferPartInfo(BUFFER_HANDLE, uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*,
                                            size_t*)
{
  return NotImplemented("GetBufferPartInfo");
}

GC_ERROR GenTLDataStream::GetBufferInfoStacked(BUFFER_HANDLE, DS_BUFFER_INFO_STACKED*, size_t)
{
  return NotImplemented("GetBufferInfoStacked");
}

GC_ERROR GenTLDataStream::GetBufferPartInfoStacked(BUFFER_HANDLE, DS_BUFFER_PART_INFO_STACKED*, size_t)
{
  return NotImplemented("GetBufferPartInfoStacked");
}

// The count is not written; read it only after a success code.
GC_ERROR GenTLDataStream::GetNumFlows(uint32_t*) { return NotImplemented("GetNumFlows"); }

GC_ERROR GenTLDataStream::GetFlowInfo(uint32_t, FLOW_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetFlowInfo");
}

GC_ERROR GenTLDataStream::GetNumBufferSegments(BUFFER_HANDLE, uint32_t*)
{
  return NotImplemented("GetNumBufferSegments");
}

GC_ERROR GenTLDataStream::GetBufferSegmentInfo(BUFFER_HANDLE, uint32_t, SEGMENT_INFO_CMD, INFO_DATATYPE*, void*,
                                               size_t*)
{
  return NotImplemented("GetBufferSegmentInfo");
}

} // namespace GenTLCore
