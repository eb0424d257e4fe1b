#include "nodes/PortNode.h"

#include "core/NodeMapImpl.h"

namespace GenApi {
namespace impl {

void PortNode::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    chunkId_ = props.text("ChunkID");
}

void PortNode::connect(IPort* port) {
    CallGuard guard(*this);
    port_ = port;
    map_.changed();
    for (const auto& n : map_.nodes()) n->invalidateOwnCache();
}

EAccessMode PortNode::ownAccessMode() const { return port_ ? port_->GetAccessMode() : NA; }

void PortNode::Read(void* buffer, int64_t address, int64_t length) {
    CallGuard guard(*this);
    if (!port_) throw GenICam::AccessException("Port '" + name_ + "' is not connected");
    port_->Read(buffer, address, length);
}

void PortNode::Write(const void* buffer, int64_t address, int64_t length) {
    CallGuard guard(*this);
    if (!port_) throw GenICam::AccessException("Port '" + name_ + "' is not connected");
    port_->Write(buffer, address, length);
}

} // namespace impl
} // namespace GenApi
