/*
 * Maps the chunks of a buffer onto the chunk ports of a node map. The GEV and U3V forms find the
 * chunk records from the trailers in the buffer, while the generic form takes them from the caller
 * and checks them. Either way attachChunks passes the records to ChunkPorts, which connects the
 * matching ports. The ports read straight from the buffer, so it must stay valid until it is
 * detached or replaced.
 */
#include <GenApi/ChunkAdapterGEV.h>
#include <GenApi/ChunkAdapterGeneric.h>
#include <GenApi/ChunkAdapterU3V.h>

#include "chunk/ChunkPorts.h"
#include "chunk/TrailerLayout.h"

#include <GenICam/GCException.h>

namespace GenApi {

CChunkAdapter::CChunkAdapter(INodeMap* nodeMap, int64_t /*maxChunkCacheSize*/)
    : ports_(std::make_unique<impl::ChunkPorts>(nodeMap)) {}

CChunkAdapter::~CChunkAdapter() = default;

void CChunkAdapter::DetachBuffer() { ports_->detach(); }

void CChunkAdapter::attachChunks(uint8_t* buffer, const SingleChunkData_t* chunks, size_t count,
                                 AttachStatistics_t* statistics) {
    ports_->attach(buffer, chunks, count, statistics);
}

CChunkAdapterGEV::CChunkAdapterGEV(INodeMap* nodeMap, int64_t maxChunkCacheSize)
    : CChunkAdapter(nodeMap, maxChunkCacheSize) {}

void CChunkAdapterGEV::AttachBuffer(uint8_t* buffer, int64_t length, AttachStatistics_t* statistics) {
    // true selects big-endian trailer words. Parsing comes first, so a malformed layout raises
    // before the ports change and the previous buffer stays attached.
    const std::vector<SingleChunkData_t> chunks = impl::parseChunkTrailers(buffer, length, true, "GEV");
    attachChunks(buffer, chunks.data(), chunks.size(), statistics);
}

CChunkAdapterU3V::CChunkAdapterU3V(INodeMap* nodeMap, int64_t maxChunkCacheSize)
    : CChunkAdapter(nodeMap, maxChunkCacheSize) {}

void CChunkAdapterU3V::AttachBuffer(uint8_t* buffer, int64_t length, AttachStatistics_t* statistics) {
    // Same steps as the GEV form, but the trailer words are read as little-endian.
    const std::vector<SingleChunkData_t> chunks = impl::parseChunkTrailers(buffer, length, false, "U3V");
    attachChunks(buffer, chunks.data(), chunks.size(), statistics);
}

CChunkAdapterGeneric::CChunkAdapterGeneric(INodeMap* nodeMap, int64_t maxChunkCacheSize)
    : CChunkAdapter(nodeMap, maxChunkCacheSize) {}

void CChunkAdapterGeneric::AttachBuffer(uint8_t* buffer, const SingleChunkData_t* chunks, int64_t numChunks,
                                        AttachStatistics_t* statistics) {
    // Zero records are accepted even with null pointers; otherwise the list must be known to be
    // non-null before the loop reads it.
    if (numChunks < 0 || (numChunks > 0 && (!chunks || !buffer)))
        throw GenICam::InvalidArgumentException("Chunk records: " + std::to_string(numChunks) +
                                                " records without a buffer or a record list");
    for (int64_t k = 0; k < numChunks; ++k)
        if (chunks[k].ChunkOffset < 0)
            throw GenICam::InvalidArgumentException("Chunk record " + std::to_string(k) + " has the negative offset " +
                                                    std::to_string(chunks[k].ChunkOffset));
    attachChunks(buffer, chunks, static_cast<size_t>(numChunks), statistics);
}

void CChunkAdapterGeneric::AttachBuffer(uint8_t* buffer, int64_t /*length*/, AttachStatistics_t* statistics) {
    // With no records nothing can match: whatever was attached is dropped, and statistics, if
    // given, report zero chunks.
    attachChunks(buffer, nullptr, 0, statistics);
}

} // namespace GenApi
