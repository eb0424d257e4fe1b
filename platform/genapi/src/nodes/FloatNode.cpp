#include "nodes/FloatNode.h"

#include "core/ValueAccess.h"

namespace GenApi {
namespace impl {

void FloatNode::load(const Props& props, LoadContext& ctx) {
    FloatBase::load(props, ctx);
    source_.load(*this, props, ctx, true);
    if (!source_.defined()) fail("has neither Value, pValue nor pIndex");
    loadNum(props, "Min", "pMin", min_, ctx, true);
    loadNum(props, "Max", "pMax", max_, ctx, true);
    loadNum(props, "Inc", "pInc", inc_, ctx, true);
}

double FloatNode::GetInc() {
    CallGuard guard(*this);
    return inc_.present() ? readFloat(inc_, false) : 0.0;
}

double FloatNode::minValue() {
    if (min_.present()) return readFloat(min_, false);
    NodeBase* p = source_.pointer();
    return p ? floatMin(p) : -DBL_MAX;
}

double FloatNode::maxValue() {
    if (max_.present()) return readFloat(max_, false);
    NodeBase* p = source_.pointer();
    return p ? floatMax(p) : DBL_MAX;
}

} // namespace impl
} // namespace GenApi
