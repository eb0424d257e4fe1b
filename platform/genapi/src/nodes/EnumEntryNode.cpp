#include "nodes/EnumEntryNode.h"

#include "core/Parse.h"

namespace GenApi {
namespace impl {

void EnumEntryNode::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    if (!props.has("Value")) fail("has no Value");
    value_ = parseInt(props.text("Value"), name_, "Value");
    if (props.has("Symbolic")) symbolic_ = props.text("Symbolic");
    if (props.has("NumericValue")) {
        hasNumeric_ = true;
        numeric_ = parseFloat(props.text("NumericValue"), name_, "NumericValue");
    }
    selfClearing_ = props.text("IsSelfClearing") == "Yes";
}

void EnumEntryNode::FromString(const gcstring&, bool) {
    throw GenICam::AccessException("Node '" + name_ + "' is an enumeration entry and cannot be written");
}

} // namespace impl
} // namespace GenApi
