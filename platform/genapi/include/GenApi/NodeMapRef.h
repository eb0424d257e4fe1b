#pragma once
// Reference to a node map. Copies share the same node map; the last one destroys it.

#include <GenApi/NodeMapFactory.h>
#include <GenApi/Pointer.h>

#include <memory>

namespace GenApi {

class CNodeMapRef {
public:
    explicit CNodeMapRef(const gcstring& deviceName = "Device");
    /// Takes over a node map made by CNodeMapFactory::CreateNodeMap.
    explicit CNodeMapRef(INodeMap* nodeMap, const gcstring& deviceName = "Device");

    /// Takes over a node map (the previous one is released).
    void _Attach(INodeMap* nodeMap);
    void _Destroy();
    bool _IsValid() const { return static_cast<bool>(map_); }

    void _LoadXMLFromFile(const gcstring& fileName);
    void _LoadXMLFromZIPFile(const gcstring& fileName);
    void _LoadXMLFromString(const gcstring& xml);
    void _LoadXMLFromZIPData(const void* data, size_t size);

    /// The node map; raises AccessException when the reference holds none.
    INodeMap* _Ptr() const;
    operator INodeMap*() const { return _Ptr(); }
    gcstring _GetDeviceName() const;
    /// The node of that name or null; raises AccessException when the reference holds no node map.
    INode* _GetNode(const gcstring& name) const;
    void _GetNodes(NodeList_t& nodes) const;
    bool _Connect(IPort* port, const gcstring& portName) const;
    bool _Connect(IPort* port) const;
    void _Poll(int64_t elapsedTime) const;

private:
    gcstring deviceName_;
    std::shared_ptr<INodeMap> map_;
};

} // namespace GenApi
