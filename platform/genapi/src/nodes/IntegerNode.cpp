#include "nodes/IntegerNode.h"

#include "core/ValueAccess.h"

namespace GenApi {
namespace impl {

void IntegerNode::load(const Props& props, LoadContext& ctx) {
    IntegerBase::load(props, ctx);
    source_.load(*this, props, ctx, false);
    if (!source_.defined()) fail("has neither Value, pValue nor pIndex");
    loadNum(props, "Min", "pMin", min_, ctx);
    loadNum(props, "Max", "pMax", max_, ctx);
    loadNum(props, "Inc", "pInc", inc_, ctx);
}

int64_t IntegerNode::readValue(bool ignoreCache) {
    const Number n = source_.read(ignoreCache);
    return n.isFloat ? roundToInt(n.d) : n.i;
}

int64_t IntegerNode::minValue() {
    if (min_.present()) return readInt(min_, false);
    NodeBase* p = source_.pointer();
    return p ? intMin(p) : INT64_MIN;
}

int64_t IntegerNode::maxValue() {
    if (max_.present()) return readInt(max_, false);
    NodeBase* p = source_.pointer();
    return p ? intMax(p) : INT64_MAX;
}

int64_t IntegerNode::incValue() {
    if (inc_.present()) return readInt(inc_, false);
    NodeBase* p = source_.pointer();
    return p ? intInc(p) : 1;
}

} // namespace impl
} // namespace GenApi
