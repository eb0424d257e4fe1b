/*
 * Builds the nodes of a document in two phases. First each element becomes a node that is added to
 * the map and loaded, while link collects its references by name; then resolve turns the names
 * into pointers and derives what depends on the finished links. This lets a node refer to one
 * defined later in the document. resolve must therefore run after the last element is created and
 * before nodes are used.
 */
#include "core/LoadContext.h"

#include "core/NodeMapImpl.h"
#include "core/ReferenceDepth.h"
#include "core/SharedRegisters.h"
#include "nodes/BooleanNode.h"
#include "nodes/CategoryNode.h"
#include "nodes/CommandNode.h"
#include "nodes/ConverterNode.h"
#include "nodes/EnumEntryNode.h"
#include "nodes/EnumerationNode.h"
#include "nodes/FloatNode.h"
#include "nodes/FloatRegNode.h"
#include "nodes/IntConverterNode.h"
#include "nodes/IntRegNode.h"
#include "nodes/IntSwissKnifeNode.h"
#include "nodes/IntegerNode.h"
#include "nodes/MaskedIntRegNode.h"
#include "nodes/PortNode.h"
#include "nodes/RegisterNode.h"
#include "nodes/StringNode.h"
#include "nodes/StringRegNode.h"
#include "nodes/SwissKnifeNode.h"

#include <functional>
#include <map>
#include <memory>

namespace GenApi {
namespace impl {

namespace {

using Maker = std::function<std::unique_ptr<NodeBase>(NodeMapImpl&, const std::string&)>;

template <class T>
Maker maker() {
    return [](NodeMapImpl& map, const std::string& name) { return std::unique_ptr<NodeBase>(new T(map, name)); };
}

// Built once, on first use. StructReg is missing because it yields one node per entry, not a node
// of its own, and is handled apart.
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> table = {
        {"Category", maker<CategoryNode>()},       {"Integer", maker<IntegerNode>()},
        {"IntReg", maker<IntRegNode>()},           {"MaskedIntReg", maker<MaskedIntRegNode>()},
        {"Float", maker<FloatNode>()},             {"FloatReg", maker<FloatRegNode>()},
        {"StringReg", maker<StringRegNode>()},     {"Register", maker<RegisterNode>()},
        {"Boolean", maker<BooleanNode>()},         {"Command", maker<CommandNode>()},
        {"Enumeration", maker<EnumerationNode>()}, {"String", maker<StringNode>()},
        {"Converter", maker<ConverterNode>()},     {"IntConverter", maker<IntConverterNode>()},
        {"SwissKnife", maker<SwissKnifeNode>()},   {"IntSwissKnife", maker<IntSwissKnifeNode>()},
        {"Port", maker<PortNode>()},
    };
    return table;
}

} // namespace

bool LoadContext::isNodeElement(const std::string& kind) { return kind == "StructReg" || makers().count(kind) != 0; }

// Returns null for a StructReg, whose entries go into the map directly. A nameless element gets a
// numbered name only where the caller allows it.
NodeBase* LoadContext::createFromElement(pugi::xml_node element, bool allowUnnamed) {
    const std::string kind = element.name();
    if (kind == "StructReg") {
        createStructEntries(element);
        return nullptr;
    }
    auto it = makers().find(kind);
    if (it == makers().end()) throw GenICam::LogicalErrorException("Unknown node kind '" + kind + "'");
    std::string name = element.attribute("Name").value();
    if (name.empty()) {
        if (!allowUnnamed) throw GenICam::LogicalErrorException("A node of kind '" + kind + "' has no Name");
        name = "_Embedded" + std::to_string(++unnamed_);
    }
    // The map takes ownership before load runs, so the raw pointer stays valid when references to
    // it are recorded.
    NodeBase* node = map_.add(it->second(map_, name));
    node->load(Props(element), *this);
    return node;
}

NodeBase* LoadContext::embeddedNode(pugi::xml_node element) {
    // Loading may come back here for a nested element while this reference is held, so embedded_
    // must be a container whose references survive insertion. If creation throws, the entry stays
    // null and the next request tries again.
    NodeBase*& node = embedded_[element];
    if (!node) node = createFromElement(element, true);
    return node;
}

// The node name includes the enumeration, so entries with equal names in different enumerations
// stay apart: On of Mode becomes EnumEntry_Mode_On.
NodeBase* LoadContext::createEnumEntry(pugi::xml_node element, const std::string& enumName) {
    const std::string symbolic = element.attribute("Name").value();
    if (symbolic.empty()) throw GenICam::LogicalErrorException("An entry of enumeration '" + enumName + "' has no Name");
    auto* entry = static_cast<EnumEntryNode*>(
        map_.add(std::make_unique<EnumEntryNode>(map_, "EnumEntry_" + enumName + "_" + symbolic)));
    entry->setSymbolic(symbolic);
    entry->load(Props(element), *this);
    return entry;
}

void LoadContext::createStructEntries(pugi::xml_node element) {
    // The entries are fields of one register, whatever their addresses are computed from.
    std::vector<NodeBase*> entries;
    for (pugi::xml_node e : element.children("StructEntry")) {
        const std::string name = e.attribute("Name").value();
        if (name.empty()) throw GenICam::LogicalErrorException("A StructEntry has no Name");
        NodeBase* node = map_.add(std::make_unique<MaskedIntRegNode>(map_, name));
        node->load(Props(e, element), *this);
        entries.push_back(node);
    }
    if (!entries.empty()) structs_.push_back(std::move(entries));
}

// Stores only the address of ref, so its owner must neither move nor destroy it before resolve has
// run.
void LoadContext::link(NodeBase* owner, Ref& ref, LinkKind kind) { pending_.push_back(Pending{owner, &ref, kind}); }

void LoadContext::resolve() {
    for (const Pending& p : pending_) {
        // A reference that already has its node, as an embedded one can, skips the search by name.
        if (!p.ref->node) {
            p.ref->node = map_.find(p.ref->name);
            if (!p.ref->node)
                throw GenICam::LogicalErrorException("Node '" + p.owner->name() + "' refers to the node '" + p.ref->name +
                                                     "', which the document does not define");
        }
        p.owner->addLink(p.ref->node, p.kind);
    }
    pending_.clear();
    // The order matters: finish runs once every reference has its node, so it can follow them.
    for (const auto& n : map_.nodes()) n->finish();
    linkSharedRegisters(map_.nodes(), structs_);
    structs_.clear();
    // Comes last, when the links are complete; CallGuard compares the resulting depth with its
    // limit to refuse too long chains before any nested call.
    computeReferenceDepths(map_.nodes());
}

} // namespace impl
} // namespace GenApi
