/*
 * Carries the behaviour that node kinds share: reading the common elements, recording relations,
 * deriving the access mode and starting invalidations. load() stores reference names and registers
 * them with the LoadContext, so a Ref has no node to follow until that context has resolved it.
 * addLink() records a relation on both nodes, and the selector queries and reference depths read
 * the resulting lists. The access mode is computed on demand and memoized within an epoch of the
 * node map, so a change to state behind it needs map_.changed().
 */
#include "core/NodeBase.h"

#include "core/LoadContext.h"
#include "core/NodeMapImpl.h"
#include "core/Parse.h"
#include "core/ValueAccess.h"

#include <algorithm>

namespace GenApi {
namespace impl {

// The order of the tests ranks the modes: NI beats NA, and NA beats the rest. RW is neutral, so RW
// with WO gives WO, while RO with RW falls through to the last line and stays RO.
EAccessMode combineAccess(EAccessMode a, EAccessMode b) {
    if (a == NI || b == NI) return NI;
    if (a == NA || b == NA) return NA;
    if ((a == RO && b == WO) || (a == WO && b == RO)) return NA;
    if (a == RW) return b;
    return a;
}

NodeBase::NodeBase(NodeMapImpl& map, const std::string& name) : name_(name), map_(map) {}

gcstring NodeBase::GetName(bool fullQualified) const {
    if (!fullQualified) return name_;
    return std::string(nameSpace_ == Standard ? "Std::" : "Cust::") + name_;
}

gcstring NodeBase::GetDeviceName() const { return map_.GetDeviceName(); }

INodeMap* NodeBase::GetNodeMap() const { return &map_; }

bool NodeBase::IsFeature() const {
    return isFeature_;
}

void NodeBase::InvalidateNode() {
    CallGuard guard(*this);
    invalidate(map_, {this}, true);
}

void NodeBase::ImposeAccessMode(EAccessMode mode) {
    CallGuard guard(*this);
    // Combining with the earlier value means that repeated calls can only narrow the mode: RO
    // followed by RW stays RO, and RO followed by WO ends at NA.
    imposed_ = combineAccess(imposed_, mode);
    // Starts a new epoch, so that access modes memoized earlier in the same outer call are
    // computed again with the new restriction.
    map_.changed();
}

void NodeBase::GetChildren(NodeList_t& children) const {
    children.assign(children_.begin(), children_.end());
}

void NodeBase::GetParents(NodeList_t& parents) const {
    parents.assign(parents_.begin(), parents_.end());
}

void NodeBase::GetSelectedFeatures(FeatureList_t& selected) const {
    selected.clear();
    // Linked nodes that do not implement IValue are left out, so the list can be shorter than
    // selected_ and even empty for a node whose IsSelector() is true.
    for (NodeBase* n : selected_)
        if (auto* v = dynamic_cast<IValue*>(n)) selected.push_back(v);
}

void NodeBase::GetSelectingFeatures(FeatureList_t& selecting) const {
    selecting.clear();
    for (NodeBase* n : selecting_)
        if (auto* v = dynamic_cast<IValue*>(n)) selecting.push_back(v);
}

// An unset reference yields the caller's default. A referenced node that raises AccessException
// counts as false, which means "not implemented" or "not available" for those two references, but
// "not locked" for isLocked_.
bool NodeBase::predicate(const Ref& ref, bool whenUnset) const {
    if (!ref.set()) return whenUnset;
    try {
        return readNumber(ref.node, false).asDouble() != 0.0;
    } catch (const GenICam::AccessException&) {
        return false;
    }
}

EAccessMode NodeBase::GetAccessMode() const {
    CallGuard guard(*this, Activity::Access);
    // Within one call into the node map an access mode is computed once (nothing is written in
    // between), so that a chain of references is evaluated in time linear in its length.
    return accessMode_.get(map_, false, [this] { return computeAccessMode(); });
}

EAccessMode NodeBase::computeAccessMode() const {
    // Implementation is tested before availability, so a node that fails both reports NI. Either
    // result returns before ownAccessMode() is called.
    if (!predicate(isImplemented_, true)) return NI;
    if (!predicate(isAvailable_, true)) return NA;
    EAccessMode mode = combineAccess(ownAccessMode(), imposed_);
    // Locking takes away only the right to write: RW becomes RO, WO has nothing left and becomes
    // NA, and RO, NA and NI pass unchanged.
    if (isLocked_.set() && predicate(isLocked_, false)) {
        if (mode == RW) mode = RO;
        else if (mode == WO) mode = NA;
    }
    return mode;
}

void NodeBase::fail(const std::string& what) const {
    throw GenICam::LogicalErrorException("Node '" + name_ + "': " + what);
}

void NodeBase::requireReadable() const {
    const EAccessMode mode = GetAccessMode();
    if (mode != RO && mode != RW)
        throw GenICam::AccessException("Node '" + name_ + "' is not readable (access mode " + AccessModeName(mode) + ")");
}

// Locks and imposed modes are already part of the mode tested here: a locked RW node arrives as
// RO, so it passes requireReadable() but raises AccessException here.
void NodeBase::requireWritable() const {
    const EAccessMode mode = GetAccessMode();
    if (mode != WO && mode != RW)
        throw GenICam::AccessException("Node '" + name_ + "' is not writable (access mode " + AccessModeName(mode) + ")");
}

void NodeBase::load(const Props& props, LoadContext& ctx) {
    nameSpace_ = props.attribute("NameSpace") == "Standard" ? Standard : Custom;
    toolTip_ = props.text("ToolTip");
    description_ = props.text("Description");
    displayName_ = props.text("DisplayName");
    // The has() tests keep the member defaults when an element is absent. Without them, empty text
    // would turn an absent ImposedAccessMode into RO, and an absent PollingTime would raise an
    // error.
    if (props.has("Visibility")) visibility_ = parseVisibility(props.text("Visibility"));
    if (props.has("ImposedAccessMode")) imposed_ = parseAccessMode(props.text("ImposedAccessMode"));
    if (props.has("Cachable")) caching_ = parseCachingMode(props.text("Cachable"));
    if (props.has("PollingTime")) pollingTime_ = parseInt(props.text("PollingTime"), name_, "PollingTime");
    loadRef(props, "pIsImplemented", isImplemented_, ctx);
    loadRef(props, "pIsAvailable", isAvailable_, ctx);
    loadRef(props, "pIsLocked", isLocked_, ctx);
    // For a struct entry, all() yields the children of the struct register and then the entry's
    // own, so both sets apply instead of one replacing the other.
    for (pugi::xml_node c : props.all("pInvalidator")) {
        invalidators_.push_back(Ref{Props::trimmed(c), nullptr});
        // The context holds a pointer to the Ref, so the element just appended must keep its
        // address until resolve() has run.
        ctx.link(this, invalidators_.back(), LinkKind::Invalidator);
    }
    for (pugi::xml_node c : props.all("pSelected")) {
        selectedRefs_.push_back(Ref{Props::trimmed(c), nullptr});
        ctx.link(this, selectedRefs_.back(), LinkKind::Selected);
    }
}

void NodeBase::loadRef(const Props& props, const char* refName, Ref& ref, LoadContext& ctx, LinkKind kind) {
    if (!props.has(refName)) return;
    ref.name = props.text(refName);
    ctx.link(this, ref, kind);
}

void NodeBase::loadNum(const Props& props, const char* constName, const char* refName, NumProp& prop,
                       LoadContext& ctx, bool isFloat) {
    // The pointer element wins when both are present, and the constant is then not even parsed.
    // With neither, prop keeps its previous state.
    if (refName && props.has(refName)) {
        loadRef(props, refName, prop.ref, ctx);
        return;
    }
    if (constName && props.has(constName)) {
        prop.constant = true;
        const std::string text = props.text(constName);
        if (isFloat) prop.value = Number::ofFloat(parseFloat(text, name_, constName));
        else prop.value = Number::ofInt(parseInt(text, name_, constName));
    }
}

void NodeBase::addLink(NodeBase* target, LinkKind kind) {
    auto addOnce = [](std::vector<NodeBase*>& v, NodeBase* n) {
        if (std::find(v.begin(), v.end(), n) == v.end()) v.push_back(n);
    };
    addOnce(children_, target);
    addOnce(target->parents_, this);
    // Direction matters here. For Value and Invalidator the target's change reaches this node; for
    // Selected this node's change reaches the target. Only Value targets count as inputs, and
    // Plain adds nothing beyond the parent and child entries.
    switch (kind) {
    case LinkKind::Value:
        addOnce(target->affects_, this);
        addOnce(inputs_, target);
        break;
    case LinkKind::Invalidator: addOnce(target->refreshes_, this); break;
    case LinkKind::Selected:
        addOnce(refreshes_, target);
        addOnce(selected_, target);
        addOnce(target->selecting_, this);
        break;
    case LinkKind::Feature: target->isFeature_ = true; break;
    case LinkKind::Plain: break;
    }
}

void NodeBase::addInvalidation(NodeBase* node) {
    if (std::find(affects_.begin(), affects_.end(), node) == affects_.end()) affects_.push_back(node);
}

void NodeBase::notifyChanged() { invalidate(map_, {this}, false); }

} // namespace impl
} // namespace GenApi
