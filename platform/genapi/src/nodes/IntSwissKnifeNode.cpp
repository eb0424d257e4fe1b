#include "nodes/IntSwissKnifeNode.h"

namespace GenApi {
namespace impl {

void IntSwissKnifeNode::load(const Props& props, LoadContext& ctx) {
    IntegerBase::load(props, ctx);
    variables_.load(*this, props, ctx, true);
    if (!props.has("Formula")) fail("has no Formula");
    formula_ = variables_.parse(props.text("Formula"), {});
}

int64_t IntSwissKnifeNode::readValue(bool ignoreCache) {
    return variables_.evaluate(formula_, Formula::Mode::Integer, ignoreCache).asInt();
}

void IntSwissKnifeNode::writeValue(int64_t, bool) {
    throw GenICam::AccessException("Node '" + name_ + "' is a formula and cannot be written");
}

} // namespace impl
} // namespace GenApi
