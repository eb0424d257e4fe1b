#include "core/ReferenceDepth.h"

#include "core/NodeBase.h"

#include <algorithm>
#include <unordered_map>

namespace GenApi {
namespace impl {

void computeReferenceDepths(const std::vector<std::unique_ptr<NodeBase>>& nodes) {
    // Depth-first search with an explicit stack (documents may nest inputs very deeply). A node
    // that reaches a node still in progress lies on or before a cycle: its depth stays unknown (0),
    // and so does that of every node that reaches it.
    enum class State { New, Open, Done };
    std::unordered_map<const NodeBase*, State> state;
    state.reserve(nodes.size());
    struct Frame {
        NodeBase* node;
        size_t next;
        int depth;     // 1 + deepest input so far
        bool unknown;  // an input reaches a cycle
    };
    std::vector<Frame> stack;
    for (const auto& root : nodes) {
        if (state[root.get()] != State::New) continue;
        state[root.get()] = State::Open;
        stack.push_back(Frame{root.get(), 0, 1, false});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::vector<NodeBase*>& inputs = f.node->inputs();
            if (f.next < inputs.size()) {
                NodeBase* input = inputs[f.next++];
                State& s = state[input];
                if (s == State::New) {
                    s = State::Open;
                    stack.push_back(Frame{input, 0, 1, false});
                } else if (s == State::Open) {
                    f.unknown = true;
                } else if (input->referenceDepth() == 0) {
                    f.unknown = true;
                } else {
                    f.depth = std::max(f.depth, input->referenceDepth() + 1);
                }
                continue;
            }
            const Frame done = f;
            stack.pop_back();
            state[done.node] = State::Done;
            done.node->setReferenceDepth(done.unknown ? 0 : done.depth);
            if (!stack.empty()) {
                Frame& parent = stack.back();
                if (done.unknown) parent.unknown = true;
                else parent.depth = std::max(parent.depth, done.depth + 1);
            }
        }
    }
}

} // namespace impl
} // namespace GenApi
