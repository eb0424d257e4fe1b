#include "core/CallGuard.h"

#include "core/NodeBase.h"
#include "core/NodeMapImpl.h"

#include <GenICam/GCException.h>

#include <cstdint>
#include <vector>

#include <pthread.h>

namespace GenApi {
namespace impl {

namespace {

thread_local int t_depth = 0;

// Stack protection beside the nesting bound: frames differ between builds (sanitizers make them
// several times larger) and threads may have small stacks, so a call also stops while this much
// of the calling thread's stack is left.
constexpr uintptr_t kStackReserve = 256 * 1024;

/// The lowest address of this thread's stack, or 0 when it is unknown.
uintptr_t stackLow() {
    thread_local bool known = false;
    thread_local uintptr_t low = 0;
    if (!known) {
        known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* address = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0) low = reinterpret_cast<uintptr_t>(address);
            pthread_attr_destroy(&attr);
        }
    }
    return low;
}

bool stackNearlyFull() {
    const uintptr_t low = stackLow();
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return low != 0 && here < low + kStackReserve;
}

struct Busy {
    const NodeBase* node;
    Activity activity;
};
// The nodes busy with an activity on this thread, innermost last (for the text of a cycle).
thread_local std::vector<Busy> t_busy;

const char* activityName(Activity a) { return a == Activity::Access ? "access mode" : "value"; }

// A chain that reaches a reference cycle of the document (its depth is unknown) is named so: a
// cycle longer than the bound meets the bound before it meets itself.
std::string whyTooDeep(const NodeBase* node) {
    return node && node->referenceDepth() == 0 ? " (the chain reaches a reference cycle of the document)"
                                               : " (a reference chain of the document is too long)";
}

[[noreturn, gnu::noinline, gnu::cold]] void tooDeep(const std::string& where, const NodeBase* node) {
    throw GenICam::LogicalErrorException("Node '" + where + "': references nested deeper than " +
                                         std::to_string(CallGuard::kMaxDepth) + " levels" + whyTooDeep(node));
}

[[noreturn, gnu::noinline, gnu::cold]] void stackExhausted(const std::string& where, const NodeBase* node) {
    throw GenICam::LogicalErrorException("Node '" + where + "': references nested " + std::to_string(t_depth) +
                                         " levels deep leave less than " + std::to_string(kStackReserve / 1024) +
                                         " KiB of the thread's stack" + whyTooDeep(node));
}

void checkDepth(const std::string& where, const NodeBase* node) {
    if (t_depth >= CallGuard::kMaxDepth) tooDeep(where, node);
    if (stackNearlyFull()) stackExhausted(where, node);
}

[[noreturn, gnu::noinline, gnu::cold]] void cycle(const NodeBase& node, Activity activity) {
    size_t from = t_busy.size();
    while (from > 0 && !(t_busy[from - 1].node == &node && t_busy[from - 1].activity == activity)) --from;
    std::vector<std::string> path;
    for (size_t i = from == 0 ? 0 : from - 1; i < t_busy.size(); ++i)
        if (path.empty() || path.back() != t_busy[i].node->name()) path.push_back(t_busy[i].node->name());
    path.push_back(node.name());
    constexpr size_t kShown = 12;
    std::string text;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path.size() > kShown && i == kShown / 2) {
            text += " -> ...";
            i = path.size() - kShown / 2;
        }
        text += (text.empty() ? "" : " -> ") + path[i];
    }
    throw GenICam::LogicalErrorException("Reference cycle in the document: the " + std::string(activityName(activity)) +
                                         " of node '" + node.name() + "' depends on itself (" + text + ")");
}

} // namespace

void CallGuard::enter(const std::string& where) {
    checkDepth(where, nullptr);
    ++t_depth;
}

void CallGuard::leave() { --t_depth; }

CallGuard::CallGuard(const NodeBase& node, Activity activity)
    : lock_(node.map().mutex()), node_(node), activity_(activity) {
    checkDepth(node.name(), &node);
    // A node whose inputs nest too deeply in the document fails at once, not after the nested calls.
    if (activity != Activity::None && node.referenceDepth() >= kMaxDepth) tooDeep(node.name(), &node);
    const uint8_t bit = static_cast<uint8_t>(activity);
    if (node.busy_ & bit) cycle(node, activity);
    if (activity != Activity::None) t_busy.push_back(Busy{&node, activity});
    node.busy_ = static_cast<uint8_t>(node.busy_ | bit);
    ++t_depth;
    node.map().enterCall();
}

CallGuard::~CallGuard() {
    node_.map().leaveCall();
    --t_depth;
    node_.busy_ = static_cast<uint8_t>(node_.busy_ & ~static_cast<uint8_t>(activity_));
    if (activity_ != Activity::None) t_busy.pop_back();
}

} // namespace impl
} // namespace GenApi
