#pragma once

#include <GenApi/INode.h>
#include <GenApi/IPort.h>

namespace GenApi {

struct INodeMap {
    virtual ~INodeMap() = default;
    virtual void GetNodes(NodeList_t& nodes) const = 0;
    /// The node of that name, or null.
    virtual INode* GetNode(const gcstring& name) const = 0;
    virtual gcstring GetDeviceName() const = 0;
    virtual uint32_t GetNumNodes() const = 0;
    /// Connects the port node of that name to the given port; false when there is no such port node.
    virtual bool Connect(IPort* port, const gcstring& portName) = 0;
    /// Connects the port node "Device".
    virtual bool Connect(IPort* port) = 0;
    /// Tells the node map that this many milliseconds have passed: polled nodes are invalidated.
    virtual void Poll(int64_t elapsedTime) = 0;
};

} // namespace GenApi
