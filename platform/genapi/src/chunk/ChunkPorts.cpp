/*
 * Connects node-map ports to slices of a chunk buffer by matching chunk IDs. The constructor makes
 * one ChunkDataPort for each node whose chunk ID parses; attach points these at their chunks and
 * connects them, and detach undoes both. Reads are bounds-checked copies from the attached buffer,
 * and writes raise. ChunkPorts owns the port objects while the node map is handed plain pointers,
 * so the destructor disconnects them first.
 */
#include "chunk/ChunkPorts.h"

#include "core/NodeMapImpl.h"

#include <GenApi/Pointer.h>
#include <GenICam/GCException.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace GenApi {
namespace impl {

bool parseChunkId(const std::string& text, uint64_t& id) {
    size_t p = 0;
    // "0x1F" skips two characters and gives 1 * 16 + 15 = 31. A bare "0x" is too short for this
    // test and fails later at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) p = 2;
    // Empty text is refused, and 16 hexadecimal digits are the most that fit 64 bits, so v cannot
    // overflow.
    if (p == text.size() || text.size() - p > 16) return false;
    uint64_t v = 0;
    for (; p < text.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        if (!std::isxdigit(c)) return false;
        v = v * 16 + static_cast<uint64_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    id = v;
    return true;
}

void ChunkDataPort::Read(void* buffer, int64_t address, int64_t length) {
    if (!data_) throw GenICam::AccessException("Chunk port '" + portName + "' has no chunk attached");
    // address is checked against length_ first, so the subtraction cannot wrap. In a chunk of 10
    // bytes, 4 bytes at 8 are refused because only 2 remain.
    if (address < 0 || length < 0 || static_cast<uint64_t>(address) > length_ ||
        static_cast<uint64_t>(length) > length_ - static_cast<uint64_t>(address))
        throw GenICam::OutOfRangeException("Chunk port '" + portName + "': " + std::to_string(length) + " bytes at " +
                                           std::to_string(address) + " lie outside the chunk of " +
                                           std::to_string(length_) + " bytes");
    if (length > 0) std::memcpy(buffer, data_ + address, static_cast<size_t>(length));
}

void ChunkDataPort::Write(const void*, int64_t, int64_t) {
    throw GenICam::AccessException("Chunk port '" + portName + "': chunk data cannot be written");
}

ChunkPorts::ChunkPorts(INodeMap* nodeMap) : nodeMap_(nodeMap) {
    if (!nodeMap_) return;
    // Only a NodeMapImpl offers a lifetime token here; another kind of node map counts as alive
    // and must outlive this object.
    if (auto* own = dynamic_cast<NodeMapImpl*>(nodeMap_)) {
        tracked_ = true;
        alive_ = own->lifetime();
    }
    NodeList_t nodes;
    nodeMap_->GetNodes(nodes);
    for (INode* n : nodes) {
        CChunkPortPtr port = n;
        uint64_t id = 0;
        if (!port || port->GetChunkID().empty() || !parseChunkId(port->GetChunkID().str(), id)) continue;
        ports_.push_back(std::make_unique<ChunkDataPort>());
        ports_.back()->portName = n->GetName().str();
        ports_.back()->chunkId = id;
    }
}

ChunkPorts::~ChunkPorts() {
    if (!nodeMapAlive()) return;
    try {
        detach();
    } catch (const GenICam::GenericException&) {
        // A destructor raises nothing; the ports are disconnected as far as the node map allowed.
    }
}

bool ChunkPorts::nodeMapAlive() const { return nodeMap_ && (!tracked_ || !alive_.expired()); }

void ChunkPorts::attach(uint8_t* buffer, const SingleChunkData_t* chunks, size_t count, AttachStatistics_t* statistics) {
    // Each port is disconnected before its chunk changes, so that no read of the node map (which
    // holds the node map's lock) sees a half-changed port, and connected again under that lock,
    // which also drops every cached register value.
    detach();
    std::vector<bool> used(count, false);
    for (const auto& port : ports_) {
        for (size_t k = 0; k < count; ++k) {
            // The first chunk with the port's ID wins, and several ports may share one chunk. used
            // marks chunks, not ports: two ports with ID 5 and chunks 5, 5 and 7 give
            // NumAttachedChunks 1.
            if (chunks[k].ChunkID != port->chunkId) continue;
            port->set(buffer + chunks[k].ChunkOffset, chunks[k].ChunkLength);
            nodeMap_->Connect(port.get(), port->portName.c_str());
            used[k] = true;
            break;
        }
    }
    if (statistics) {
        statistics->NumChunkPorts = static_cast<int>(ports_.size());
        statistics->NumChunks = static_cast<int>(count);
        statistics->NumAttachedChunks = static_cast<int>(std::count(used.begin(), used.end(), true));
    }
}

void ChunkPorts::detach() {
    if (!nodeMap_) return;
    for (const auto& port : ports_) {
        nodeMap_->Connect(nullptr, port->portName.c_str());
        port->set(nullptr, 0);
    }
}

} // namespace impl
} // namespace GenApi
