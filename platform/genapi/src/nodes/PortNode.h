#pragma once
// Port: the register space that register nodes read and write, connected to an IPort by the
// application; a port with a ChunkID stands for one chunk of a buffer.

#include "core/NodeBase.h"

#include <GenApi/IChunkPort.h>

namespace GenApi {
namespace impl {

class PortNode : public NodeBase, public virtual IChunkPort {
public:
    using NodeBase::NodeBase;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIPort; }
    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;
    gcstring GetChunkID() const override { return chunkId_; }
    bool IsConnected() const override { return port_ != nullptr; }

    void load(const Props& props, LoadContext& ctx) override;
    /// Connects the port (null disconnects it); every register cache of the node map is dropped.
    void connect(IPort* port);

protected:
    EAccessMode ownAccessMode() const override;

private:
    IPort* port_ = nullptr;
    std::string chunkId_;
};

} // namespace impl
} // namespace GenApi
