#pragma once
// Common part of every node: identity, documentation, availability, access, selector relations
// and the invalidation graph.

#include "core/CallGuard.h"
#include "core/Links.h"
#include "core/Props.h"
#include "core/ValueMemo.h"

#include <GenApi/INode.h>
#include <GenApi/ISelector.h>
#include <GenApi/IValue.h>
#include <GenICam/GCException.h>

#include <memory>
#include <string>
#include <vector>

namespace GenApi {
namespace impl {

class NodeMapImpl;
class LoadContext;
class RegisterAccess;

/// Register nodes over the same bytes of a port (see SharedRegisters.h).
struct SharedBytes {
    std::vector<NodeBase*> nodes;
    uint64_t changedIn = 0; // the last invalidation that reached the group
};

class NodeBase : public virtual INode, public virtual ISelector {
public:
    NodeBase(NodeMapImpl& map, const std::string& name);
    ~NodeBase() override = default;

    // INode
    gcstring GetName(bool fullQualified = false) const override;
    ENameSpace GetNameSpace() const override { return nameSpace_; }
    EVisibility GetVisibility() const override { return visibility_; }
    gcstring GetToolTip() const override { return toolTip_; }
    gcstring GetDescription() const override { return description_.empty() ? toolTip_ : description_; }
    gcstring GetDisplayName() const override { return displayName_.empty() ? name_ : displayName_; }
    gcstring GetDeviceName() const override;
    bool IsFeature() const override;
    ECachingMode GetCachingMode() const override { return caching_; }
    int64_t GetPollingTime() const override { return pollingTime_; }
    void InvalidateNode() override;
    void ImposeAccessMode(EAccessMode mode) override;
    void ImposeVisibility(EVisibility visibility) override { visibility_ = visibility; }
    void GetChildren(NodeList_t& children) const override;
    void GetParents(NodeList_t& parents) const override;
    INodeMap* GetNodeMap() const override;
    EAccessMode GetAccessMode() const override;

    // ISelector
    bool IsSelector() const override { return !selected_.empty(); }
    void GetSelectedFeatures(FeatureList_t& selected) const override;
    void GetSelectingFeatures(FeatureList_t& selecting) const override;

    // Loading and the invalidation graph.
    /// Reads the node's elements; derived kinds read theirs after calling this.
    virtual void load(const Props& props, LoadContext& ctx);
    /// Called once every reference of the document is resolved.
    virtual void finish() {}
    /// Drops what the node caches (register contents).
    virtual void invalidateOwnCache() {}
    /// The register a register node reads and writes; null for the other kinds.
    virtual const RegisterAccess* registerAccess() const { return nullptr; }
    void addLink(NodeBase* target, LinkKind kind);
    /// A change of this node also invalidates that node (without a document reference).
    void addInvalidation(NodeBase* node);
    /// A change of this node also invalidates the other nodes over the same bytes.
    void setSharedBytes(std::shared_ptr<SharedBytes> group) { sharedBytes_ = std::move(group); }
    /// Invalidates every node that depends on this one, after a write.
    void notifyChanged();
    /// Invalidates every node that depends on one of the nodes, and the nodes themselves when
    /// asked: each node once, however many of them it depends on. A node invalidated itself is
    /// refreshed, and so is a node that the document ties to a changed one (pSelected,
    /// pInvalidator): the caches of everything it is read from are dropped too, down to the
    /// registers, so that it shows what the device holds now. A written node keeps its cache.
    static void invalidate(NodeMapImpl& map, const std::vector<NodeBase*>& nodes, bool themselves);

    const std::string& name() const { return name_; }
    NodeMapImpl& map() const { return map_; }
    /// The nodes this node reads to compute its value or access mode.
    const std::vector<NodeBase*>& inputs() const { return inputs_; }
    /// The longest chain of inputs from this node (1 for a node without inputs), 0 when the chain
    /// reaches a reference cycle of the document.
    int referenceDepth() const { return referenceDepth_; }
    void setReferenceDepth(int depth) { referenceDepth_ = depth; }

    /// Number of milliseconds accumulated for polling.
    int64_t pollElapsed = 0;

protected:
    /// The access mode before availability, imposed access and locking are applied.
    virtual EAccessMode ownAccessMode() const = 0;

    [[noreturn]] void fail(const std::string& what) const;
    void requireReadable() const;
    void requireWritable() const;
    /// Reads an optional numeric property (constant element and pointer element).
    void loadNum(const Props& props, const char* constName, const char* refName, NumProp& prop, LoadContext& ctx,
                 bool isFloat = false);
    void loadRef(const Props& props, const char* refName, Ref& ref, LoadContext& ctx, LinkKind kind = LinkKind::Value);

    std::string name_;
    NodeMapImpl& map_;
    ENameSpace nameSpace_ = Custom;
    EVisibility visibility_ = Beginner;
    std::string toolTip_;
    std::string description_;
    std::string displayName_;
    ECachingMode caching_ = WriteThrough;
    int64_t pollingTime_ = -1;
    EAccessMode imposed_ = RW;
    Ref isImplemented_;
    Ref isAvailable_;
    Ref isLocked_;
    RefList invalidators_;
    RefList selectedRefs_;

private:
    friend class CallGuard;
    bool predicate(const Ref& ref, bool whenUnset) const;
    EAccessMode computeAccessMode() const;

    bool isFeature_ = false;
    // Activities in progress (CallGuard), and the access mode computed in the current call into
    // the node map.
    mutable uint8_t busy_ = 0;
    mutable ValueMemo<EAccessMode> accessMode_;
    // The nodes whose caches a change of this node drops (its readers, and the other register
    // nodes over its bytes), and the nodes it changes as a whole (its selected features, the
    // nodes it is an invalidator of), which are refreshed.
    std::vector<NodeBase*> affects_;
    std::shared_ptr<SharedBytes> sharedBytes_;
    std::vector<NodeBase*> refreshes_;
    std::vector<NodeBase*> inputs_;
    // The last invalidation that reached this node (see invalidate).
    uint64_t droppedIn_ = 0;
    uint64_t refreshedIn_ = 0;
    uint64_t changedIn_ = 0;
    int referenceDepth_ = 0;
    std::vector<NodeBase*> children_;
    std::vector<NodeBase*> parents_;
    std::vector<NodeBase*> selected_;
    std::vector<NodeBase*> selecting_;
};

/// The combination of two access modes (the more restrictive one; RO with WO gives NA).
EAccessMode combineAccess(EAccessMode a, EAccessMode b);

} // namespace impl
} // namespace GenApi
