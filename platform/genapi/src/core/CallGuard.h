#pragma once
// Guards every call into a node: serialises access to the node map, bounds the nesting of node
// calls (stack protection) and finds reference cycles: a node that needs its own value or access
// mode to compute it.

#include <cstdint>
#include <mutex>
#include <string>

namespace GenApi {
namespace impl {

class NodeBase;

/// What a call computes for its node.
enum class Activity : uint8_t { None = 0, Access = 1, Value = 2 };

class CallGuard {
public:
    /// Raises LogicalErrorException when the calls nest deeper than the limit, and when the node
    /// is already computing the same activity further up (a cycle).
    explicit CallGuard(const NodeBase& node, Activity activity = Activity::None);
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

    /// Nesting without a node (the sub-expressions of a formula node): depth bound only.
    static void enter(const std::string& where);
    static void leave();

    /// The most node calls that may nest in one another.
    static constexpr int kMaxDepth = 2000;

private:
    std::unique_lock<std::recursive_mutex> lock_;
    const NodeBase& node_;
    Activity activity_;
};

} // namespace impl
} // namespace GenApi
