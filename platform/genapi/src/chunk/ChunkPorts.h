#pragma once
// The chunk port nodes of a node map (port nodes with a ChunkID) and the ports that serve them the
// bytes of an attached buffer's chunks.

#include <GenApi/ChunkAdapter.h>
#include <GenApi/IPort.h>

#include <memory>
#include <string>
#include <vector>

namespace GenApi {
namespace impl {

/// The data bytes of one chunk, read-only.
class ChunkDataPort : public IPort {
public:
    EAccessMode GetAccessMode() const override { return RO; }
    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;

    void set(const uint8_t* data, uint64_t length) {
        data_ = data;
        length_ = length;
    }

    std::string portName;
    uint64_t chunkId = 0;

private:
    const uint8_t* data_ = nullptr;
    uint64_t length_ = 0;
};

class ChunkPorts {
public:
    explicit ChunkPorts(INodeMap* nodeMap);
    /// Disconnects the ports unless the node map is gone already.
    ~ChunkPorts();

    void attach(uint8_t* buffer, const SingleChunkData_t* chunks, size_t count, AttachStatistics_t* statistics);
    void detach();

private:
    bool nodeMapAlive() const;

    INodeMap* nodeMap_ = nullptr;
    bool tracked_ = false;
    std::weak_ptr<void> alive_;
    std::vector<std::unique_ptr<ChunkDataPort>> ports_;
};

/// The chunk ID of a ChunkID text (hexadecimal digits, optionally after 0x); false when it is none.
bool parseChunkId(const std::string& text, uint64_t& id);

} // namespace impl
} // namespace GenApi
