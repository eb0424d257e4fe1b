// DSGetBufferChunkData and the chunk layout readers (GigE Vision: big-endian
// trailers, USB3 Vision and GenDC: little-endian).
#include <gentlcore/stream/buffer.h>

#include <gentlcore/chunks/chunk_trailers.h>
#include <gentlcore/os/tls_control.h>

#include <algorithm>

namespace GenTLCore {
namespace {

// Adds to the end of the list and leaves entries already in it alone.
void AppendEntries(const std::vector<ChunkTrailer>& trailers, std::vector<SINGLE_CHUNK_DATA>& chunks)
{
  for (const ChunkTrailer& t : trailers) {
    SINGLE_CHUNK_DATA e;
    e.ChunkID = t.id;
    e.ChunkOffset = static_cast<ptrdiff_t>(t.dataOffset);
    e.ChunkLength = static_cast<size_t>(t.length);
    chunks.push_back(e);
  }
}

} // namespace

GC_ERROR GenTLBuffer::GetBufferChunkData(SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
  // The lock is held to the end, so the state check, the parsing and the copy all see the same
  // data.
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!piNumChunks)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferChunkData: invalid number-of_chunks pointer");
  if (!HasDataToReport())
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE,
                       "GetBufferChunkData: attempt to query data-related info about a buffer which contains no data "
                       "or is currently owned by the acquisition engine");
  bool contains = false;
  GC_ERROR rc = GetContainsChunkData(contains);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  // A buffer without chunks is reported as an error, not as a list of length 0.
  if (!contains)
    return RecordError(GenTL::GC_ERR_NO_DATA, "GetBufferChunkData: no valid chunk data in the buffer");
  // Parsing goes into a local list, so a failure leaves the caller's array and count untouched.
  std::vector<SINGLE_CHUNK_DATA> chunks;
  rc = ParseChunkData(chunks);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  // A null array asks only for the count, which lets the caller size the array for a second call.
  // In that call *piNumChunks is the capacity in entries on input and the number written on
  // output.
  if (!pChunkData) {
    *piNumChunks = chunks.size();
    return GenTL::GC_ERR_SUCCESS;
  }
  // Nothing is copied in part: with 5 chunks and room for 3 the call fails and the count still
  // reads 3.
  if (*piNumChunks < chunks.size())
    return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                       "GetBufferChunkData: the buffer is not sufficient for the complete chunk data.");
  std::copy(chunks.begin(), chunks.end(), pChunkData);
  *piNumChunks = chunks.size();
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLBuffer::ParseChunkDataTrailers(uint64_t size, bool bigEndian, const char* layoutText,
                                             std::vector<SINGLE_CHUNK_DATA>& chunks)
{
  // The walk gets only a base and a size, so the size must lie within both the reported data and
  // the first segment. A size of 4096 with a data_size of 4000 is refused before any byte is read.
  if (size > m_dataInfo.data_size || size > GetFirstSegmentSize())
    return RecordError(GenTL::GC_ERR_ERROR, "GetBufferChunkData: reported chunk data size overflows the buffer");
  std::vector<ChunkTrailer> trailers;
  uint64_t leading = 0;
  const bool ok = WalkChunkTrailers(GetFirstSegmentBase(), size, bigEndian, false, trailers, leading);
  // Entries are appended before the result is checked, so after a failure the list may hold some;
  // GetBufferChunkData then discards it.
  AppendEntries(trailers, chunks);
  if (!ok)
    return RecordError(GenTL::GC_ERR_PARSING_CHUNK_DATA, layoutText);
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLBuffer::ParseChunkDataGEV(uint64_t size, std::vector<SINGLE_CHUNK_DATA>& chunks)
{
  return ParseChunkDataTrailers(size, true, "GetBufferChunkData: invalid GEV chunk data layout discovered", chunks);
}

GC_ERROR GenTLBuffer::ParseChunkDataU3V(uint64_t size, std::vector<SINGLE_CHUNK_DATA>& chunks)
{
  return ParseChunkDataTrailers(size, false, "GetBufferChunkData: invalid U3V chunk data layout discovered", chunks);
}

// Being static, this reader has no buffer to check the length against, and takes no lock. The
// caller must make sure that `length` bytes at `data` are readable and do not change meanwhile.
GC_ERROR GenTLBuffer::ParseChunkDataGenDC(const void* data, uint64_t length, std::vector<SINGLE_CHUNK_DATA>& chunks)
{
  std::vector<ChunkTrailer> trailers;
  uint64_t leading = 0;
  const bool ok = WalkChunkTrailers(static_cast<const uint8_t*>(data), length, false, false, trailers, leading);
  AppendEntries(trailers, chunks);
  if (!ok)
    return RecordError(GenTL::GC_ERR_PARSING_CHUNK_DATA,
                       "GetBufferChunkData: invalid GenDC chunk data layout discovered");
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
