// The walk of one invalidation through the node map: what a change reaches, and what a refresh
// reads anew.

#include "core/NodeBase.h"
#include "core/NodeMapImpl.h"

namespace GenApi {
namespace impl {

void NodeBase::invalidate(NodeMapImpl& map, const std::vector<NodeBase*>& nodes, bool themselves) {
    map.changed();
    // Each node is marked with the walk when it is first reached, so that it is dropped, refreshed
    // and changed at most once however many paths lead to it: the walk takes time linear in the
    // links it follows.
    const uint64_t walk = map.startWalk();
    std::vector<NodeBase*> refreshing;
    std::vector<NodeBase*> changing;
    auto drop = [walk](NodeBase* n) {
        if (n->droppedIn_ == walk) return;
        n->droppedIn_ = walk;
        n->invalidateOwnCache();
    };
    auto refresh = [&](NodeBase* n) {
        if (n->refreshedIn_ != walk) {
            n->refreshedIn_ = walk;
            refreshing.push_back(n);
        }
    };
    auto change = [&](NodeBase* n) {
        if (n->changedIn_ != walk) {
            n->changedIn_ = walk;
            changing.push_back(n);
        }
    };
    for (NodeBase* n : nodes) {
        // A written node's cache holds what was written, as its caching mode allows.
        if (themselves) refresh(n);
        else n->droppedIn_ = walk;
        change(n);
    }
    while (!refreshing.empty() || !changing.empty()) {
        if (!refreshing.empty()) {
            // A refreshed node reads everything it is computed from anew: nothing of it is
            // changed by this, so the readers of those inputs need nothing but the new epoch.
            NodeBase* n = refreshing.back();
            refreshing.pop_back();
            drop(n);
            for (NodeBase* input : n->inputs_) refresh(input);
            continue;
        }
        NodeBase* n = changing.back();
        changing.pop_back();
        for (NodeBase* d : n->affects_) {
            drop(d);
            change(d);
        }
        // The other nodes over the same bytes, the group once per walk however many of it change.
        if (n->sharedBytes_ && n->sharedBytes_->changedIn != walk) {
            n->sharedBytes_->changedIn = walk;
            for (NodeBase* d : n->sharedBytes_->nodes) {
                drop(d);
                change(d);
            }
        }
        // A selected feature may read a register whose address the selector does not change, and
        // a node given an invalidator may be computed from registers the invalidator is no input
        // of: both show the device's value only once what they read is read anew.
        for (NodeBase* d : n->refreshes_) {
            refresh(d);
            change(d);
        }
    }
}

} // namespace impl
} // namespace GenApi
