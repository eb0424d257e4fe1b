/*
 * Wraps the value hooks of the concrete float nodes in locking, access checks, range checks and
 * caching. Each numeric entry point first builds a CallGuard, which holds the node map's lock
 * until the call returns, and only then calls a hook. The text methods go through GetValue and
 * SetValue and so inherit their checks.
 */
#include "core/FloatBase.h"

#include "core/NodeMapImpl.h"
#include "core/Parse.h"
#include "core/Range.h"

#include <cmath>
#include <cstdio>

namespace GenApi {
namespace impl {

void FloatBase::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    if (props.has("Representation")) representation_ = parseRepresentation(props.text("Representation"));
    unit_ = props.text("Unit");
    if (props.has("DisplayNotation")) notation_ = parseDisplayNotation(props.text("DisplayNotation"));
    if (props.has("DisplayPrecision")) precision_ = parseInt(props.text("DisplayPrecision"), name_, "DisplayPrecision");
}

double FloatBase::GetValue(bool /*verify*/, bool ignoreCache) {
    CallGuard guard(*this, Activity::Value);
    requireReadable();
    // The lambda runs readValue under the guard above, so a node that needs its own value to
    // compute it ends in a cycle error.
    return memo_.get(map_, ignoreCache, [&] { return readValue(ignoreCache); });
}

void FloatBase::SetValue(double value, bool verify) {
    // No activity is given, so a write that reads this node's value on the way is not taken for a
    // cycle.
    CallGuard guard(*this);
    requireWritable();
    if (verify) {
        // Ordered comparisons with NaN are false, so a range test alone could let it pass.
        if (std::isnan(value))
            throw GenICam::OutOfRangeException("Value of node '" + name_ + "' is not a number");
        requireInRange(name_, value, minValue(), maxValue());
    }
    writeValue(value, verify);
}

double FloatBase::GetMin() {
    CallGuard guard(*this);
    return minValue();
}

double FloatBase::GetMax() {
    CallGuard guard(*this);
    return maxValue();
}

gcstring FloatBase::ToString(bool verify, bool ignoreCache) {
    const double v = GetValue(verify, ignoreCache);
    const int precision = static_cast<int>(precision_ < 0 ? 6 : precision_ > 30 ? 30 : precision_);
    const char* format = notation_ == fnFixed ? "%.*f" : notation_ == fnScientific ? "%.*e" : "%.*g";
    // Large enough for the longest case: DBL_MAX in fixed notation has 309 digits, and sign, point
    // and 30 decimals make 341 characters.
    char buf[512];
    std::snprintf(buf, sizeof buf, format, precision, v);
    return buf;
}

void FloatBase::FromString(const gcstring& value, bool verify) {
    double v = 0;
    if (!tryParseFloat(value.str(), v))
        throw GenICam::InvalidArgumentException("Node '" + name_ + "': '" + value.str() + "' is no number");
    SetValue(v, verify);
}

} // namespace impl
} // namespace GenApi
