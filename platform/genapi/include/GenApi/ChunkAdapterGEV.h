#pragma once
// Chunk adapter for GigE Vision buffers: the bytes are covered by chunks, each its data followed by
// an 8-byte trailer of the chunk ID and the data length, both 32-bit big-endian.

#include <GenApi/ChunkAdapter.h>

namespace GenApi {

class CChunkAdapterGEV : public CChunkAdapter {
public:
    explicit CChunkAdapterGEV(INodeMap* nodeMap, int64_t maxChunkCacheSize = -1);
    void AttachBuffer(uint8_t* buffer, int64_t length, AttachStatistics_t* statistics = nullptr) override;
};

} // namespace GenApi
