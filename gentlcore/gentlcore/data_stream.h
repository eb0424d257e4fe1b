// The data stream module behind DS_HANDLE.
#pragma once

#include "buffer.h"
#include "handle_ptr.h"
#include "module.h"

namespace GenTLCore {

using GenTL::ACQ_QUEUE_TYPE;
using GenTL::ACQ_START_FLAGS;
using GenTL::ACQ_STOP_FLAGS;
using GenTL::BUFFER_HANDLE;
using GenTL::BUFFER_INFO_CMD;
using GenTL::BUFFER_PART_INFO_CMD;
using GenTL::DS_BUFFER_INFO_STACKED;
using GenTL::DS_BUFFER_PART_INFO_STACKED;
using GenTL::FLOW_INFO_CMD;
using GenTL::SEGMENT_INFO_CMD;
using GenTL::SINGLE_CHUNK_DATA;
using GenTL::STREAM_INFO_CMD;

// The DS operations. Buffer handles arrive as values and are looked up in the
// stream's own buffer list. An operation that a stream does not offer answers
// GC_ERR_NOT_IMPLEMENTED.
class GenTLDataStream : public GenTLModule
{
public:
  // Virtual through the base class, so deleting a derived stream by a GenTLModule pointer runs the
  // full chain of destructors.
  ~GenTLDataStream() override;

  // The caller brings the memory here, while AllocAndAnnounceBuffer takes just a size and leaves
  // the allocation to the stream. On success both hand the announced buffer back through out.
  virtual GC_ERROR AnnounceBuffer(void* pBuffer, size_t iSize, void* pPrivate, HandlePtr<GenTLBuffer>& out);
  virtual GC_ERROR AllocAndAnnounceBuffer(size_t iSize, void* pPrivate, HandlePtr<GenTLBuffer>& out);
  // ppSegments and piSizes are parallel arrays with iNumSegments entries each: segment i starts at
  // ppSegments[i] and has piSizes[i] bytes.
  virtual GC_ERROR AnnounceCompositeBuffer(size_t iNumSegments, void** ppSegments, size_t* piSizes,
                                           void* pPrivate, HandlePtr<GenTLBuffer>& out);
  // Forgets an announcement whose handle could not be handed out.
  virtual void RemoveBuffer(const HandlePtr<GenTLBuffer>& buffer);
  // Takes the buffer object rather than a BUFFER_HANDLE, so the caller must have resolved the
  // handle first. The two output pointers are for the memory and the private pointer given at the
  // announcement.
  virtual GC_ERROR RevokeBuffer(const HandlePtr<GenTLBuffer>& buffer, void** pBuffer, void** pPrivate);
  virtual GC_ERROR FlushQueue(ACQ_QUEUE_TYPE iOperation);
  virtual GC_ERROR StartAcquisition(ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire);
  virtual GC_ERROR StopAcquisition(ACQ_STOP_FLAGS iStopFlags);
  // The info queries share the GenTL convention: a null pBuffer asks just for the needed size, and
  // piSize carries the capacity in and the used size out.
  virtual GC_ERROR GetStreamInfo(STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  // Goes from an index to a handle; the other buffer queries then take that handle.
  virtual GC_ERROR GetBufferID(uint32_t iIndex, BUFFER_HANDLE* phBuffer);
  virtual GC_ERROR QueueBuffer(BUFFER_HANDLE hBuffer);
  virtual GC_ERROR GetBufferInfo(BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                 void* pBuffer, size_t* piSize);
  // piNumChunks counts array entries, not bytes, unlike piSize in the info queries.
  virtual GC_ERROR GetBufferChunkData(BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks);
  virtual GC_ERROR GetNumBufferParts(BUFFER_HANDLE hBuffer, uint32_t* piNumParts);
  // iPartIndex starts at 0 and must stay below the count from GetNumBufferParts.
  virtual GC_ERROR GetBufferPartInfo(BUFFER_HANDLE hBuffer, uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd,
                                     INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  // Answers several commands in one call. iNumInfos is the number of array elements, not their
  // size in bytes.
  virtual GC_ERROR GetBufferInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                                        size_t iNumInfos);
  virtual GC_ERROR GetBufferPartInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_PART_INFO_STACKED* pInfoStacked,
                                            size_t iNumInfos);
  virtual GC_ERROR GetNumFlows(uint32_t* piNumFlows);
  virtual GC_ERROR GetFlowInfo(uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                               size_t* piSize);
  // Together with GetBufferSegmentInfo this describes composite buffers, with the count bounding
  // iSegmentIndex.
  virtual GC_ERROR GetNumBufferSegments(BUFFER_HANDLE hBuffer, uint32_t* piNumSegments);
  virtual GC_ERROR GetBufferSegmentInfo(BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex, SEGMENT_INFO_CMD iInfoCmd,
                                        INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
};

} // namespace GenTLCore
