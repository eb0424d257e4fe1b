// Invalidation through the graph of dependent nodes: every node once per invalidation.

#include "core/NodeBase.h"
#include "core/NodeMapImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GenApi;
using GenApi::impl::LinkKind;
using GenApi::impl::NodeBase;
using GenApi::impl::NodeMapImpl;

// A node that counts how often its cache is dropped.
class CountingNode : public NodeBase {
public:
    CountingNode(NodeMapImpl& map, const std::string& name, int64_t pollingTime) : NodeBase(map, name) {
        pollingTime_ = pollingTime;
    }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIValue; }
    void invalidateOwnCache() override { ++drops; }
    int drops = 0;

protected:
    EAccessMode ownAccessMode() const override { return RO; }
};

struct Graph {
    NodeMapImpl map{"test"};
    std::vector<CountingNode*> nodes;

    CountingNode& add(int64_t pollingTime = -1) {
        auto node = std::make_unique<CountingNode>(map, "N" + std::to_string(nodes.size()), pollingTime);
        nodes.push_back(node.get());
        map.add(std::move(node));
        return *nodes.back();
    }
    // to reads from.
    static void reads(CountingNode& to, CountingNode& from) { to.addLink(&from, LinkKind::Value); }
    std::vector<int> drops() const {
        std::vector<int> d;
        for (const CountingNode* n : nodes) d.push_back(n->drops);
        return d;
    }
};

} // namespace

TEST(Invalidation, PollVisitsEveryNodeOfAPolledChainOnce) {
    // The fault: each polled node walked all nodes after it, so a chain of n polled nodes cost
    // n * n / 2 visits (seconds for 20,000 nodes).
    Graph g;
    constexpr int kLength = 300;
    for (int i = 0; i < kLength; ++i) {
        g.add(10);
        if (i > 0) Graph::reads(*g.nodes[i], *g.nodes[i - 1]);
    }
    CountingNode& reader = g.add(); // not polled, reads the end of the chain
    Graph::reads(reader, *g.nodes[kLength - 1]);
    CountingNode& apart = g.add(); // depends on nothing polled
    (void)apart;

    g.map.Poll(5); // no node's time has come
    EXPECT_EQ(g.drops(), std::vector<int>(kLength + 2, 0));
    g.map.Poll(5);
    std::vector<int> once(kLength + 2, 1);
    once.back() = 0;
    EXPECT_EQ(g.drops(), once);
}

TEST(Invalidation, EveryDependentOnceOnAWrite) {
    // A diamond below the changed node, and a node reached over two paths of different length.
    Graph g;
    CountingNode& top = g.add();
    CountingNode& left = g.add();
    CountingNode& right = g.add();
    CountingNode& bottom = g.add();
    CountingNode& below = g.add();
    Graph::reads(left, top);
    Graph::reads(right, top);
    Graph::reads(bottom, left);
    Graph::reads(bottom, right);
    Graph::reads(below, bottom);
    Graph::reads(below, top);

    top.notifyChanged();
    EXPECT_EQ(g.drops(), (std::vector<int>{0, 1, 1, 1, 1}));
    top.InvalidateNode();
    EXPECT_EQ(g.drops(), (std::vector<int>{1, 2, 2, 2, 2}));
    // An invalidated node is read anew from what it is computed from: its inputs, once each.
    bottom.InvalidateNode();
    EXPECT_EQ(g.drops(), (std::vector<int>{2, 3, 3, 3, 3}));
}

TEST(Invalidation, SelectedAndInvalidatedNodesAreReadAnewFromTheirInputs) {
    // A selector's feature and a node given the selector as invalidator may read registers that
    // the selector is no input of: a write of the selector drops what those registers cache.
    Graph g;
    CountingNode& selector = g.add();
    CountingNode& selected = g.add();
    CountingNode& selectedInput = g.add();
    CountingNode& invalidated = g.add();
    CountingNode& invalidatedInput = g.add();
    CountingNode& readerOfSelected = g.add();
    selector.addLink(&selected, LinkKind::Selected);
    invalidated.addLink(&selector, LinkKind::Invalidator);
    Graph::reads(selected, selectedInput);
    Graph::reads(invalidated, invalidatedInput);
    Graph::reads(readerOfSelected, selected);
    // The selected node reads the selector too (a register it chooses by index): the written
    // selector keeps its cache.
    Graph::reads(selectedInput, selector);

    selector.notifyChanged();
    EXPECT_EQ(g.drops(), (std::vector<int>{0, 1, 1, 1, 1, 1}));
}
