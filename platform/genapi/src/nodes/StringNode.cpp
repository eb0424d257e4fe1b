/*
 * Serves a text either from the node's own value_ or by forwarding to another string node, as
 * load() decides once through local_.
 */
#include "nodes/StringNode.h"

#include "core/LoadContext.h"

namespace GenApi {
namespace impl {

void StringNode::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    // pValue wins when both properties are present; the node then keeps no text of its own.
    if (props.has("pValue")) {
        loadRef(props, "pValue", pValue_, ctx);
    } else if (props.has("Value")) {
        local_ = true;
        value_ = props.text("Value");
    } else {
        fail("has neither Value nor pValue");
    }
}

void StringNode::finish() {
    // Checks the kind of the referenced node once here, because the accessors call through
    // target() without testing it for null.
    if (pValue_.set() && !target()) fail("pValue '" + pValue_.name + "' is no string node");
}

IString* StringNode::target() const { return dynamic_cast<IString*>(pValue_.node); }

EAccessMode StringNode::ownAccessMode() const { return local_ ? RW : pValue_.node->GetAccessMode(); }

gcstring StringNode::GetValue(bool verify, bool ignoreCache) {
    CallGuard guard(*this, Activity::Value);
    requireReadable();
    return local_ ? gcstring(value_) : target()->GetValue(verify, ignoreCache);
}

void StringNode::SetValue(const gcstring& value, bool verify) {
    CallGuard guard(*this);
    requireWritable();
    if (!local_) return target()->SetValue(value, verify);
    value_ = value.str();
    // Only a change of the local text gets here; the forwarding branch has already returned.
    notifyChanged();
}

int64_t StringNode::GetMaxLength() {
    CallGuard guard(*this);
    return local_ ? INT64_MAX : target()->GetMaxLength();
}

} // namespace impl
} // namespace GenApi
