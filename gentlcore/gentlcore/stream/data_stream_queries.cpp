// DSGetInfo, the flow queries and the buffer queries forwarded to the buffer
// objects.
#include <gentlcore/stream/data_stream.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/tls_control.h>

namespace GenTLCore {

// Answers the consumer's questions about the stream, its flows and its buffers, holding the stream
// lock for each whole query. Stream values come from the module's own counters, the new-buffer
// event and the engine hooks, and are written out through the WriteInfo helpers. Flow queries ask
// the mapping hook afresh each time. Buffer queries go through WithBuffer, which turns the handle
// into an announced buffer and lets that object answer.
GC_ERROR GenTLDataStream::GetStreamInfo(STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                        size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  const GenTLBranding& branding = BrandingControl::GetBranding();
  const int32_t cmd = iInfoCmd;
  switch (cmd) {
  case GenTL::STREAM_INFO_ID: return WriteInfoString(piType, pBuffer, piSize, GetID());
  // This count lives in the new-buffer event, which StartAcquisition resets, so it covers the
  // latest acquisition and not the stream's lifetime.
  case GenTL::STREAM_INFO_NUM_DELIVERED:
    return WriteInfoUInt64(piType, pBuffer, piSize, m_newBufferEvent->GetNumDelivered());
  case GenTL::STREAM_INFO_NUM_UNDERRUN:
    // Losses arise in two places: blocks dropped or displaced at the output queue, and underruns
    // inside the engine. With 2 of the first and 3 of the second the answer is 5.
    return WriteInfoUInt64(piType, pBuffer, piSize, m_numDropped.load() + GetEngineCounter(2));
  case GenTL::STREAM_INFO_NUM_ANNOUNCED: return WriteInfoSizeT(piType, pBuffer, piSize, m_buffers.size());
  case GenTL::STREAM_INFO_NUM_QUEUED:
    // Queued buffers wait in the input pool while the stream is stopped and move to the engine at
    // the start, so both places are added: 4 buffers in the pool and none in the engine give 4,
    // and so do 0 and 4.
    return WriteInfoSizeT(piType, pBuffer, piSize, m_inputPool.size() + static_cast<size_t>(GetEngineCounter(1)));
  case GenTL::STREAM_INFO_NUM_AWAIT_DELIVERY:
    return WriteInfoSizeT(piType, pBuffer, piSize, m_newBufferEvent->GetNumAwaitDelivery());
  case GenTL::STREAM_INFO_NUM_STARTED: return WriteInfoUInt64(piType, pBuffer, piSize, GetEngineCounter(0));
  case GenTL::STREAM_INFO_PAYLOAD_SIZE:
    // Checked before the size hook is asked, so a consumer gets an error here and not a size of 0,
    // which is what the hook returns by default.
    if (!IsPayloadSizeDefined())
      return RecordError(GenTL::GC_ERR_NOT_AVAILABLE,
                         "GetStreamInfo: the payload size of this data stream is not modified by the producer, "
                         "PayloadSize of the remote device should be used.");
    return WriteInfoSizeT(piType, pBuffer, piSize, static_cast<size_t>(GetPayloadSize()));
  // Turns false as soon as the engine is stopped, also when the thread stops it at the requested
  // count or on a failure. It can therefore be false while StopAcquisition is still to be called.
  case GenTL::STREAM_INFO_IS_GRABBING: return WriteInfoBool8(piType, pBuffer, piSize, m_grabbing.load());
  case GenTL::STREAM_INFO_DEFINES_PAYLOADSIZE: return WriteInfoBool8(piType, pBuffer, piSize, IsPayloadSizeDefined());
  case GenTL::STREAM_INFO_TLTYPE: return WriteInfoString(piType, pBuffer, piSize, branding.GetTLType());
  case GenTL::STREAM_INFO_NUM_CHUNKS_MAX:
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE,
                       "GetStreamInfo: the max number of chunks is unknown, the chunk layout is device specific.");
  // Both share the answer 1: a single announced buffer is enough, and buffers may start at any
  // address.
  case GenTL::STREAM_INFO_BUF_ANNOUNCE_MIN:
  case GenTL::STREAM_INFO_BUF_ALIGNMENT: return WriteInfoSizeT(piType, pBuffer, piSize, 1);
  // Two refusals are kept apart: not implemented means that the branding has no flows at all,
  // while no data means that there is no flow configuration at the moment and a later call may
  // succeed.
  case GenTL::STREAM_INFO_FLOW_TABLE: {
    if (!branding.SupportsFlows())
      return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "GetStreamInfo: this transport layer implementation does not support flows");
    const std::vector<uint8_t> table = GetFlowTable();
    if (table.empty())
      return RecordError(GenTL::GC_ERR_NO_DATA,
                         "GetStreamInfo: flow configuration currently not available/applicable/queriable");
    return WriteInfoBuffer(piType, pBuffer, piSize, table.data(), table.size());
  }
  // Follows the same pattern as the flow table, but support is asked of the engine hook and not of
  // the branding, so it can depend on the stream.
  case GenTL::STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR: {
    if (!SupportsGenDC())
      return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "GetStreamInfo: this transport layer implementation (or device) does not GenDC streaming");
    const std::vector<uint8_t> descriptor = GetGenDCPrefetchDescriptor();
    if (descriptor.empty())
      return RecordError(GenTL::GC_ERR_NO_DATA,
                         "GetStreamInfo: GenDC prefetch descriptor currently not available/applicable/queriable");
    return WriteInfoBuffer(piType, pBuffer, piSize, descriptor.data(), descriptor.size());
  }
  default: break;
  }
  // Reached only by commands without a case above. Those from the custom range on go to the
  // subclass hook, and the rest are refused as unknown.
  if (cmd >= GenTL::STREAM_INFO_CUSTOM_ID)
    return GetCustomStreamInfo(iInfoCmd, piType, pBuffer, piSize);
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested");
}

// The default for streams without commands of their own; it gives the same error as an unknown
// standard command, so a consumer sees no difference.
GC_ERROR GenTLDataStream::GetCustomStreamInfo(STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested");
}

// Built from the hook's current answer and not from m_flowMappingTable, which is filled only
// between start and stop. The query thus works before an acquisition as well.
std::vector<uint8_t> GenTLDataStream::GetFlowTable()
{
  const std::vector<uint64_t> flows = GetFlowMappingTable();
  if (flows.empty())
    return {};
  return BuildFlowTable(flows);
}

// Support is checked before the pointer, so a stream without flows reports not implemented even
// for a null pointer. The output is written only on success.
GC_ERROR GenTLDataStream::GetNumFlows(uint32_t* piNumFlows)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!BrandingControl::GetBranding().SupportsFlows())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "GetNumFlows: this transport layer implementation does not support flows");
  if (!piNumFlows)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumFlows: invalid num_flows pointer");
  const std::vector<uint64_t> flows = GetFlowMappingTable();
  if (flows.empty())
    return RecordError(GenTL::GC_ERR_NO_DATA,
                       "GetNumFlows: flow configuration currently not available/applicable/queriable");
  *piNumFlows = static_cast<uint32_t>(flows.size());
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLDataStream::GetFlowInfo(uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                      void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!BrandingControl::GetBranding().SupportsFlows())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "GetFlowInfo: this transport layer implementation does not support flows");
  const std::vector<uint64_t> flows = GetFlowMappingTable();
  if (flows.empty())
    return RecordError(GenTL::GC_ERR_NO_DATA,
                       "GetFlowInfo: flow configuration currently not available/applicable/queriable");
  // Indices count from zero: with 2 flows, 0 and 1 are valid and 2 is refused. The index is
  // checked before the command, so a call with both wrong reports the index.
  if (iFlowIndex >= flows.size())
    return RecordError(GenTL::GC_ERR_INVALID_INDEX, "GetFlowInfo: invalid flow index, exceeding number of flows");
  // The size is the only property known per flow, since the mapping table holds just one minimum
  // segment size for each.
  if (iInfoCmd != GenTL::FLOW_INFO_SIZE)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetFlowInfo: unknown flow info command requested");
  return WriteInfoSizeT(piType, pBuffer, piSize, static_cast<size_t>(flows[iFlowIndex]));
}

// The lock is held until the query returns, so the buffer cannot be revoked by another thread
// halfway through. The query's own result is passed back unchanged. As the template is defined in
// this source file, callers elsewhere would not find its body.
template <class F>
GC_ERROR GenTLDataStream::WithBuffer(BUFFER_HANDLE hBuffer, const char* operation, F&& query)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // The handle is looked up among the announced buffers before it is used, so a revoked or foreign
  // handle leads to an error and is not dereferenced as a buffer here.
  GenTLBuffer* buffer = FindBuffer(hBuffer);
  if (!buffer)
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE,
                       std::string(operation) + ": the required buffer was not announced in the data stream.");
  return query(*buffer);
}

GC_ERROR GenTLDataStream::GetBufferInfo(BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                        void* pBuffer, size_t* piSize)
{
  // The lambda may capture the parameters by reference, because WithBuffer runs it before
  // returning and does not keep it. The other buffer queries rely on this too.
  return WithBuffer(hBuffer, "GetBufferInfo",
                    [&](GenTLBuffer& b) { return b.GetBufferInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_ERROR GenTLDataStream::GetBufferChunkData(BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData,
                                             size_t* piNumChunks)
{
  return WithBuffer(hBuffer, "GetBufferChunkData",
                    [&](GenTLBuffer& b) { return b.GetBufferChunkData(pChunkData, piNumChunks); });
}

GC_ERROR GenTLDataStream::GetNumBufferParts(BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
  return WithBuffer(hBuffer, "GetNumBufferParts", [&](GenTLBuffer& b) { return b.GetNumBufferParts(piNumParts); });
}

GC_ERROR GenTLDataStream::GetBufferPartInfo(BUFFER_HANDLE hBuffer, uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd,
                                            INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  // The stream resolves only the handle; the part index and the command are left to the buffer
  // object to interpret.
  return WithBuffer(hBuffer, "GetBufferPartInfo", [&](GenTLBuffer& b) {
    return b.GetBufferPartInfo(iPartIndex, iInfoCmd, piType, pBuffer, piSize);
  });
}

// One call takes the lock once for the whole array, so no other consumer operation on this stream
// can come between its entries, as it could between single GetBufferInfo calls.
GC_ERROR GenTLDataStream::GetBufferInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                                               size_t iNumInfos)
{
  return WithBuffer(hBuffer, "GetBufferInfoStacked",
                    [&](GenTLBuffer& b) { return b.GetBufferInfoStacked(pInfoStacked, iNumInfos); });
}

GC_ERROR GenTLDataStream::GetBufferPartInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_PART_INFO_STACKED* pInfoStacked,
                                                   size_t iNumInfos)
{
  return WithBuffer(hBuffer, "GetBufferPartInfoStacked",
                    [&](GenTLBuffer& b) { return b.GetBufferPartInfoStacked(pInfoStacked, iNumInfos); });
}

GC_ERROR GenTLDataStream::GetNumBufferSegments(BUFFER_HANDLE hBuffer, uint32_t* piNumSegments)
{
  return WithBuffer(hBuffer, "GetNumBufferSegments",
                    [&](GenTLBuffer& b) { return b.GetNumBufferSegments(piNumSegments); });
}

GC_ERROR GenTLDataStream::GetBufferSegmentInfo(BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                               SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                               size_t* piSize)
{
  // Needs no check for a composite buffer here: the segment index goes to the buffer object, which
  // knows its own layout.
  return WithBuffer(hBuffer, "GetBufferSegmentInfo", [&](GenTLBuffer& b) {
    return b.GetBufferSegmentInfo(iSegmentIndex, iInfoCmd, piType, pBuffer, piSize);
  });
}

} // namespace GenTLCore
