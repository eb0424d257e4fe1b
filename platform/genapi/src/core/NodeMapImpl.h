#pragma once
// The node map: owns the nodes of one document, finds them by name, connects ports and polls.

#include "core/NodeBase.h"

#include <GenApi/INodeMap.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace GenApi {
namespace impl {

class NodeMapImpl : public INodeMap {
public:
    explicit NodeMapImpl(const std::string& deviceName) : deviceName_(deviceName) {}

    void GetNodes(NodeList_t& nodes) const override;
    INode* GetNode(const gcstring& name) const override;
    gcstring GetDeviceName() const override { return deviceName_; }
    uint32_t GetNumNodes() const override { return static_cast<uint32_t>(nodes_.size()); }
    bool Connect(IPort* port, const gcstring& portName) override;
    bool Connect(IPort* port) override { return Connect(port, "Device"); }
    void Poll(int64_t elapsedTime) override;

    /// Takes the node over; raises LogicalErrorException for a second node of the same name.
    NodeBase* add(std::unique_ptr<NodeBase> node);
    NodeBase* find(const std::string& name) const;
    std::recursive_mutex& mutex() const { return mutex_; }

    /// Calls into the node map (under its lock): each outermost call starts a new epoch, and so
    /// does every change (a write, an invalidation, a port connected); what a node derives from
    /// other nodes may be kept for the epoch.
    void enterCall() {
        if (callDepth_++ == 0) ++epoch_;
    }
    void leaveCall() { --callDepth_; }
    void changed() { ++epoch_; }
    uint64_t epoch() const { return epoch_; }
    /// A new mark for one walk of an invalidation through the nodes.
    uint64_t startWalk() { return ++walks_; }

    /// Expires when the node map is destroyed (for objects that may outlive it, such as chunk adapters).
    std::weak_ptr<void> lifetime() const { return lifetime_; }
    const std::vector<std::unique_ptr<NodeBase>>& nodes() const { return nodes_; }

private:
    std::string deviceName_;
    std::vector<std::unique_ptr<NodeBase>> nodes_;
    std::unordered_map<std::string, NodeBase*> byName_;
    mutable std::recursive_mutex mutex_;
    std::shared_ptr<void> lifetime_ = std::make_shared<int>(0);
    int callDepth_ = 0;
    uint64_t epoch_ = 1;
    uint64_t walks_ = 0;
};

} // namespace impl
} // namespace GenApi
