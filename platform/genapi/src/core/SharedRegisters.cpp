#include "core/SharedRegisters.h"

#include "core/NodeBase.h"
#include "core/RegisterAccess.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <unordered_map>

namespace GenApi {
namespace impl {

namespace {

// Union-find over the nodes that share bytes with another.
class Groups {
public:
    void join(NodeBase* a, NodeBase* b) {
        NodeBase* ra = root(a);
        NodeBase* rb = root(b);
        if (ra != rb) parent_[rb] = ra;
    }
    void apply() {
        std::unordered_map<NodeBase*, std::shared_ptr<SharedBytes>> byRoot;
        for (auto& entry : parent_) {
            std::shared_ptr<SharedBytes>& group = byRoot[root(entry.first)];
            if (!group) group = std::make_shared<SharedBytes>();
            group->nodes.push_back(entry.first);
        }
        for (auto& entry : byRoot)
            if (entry.second->nodes.size() > 1)
                for (NodeBase* n : entry.second->nodes) n->setSharedBytes(entry.second);
    }

private:
    NodeBase* root(NodeBase* n) {
        auto it = parent_.emplace(n, n).first;
        while (it->second != it->first) {
            auto up = parent_.find(it->second);
            it->second = up->second; // halves the path
            it = up;
        }
        return it->first;
    }
    std::unordered_map<NodeBase*, NodeBase*> parent_;
};

} // namespace

void linkSharedRegisters(const std::vector<std::unique_ptr<NodeBase>>& nodes,
                         const std::vector<std::vector<NodeBase*>>& groups) {
    Groups shared;
    for (const std::vector<NodeBase*>& group : groups)
        for (NodeBase* n : group) shared.join(group.front(), n);

    struct Placed {
        const NodeBase* port;
        uint64_t begin;
        uint64_t end;
        NodeBase* node;
    };
    std::vector<Placed> placed;
    for (const auto& n : nodes) {
        const RegisterAccess* regs = n->registerAccess();
        const NodeBase* port = nullptr;
        uint64_t address = 0, length = 0;
        if (!regs || !regs->fixedPlace(port, address, length)) continue;
        const uint64_t last = std::numeric_limits<uint64_t>::max();
        placed.push_back(Placed{port, address, address > last - length ? last : address + length, n.get()});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.port, a.begin) < std::tie(b.port, b.begin);
    });
    // In the order of the first byte, a register overlaps the run before it when it begins
    // before the run's last end.
    for (size_t i = 1, run = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        if (p.port == placed[run].port && p.begin < placed[run].end) {
            shared.join(placed[run].node, p.node);
            placed[run].end = std::max(placed[run].end, p.end);
        } else {
            run = i;
        }
    }
    shared.apply();
}

} // namespace impl
} // namespace GenApi
