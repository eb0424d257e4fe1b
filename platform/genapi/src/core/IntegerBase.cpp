/*
 * Wraps the value hooks of the concrete integer nodes in locking, access checks, range and
 * increment checks and caching. Each numeric entry point builds a CallGuard before it calls a
 * hook, so limits and value are handled under one hold of the map's lock. The text methods rely on
 * GetValue and SetValue for their checks.
 */
#include "core/IntegerBase.h"

#include "core/NodeMapImpl.h"
#include "core/Parse.h"
#include "core/Range.h"

namespace GenApi {
namespace impl {

void IntegerBase::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    if (props.has("Representation")) representation_ = parseRepresentation(props.text("Representation"));
    unit_ = props.text("Unit");
}

int64_t IntegerBase::GetValue(bool /*verify*/, bool ignoreCache) {
    CallGuard guard(*this, Activity::Value);
    requireReadable();
    return memo_.get(map_, ignoreCache, [&] { return readValue(ignoreCache); });
}

void IntegerBase::SetValue(int64_t value, bool verify) {
    // Carries no activity, so reading this node's own value during the write does not count as a
    // cycle.
    CallGuard guard(*this);
    requireWritable();
    if (verify) {
        const int64_t lo = minValue();
        const int64_t hi = maxValue();
        const int64_t inc = incValue();
        requireInRange(name_, value, lo, hi);
        // Unsigned subtraction keeps the distance exact even from INT64_MIN to INT64_MAX, where a
        // signed one would overflow. With minimum 3 and increment 4, 11 passes (8 % 4 is 0) and 12
        // fails (9 % 4 is 1). Increments of 1 or less skip the test, which also avoids division by
        // zero.
        if (inc > 1 && (static_cast<uint64_t>(value) - static_cast<uint64_t>(lo)) % static_cast<uint64_t>(inc) != 0)
            throw GenICam::OutOfRangeException("Value " + std::to_string(value) + " of node '" + name_ +
                                               "' is not the minimum " + std::to_string(lo) + " plus a multiple of the increment " +
                                               std::to_string(inc));
    }
    writeValue(value, verify);
}

int64_t IntegerBase::GetMin() {
    CallGuard guard(*this);
    return minValue();
}

int64_t IntegerBase::GetMax() {
    CallGuard guard(*this);
    return maxValue();
}

int64_t IntegerBase::GetInc() {
    CallGuard guard(*this);
    const int64_t inc = incValue();
    // A computed increment of zero or less is reported as 1, in line with SetValue, which then
    // accepts any step.
    return inc < 1 ? 1 : inc;
}

gcstring IntegerBase::ToString(bool verify, bool ignoreCache) {
    return formatInt(GetValue(verify, ignoreCache), representation_);
}

void IntegerBase::FromString(const gcstring& value, bool verify) {
    int64_t v = 0;
    if (!parseIntText(value.str(), representation_, v))
        throw GenICam::InvalidArgumentException("Node '" + name_ + "': '" + value.str() + "' is no integer value");
    SetValue(v, verify);
}

} // namespace impl
} // namespace GenApi
