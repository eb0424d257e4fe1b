/*
 * Supplies default answers for the stream operations, so that a derived stream overrides just
 * those it offers. The operations that return a code ignore their arguments, pass their own name
 * to NotImplemented and return its result. No output parameter is written, so callers must check
 * the code before they read one.
 */
#include "data_stream.h"

namespace GenTLCore {

// As the first virtual function that is not inline, it also decides where compilers using the
// Itanium C++ ABI emit the vtable.
GenTLDataStream::~GenTLDataStream() = default;

// The handle in out stays as the caller passed it; an error does not reset it.
GC_ERROR GenTLDataStream::AnnounceBuffer(void*, size_t, void*, HandlePtr<GenTLBuffer>&)
{
  return NotImplemented("AnnounceBuffer");
}

GC_ERROR GenTLDataStream::AllocAndAnnounceBuffer(size_t, void*, HandlePtr<GenTLBuffer>&)
{
  return NotImplemented("AllocAndAnnounceBuffer");
}

GC_ERROR GenTLDataStream::AnnounceCompositeBuffer(size_t, void**, size_t*, void*, HandlePtr<GenTLBuffer>&)
{
  return NotImplemented("AnnounceCompositeBuffer");
}

// Has no return value and so cannot report anything. A stream that records announcements has to
// override it, or the entry would stay in its list.
void GenTLDataStream::RemoveBuffer(const HandlePtr<GenTLBuffer>&) {}

// Neither pointer target is set, so a caller must not free memory through them after this error.
GC_ERROR GenTLDataStream::RevokeBuffer(const HandlePtr<GenTLBuffer>&, void**, void**)
{
  return NotImplemented("RevokeBuffer");
}

GC_ERROR GenTLDataStream::FlushQueue(ACQ_QUEUE_TYPE) { return NotImplemented("FlushQueue"); }

GC_ERROR GenTLDataStream::StartAcquisition(ACQ_START_FLAGS, uint64_t) { return NotImplemented("StartAcquisition"); }

GC_ERROR GenTLDataStream::StopAcquisition(ACQ_STOP_FLAGS) { return NotImplemented("StopAcquisition"); }

GC_ERROR GenTLDataStream::GetStreamInfo(STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetStreamInfo");
}

GC_ERROR GenTLDataStream::GetBufferID(uint32_t, BUFFER_HANDLE*) { return NotImplemented("GetBufferID"); }

GC_ERROR GenTLDataStream::QueueBuffer(BUFFER_HANDLE) { return NotImplemented("QueueBuffer"); }

GC_ERROR GenTLDataStream::GetBufferInfo(BUFFER_HANDLE, BUFFER_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetBufferInfo");
}

GC_ERROR GenTLDataStream::GetBufferChunkData(BUFFER_HANDLE, SINGLE_CHUNK_DATA*, size_t*)
{
  return NotImplemented("GetBufferChunkData");
}

// The count is left alone, not set to 0; the error does not mean that the buffer has no parts.
GC_ERROR GenTLDataStream::GetNumBufferParts(BUFFER_HANDLE, uint32_t*) { return NotImplemented("GetNumBufferParts"); }

GC_ERROR GenTLDataStream::GetBufferPartInfo(BUFFER_HANDLE, uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*,
                                            size_t*)
{
  return NotImplemented("GetBufferPartInfo");
}

// The array elements are not touched either, so their result fields say nothing after this error.
GC_ERROR GenTLDataStream::GetBufferInfoStacked(BUFFER_HANDLE, DS_BUFFER_INFO_STACKED*, size_t)
{
  return NotImplemented("GetBufferInfoStacked");
}

GC_ERROR GenTLDataStream::GetBufferPartInfoStacked(BUFFER_HANDLE, DS_BUFFER_PART_INFO_STACKED*, size_t)
{
  return NotImplemented("GetBufferPartInfoStacked");
}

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
