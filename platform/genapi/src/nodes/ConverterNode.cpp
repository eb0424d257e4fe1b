#include "nodes/ConverterNode.h"

namespace GenApi {
namespace impl {

void ConverterNode::load(const Props& props, LoadContext& ctx) {
    FloatBase::load(props, ctx);
    core_.load(*this, props, ctx);
}

double ConverterNode::minValue() {
    Number lo, hi;
    return core_.range(Formula::Mode::Float, lo, hi) ? lo.asDouble() : -DBL_MAX;
}

double ConverterNode::maxValue() {
    Number lo, hi;
    return core_.range(Formula::Mode::Float, lo, hi) ? hi.asDouble() : DBL_MAX;
}

} // namespace impl
} // namespace GenApi
