#pragma once
// Chunk adapters: they attach a grabbed buffer that carries chunk data to a node map, so that the
// node map's chunk features (registers on a port node with a ChunkID) read from the buffer.
// While no buffer is attached, or the attached buffer lacks a feature's chunk, that feature's port
// is not connected and the feature is not available.

#include <GenApi/INodeMap.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace GenApi {

namespace impl {
class ChunkPorts;
}

/// What an attach found: the chunk port nodes of the node map, the chunks of the buffer, and the
/// chunks that went to at least one port.
struct AttachStatistics_t {
    int NumChunkPorts = 0;
    int NumChunks = 0;
    int NumAttachedChunks = 0;
};

/// One chunk of a buffer as GenTL's DSGetBufferChunkData lists it: its ID, the offset of its first
/// data byte from the start of the buffer and its number of data bytes.
struct SingleChunkData_t {
    uint64_t ChunkID = 0;
    ptrdiff_t ChunkOffset = 0;
    size_t ChunkLength = 0;
};

class CChunkAdapter {
public:
    virtual ~CChunkAdapter();
    CChunkAdapter(const CChunkAdapter&) = delete;
    CChunkAdapter& operator=(const CChunkAdapter&) = delete;

    /// Attaches length bytes at buffer (the filled part of a grabbed buffer). The buffer must stay
    /// valid until it is detached or another buffer is attached. Raises RuntimeException naming the
    /// problem when the bytes are no valid chunk layout; nothing is attached then.
    virtual void AttachBuffer(uint8_t* buffer, int64_t length, AttachStatistics_t* statistics = nullptr) = 0;
    /// Disconnects every chunk port: the chunk features are no longer available.
    virtual void DetachBuffer();

protected:
    /// maxChunkCacheSize is accepted for the interface's sake; chunk values are cached by the node
    /// map's own caching until the next attach.
    explicit CChunkAdapter(INodeMap* nodeMap, int64_t maxChunkCacheSize);

    /// Connects the ports to the chunks (offsets from buffer); ports without a chunk are disconnected.
    void attachChunks(uint8_t* buffer, const SingleChunkData_t* chunks, size_t count, AttachStatistics_t* statistics);

private:
    std::unique_ptr<impl::ChunkPorts> ports_;
};

} // namespace GenApi
