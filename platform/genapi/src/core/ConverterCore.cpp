/*
 * Derives a converter's value, access mode and limits from its pValue node and writes back through
 * that same node. load parses both formulas once but records pValue by name only; the pointer
 * stays null until LoadContext::resolve runs, so the other methods need a resolved document. Reads
 * and limits share convertFrom, while writes run the opposite formula.
 */
#include "core/ConverterCore.h"

#include "core/LoadContext.h"
#include "core/NodeBase.h"
#include "core/ValueAccess.h"

namespace GenApi {
namespace impl {

void ConverterCore::load(NodeBase& owner, const Props& props, LoadContext& ctx) {
    owner_ = &owner;
    // Must come before the two parse calls below, which reject a name that is not bound yet.
    variables_.load(owner, props, ctx);
    if (!props.has("pValue")) throw GenICam::LogicalErrorException("Node '" + owner.name() + "' has no pValue");
    if (!props.has("FormulaTo") || !props.has("FormulaFrom"))
        throw GenICam::LogicalErrorException("Node '" + owner.name() + "' needs FormulaTo and FormulaFrom");
    pValue_.name = props.text("pValue");
    ctx.link(&owner, pValue_, LinkKind::Value);
    to_ = variables_.parse(props.text("FormulaTo"), {"FROM"});
    from_ = variables_.parse(props.text("FormulaFrom"), {"TO"});
    const std::string slope = props.text("Slope");
    // Any other text leaves slope_ at Automatic, and range then finds the direction by comparing
    // the converted limits.
    if (slope == "Increasing") slope_ = Increasing;
    else if (slope == "Decreasing") slope_ = Decreasing;
    else if (slope == "Varying") slope_ = Varying;
}

EAccessMode ConverterCore::accessMode() const {
    const EAccessMode mode = pValue_.node->GetAccessMode();
    if (mode == NI || mode == NA) return mode;
    // Both directions evaluate a formula, so one unreadable variable makes even a writable target
    // NA.
    return variables_.readable() ? mode : NA;
}

Number ConverterCore::convertFrom(const Number& to, Formula::Mode mode, bool ignoreCache) const {
    return variables_.evaluate(from_, mode, ignoreCache, {{"TO", to}});
}

Number ConverterCore::read(Formula::Mode mode, bool ignoreCache) const {
    return convertFrom(readNumber(pValue_.node, ignoreCache), mode, ignoreCache);
}

void ConverterCore::write(const Number& value, Formula::Mode mode, bool verify) const {
    const Number raw = variables_.evaluate(to_, mode, false, {{"FROM", value}});
    // The type of the formula's result picks the write call, not the type of the target node.
    if (raw.isFloat) writeFloat(pValue_.node, raw.d, verify);
    else writeInt(pValue_.node, raw.i, verify);
}

bool ConverterCore::range(Formula::Mode mode, Number& lo, Number& hi) const {
    NodeBase* target = pValue_.node;
    try {
        Number a, b;
        if (isFloatNode(target)) {
            a = Number::ofFloat(floatMin(target));
            b = Number::ofFloat(floatMax(target));
        } else {
            a = Number::ofInt(intMin(target));
            b = Number::ofInt(intMax(target));
        }
        // Limits are converted in floating point so that large limits saturate instead of wrapping.
        (void)mode;
        lo = convertFrom(a, Formula::Mode::Float, false);
        hi = convertFrom(b, Formula::Mode::Float, false);
    } catch (const GenICam::GenericException&) {
        // lo may already be overwritten when only the upper limit failed, so a caller must ignore
        // both after false.
        return false;
    }
    // Example: target limits 0 and 100 with FormulaFrom 10-TO give lo 10 and hi -90; unless Slope
    // says Increasing, they are swapped to -90 and 10.
    const bool decreasing = slope_ == Decreasing || (slope_ != Increasing && hi.asDouble() < lo.asDouble());
    if (decreasing) std::swap(lo, hi);
    return true;
}

} // namespace impl
} // namespace GenApi
