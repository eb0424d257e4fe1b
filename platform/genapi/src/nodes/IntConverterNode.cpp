#include "nodes/IntConverterNode.h"

namespace GenApi {
namespace impl {

void IntConverterNode::load(const Props& props, LoadContext& ctx) {
    IntegerBase::load(props, ctx);
    core_.load(*this, props, ctx);
}

int64_t IntConverterNode::minValue() {
    Number lo, hi;
    return core_.range(Formula::Mode::Integer, lo, hi) ? lo.asInt() : INT64_MIN;
}

int64_t IntConverterNode::maxValue() {
    Number lo, hi;
    return core_.range(Formula::Mode::Integer, lo, hi) ? hi.asInt() : INT64_MAX;
}

} // namespace impl
} // namespace GenApi
