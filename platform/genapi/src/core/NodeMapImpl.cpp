/*
 * Each node is held twice: nodes_ owns it in the order of insertion and byName_ points to it for
 * lookup, so both must be filled together. Poll() walks nodes_, while Connect() and GetNode() go
 * through find().
 */
#include "core/NodeMapImpl.h"

#include "nodes/PortNode.h"

namespace GenApi {
namespace impl {

void NodeMapImpl::GetNodes(NodeList_t& nodes) const {
    nodes.clear();
    for (const auto& n : nodes_) nodes.push_back(n.get());
}

INode* NodeMapImpl::GetNode(const gcstring& name) const { return find(name.str()); }

bool NodeMapImpl::Connect(IPort* port, const gcstring& portName) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The cast gives null both for an unknown name and for a node that is no port; either way the
    // result is false.
    auto* node = dynamic_cast<PortNode*>(find(portName.str()));
    if (!node) return false;
    node->connect(port);
    return true;
}

void NodeMapImpl::Poll(int64_t elapsedTime) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The nodes whose time has come are invalidated together, so that a node that depends on
    // many of them is visited once.
    std::vector<NodeBase*> due;
    for (const auto& n : nodes_) {
        const int64_t period = n->GetPollingTime();
        if (period <= 0) continue;
        n->pollElapsed += elapsedTime;
        if (n->pollElapsed >= period) {
            // Time beyond the period is dropped: with a period of 1000, three polls of 400 reach
            // 1200, and counting restarts at 0, not 200.
            n->pollElapsed = 0;
            due.push_back(n.get());
        }
    }
    if (!due.empty()) NodeBase::invalidate(*this, due, true);
}

NodeBase* NodeMapImpl::add(std::unique_ptr<NodeBase> node) {
    NodeBase* raw = node.get();
    // The name is claimed before the node is stored, so a duplicate leaves both containers
    // unchanged.
    if (!byName_.emplace(raw->name(), raw).second)
        throw GenICam::LogicalErrorException("The document defines the node '" + raw->name() + "' twice");
    nodes_.push_back(std::move(node));
    return raw;
}

NodeBase* NodeMapImpl::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

} // namespace impl
} // namespace GenApi
