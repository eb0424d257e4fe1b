/*
 * Parses a formula at load time and evaluates it in floating-point mode on each read, while writes
 * are refused.
 */
#include "nodes/SwissKnifeNode.h"

namespace GenApi {
namespace impl {

void SwissKnifeNode::load(const Props& props, LoadContext& ctx) {
    FloatBase::load(props, ctx);
    // The variables come first because parsing the formula goes through them.
    variables_.load(*this, props, ctx);
    if (!props.has("Formula")) fail("has no Formula");
    formula_ = variables_.parse(props.text("Formula"), {});
}

double SwissKnifeNode::readValue(bool ignoreCache) {
    return variables_.evaluate(formula_, Formula::Mode::Float, ignoreCache).asDouble();
}

void SwissKnifeNode::writeValue(double, bool) {
    throw GenICam::AccessException("Node '" + name_ + "' is a formula and cannot be written");
}

} // namespace impl
} // namespace GenApi
