#pragma once
// Chunk adapter for USB3 Vision buffers: the trailer layout of GigE Vision with the chunk ID and
// the data length little-endian.

#include <GenApi/ChunkAdapter.h>

namespace GenApi {

class CChunkAdapterU3V : public CChunkAdapter {
public:
    explicit CChunkAdapterU3V(INodeMap* nodeMap, int64_t maxChunkCacheSize = -1);
    void AttachBuffer(uint8_t* buffer, int64_t length, AttachStatistics_t* statistics = nullptr) override;
};

} // namespace GenApi
