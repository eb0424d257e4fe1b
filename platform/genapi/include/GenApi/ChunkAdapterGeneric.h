#pragma once
// Chunk adapter for any transport layer: the chunks are given as records of ID, offset and length
// (as GenTL's DSGetBufferChunkData lists them), since the bytes of such a buffer tell no layout.

#include <GenApi/ChunkAdapter.h>

namespace GenApi {

class CChunkAdapterGeneric : public CChunkAdapter {
public:
    explicit CChunkAdapterGeneric(INodeMap* nodeMap, int64_t maxChunkCacheSize = -1);

    /// Attaches the buffer with the given chunks. The records are the producer's chunk list of the
    /// buffer and are taken as lying inside it; a negative offset is refused.
    void AttachBuffer(uint8_t* buffer, const SingleChunkData_t* chunks, int64_t numChunks,
                      AttachStatistics_t* statistics = nullptr);
    /// Without records no chunk is known: the buffer is attached with no chunk, and every chunk
    /// feature is unavailable until a buffer is attached with its records.
    void AttachBuffer(uint8_t* buffer, int64_t length, AttachStatistics_t* statistics = nullptr) override;
};

} // namespace GenApi
