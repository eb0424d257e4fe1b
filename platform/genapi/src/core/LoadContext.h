#pragma once
// State of building one node map from a document: node creation by element kind and the
// references that are resolved once every node exists.

#include "core/Links.h"
#include "core/Props.h"

#include <map>
#include <string>
#include <vector>

namespace GenApi {
namespace impl {

class NodeBase;
class NodeMapImpl;

class LoadContext {
public:
    explicit LoadContext(NodeMapImpl& map) : map_(map) {}

    NodeMapImpl& map() { return map_; }

    /// True for the element names that define nodes.
    static bool isNodeElement(const std::string& kind);
    /// Creates and loads the node an element defines (a struct register gives several nodes).
    /// Returns the (first) node made. An element without a name gets one when allowUnnamed is set.
    NodeBase* createFromElement(pugi::xml_node element, bool allowUnnamed = false);
    /// The node an element inside another node's element defines (an IntSwissKnife as address
    /// term), created on first use: the elements of a struct register are shared by all its
    /// entries, so a node defined there exists once.
    NodeBase* embeddedNode(pugi::xml_node element);
    /// Creates an enumeration entry node of the given enumeration.
    NodeBase* createEnumEntry(pugi::xml_node element, const std::string& enumName);

    /// Registers a reference to resolve later.
    void link(NodeBase* owner, Ref& ref, LinkKind kind);
    /// Resolves every registered reference; raises LogicalErrorException for a name no node has.
    void resolve();

private:
    struct Pending {
        NodeBase* owner;
        Ref* ref;
        LinkKind kind;
    };
    void createStructEntries(pugi::xml_node element);

    NodeMapImpl& map_;
    std::vector<Pending> pending_;
    std::map<pugi::xml_node, NodeBase*> embedded_;
    std::vector<std::vector<NodeBase*>> structs_; // the entries of each struct register
    int unnamed_ = 0;
};

} // namespace impl
} // namespace GenApi
