#include "nodes/BooleanNode.h"

#include "core/NodeMapImpl.h"
#include "core/Parse.h"

#include <algorithm>
#include <cctype>

namespace GenApi {
namespace impl {

void BooleanNode::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    source_.load(*this, props, ctx, false);
    if (!source_.defined()) fail("has neither Value nor pValue");
    if (props.has("OnValue")) on_ = parseInt(props.text("OnValue"), name_, "OnValue");
    if (props.has("OffValue")) off_ = parseInt(props.text("OffValue"), name_, "OffValue");
}

bool BooleanNode::GetValue(bool verify, bool ignoreCache) const {
    CallGuard guard(*this, Activity::Value);
    requireReadable();
    const Number n = memo_.get(map_, ignoreCache, [&] { return source_.read(ignoreCache); });
    const int64_t v = n.isFloat ? static_cast<int64_t>(n.d) : n.i;
    if (v == on_) return true;
    if (v == off_ || !verify) return false;
    throw GenICam::OutOfRangeException("Node '" + name_ + "': value " + std::to_string(v) +
                                       " is neither the on value nor the off value");
}

void BooleanNode::SetValue(bool value, bool verify) {
    CallGuard guard(*this);
    requireWritable();
    source_.write(Number::ofInt(value ? on_ : off_), verify);
}

gcstring BooleanNode::ToString(bool verify, bool ignoreCache) { return GetValue(verify, ignoreCache) ? "1" : "0"; }

void BooleanNode::FromString(const gcstring& value, bool verify) {
    std::string t = value.str();
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (t == "1" || t == "true") return SetValue(true, verify);
    if (t == "0" || t == "false") return SetValue(false, verify);
    throw GenICam::InvalidArgumentException("Node '" + name_ + "': '" + value.str() + "' is no boolean value");
}

} // namespace impl
} // namespace GenApi
