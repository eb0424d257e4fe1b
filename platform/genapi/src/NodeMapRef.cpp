/*
 * Holds a node map in a shared pointer and forwards calls to it. The load methods each build a
 * temporary factory, create a map under deviceName_ and attach it; the forwarding methods go
 * through _Ptr(), which raises when nothing is attached. Attaching or destroying changes this
 * reference only: copies made earlier keep the map they share.
 */
#include <GenApi/NodeMapRef.h>

namespace GenApi {

namespace {
[[noreturn]] void notValid() { throw GenICam::AccessException("Feature not present (reference not valid)"); }
} // namespace

CNodeMapRef::CNodeMapRef(const gcstring& deviceName) : deviceName_(deviceName) {}

CNodeMapRef::CNodeMapRef(INodeMap* nodeMap, const gcstring& deviceName) : deviceName_(deviceName) { _Attach(nodeMap); }

// Starts a new ownership count, so nodeMap must not already belong to another reference. Null is
// accepted and leaves the reference invalid.
void CNodeMapRef::_Attach(INodeMap* nodeMap) { map_.reset(nodeMap); }

void CNodeMapRef::_Destroy() { map_.reset(); }

void CNodeMapRef::_LoadXMLFromFile(const gcstring& fileName) {
    CNodeMapFactory factory(ContentType_Xml, fileName);
    // The new map is complete before the old one is released, so a document that fails to load
    // leaves the current map attached.
    _Attach(factory.CreateNodeMap(deviceName_));
}

void CNodeMapRef::_LoadXMLFromZIPFile(const gcstring& fileName) {
    CNodeMapFactory factory(ContentType_ZippedXml, fileName);
    _Attach(factory.CreateNodeMap(deviceName_));
}

void CNodeMapRef::_LoadXMLFromString(const gcstring& xml) {
    CNodeMapFactory factory(ContentType_Xml, xml.c_str(), xml.size());
    _Attach(factory.CreateNodeMap(deviceName_));
}

void CNodeMapRef::_LoadXMLFromZIPData(const void* data, size_t size) {
    CNodeMapFactory factory(ContentType_ZippedXml, data, size);
    _Attach(factory.CreateNodeMap(deviceName_));
}

INodeMap* CNodeMapRef::_Ptr() const {
    if (!map_) notValid();
    return map_.get();
}

// Falls back to the name given at construction instead of raising when no map is attached.
gcstring CNodeMapRef::_GetDeviceName() const { return map_ ? map_->GetDeviceName() : deviceName_; }

INode* CNodeMapRef::_GetNode(const gcstring& name) const { return _Ptr()->GetNode(name); }

void CNodeMapRef::_GetNodes(NodeList_t& nodes) const { _Ptr()->GetNodes(nodes); }

bool CNodeMapRef::_Connect(IPort* port, const gcstring& portName) const { return _Ptr()->Connect(port, portName); }

bool CNodeMapRef::_Connect(IPort* port) const { return _Ptr()->Connect(port); }

void CNodeMapRef::_Poll(int64_t elapsedTime) const { _Ptr()->Poll(elapsedTime); }

} // namespace GenApi
