#include "core/ValueSource.h"

#include "core/LoadContext.h"
#include "core/NodeBase.h"
#include "core/Parse.h"
#include "core/ValueAccess.h"

namespace GenApi {
namespace impl {

namespace {

Number parseNumber(const std::string& text, bool isFloat, const std::string& node, const char* element) {
    if (isFloat) return Number::ofFloat(parseFloat(text, node, element));
    return Number::ofInt(parseInt(text, node, element));
}

} // namespace

void ValueSource::load(NodeBase& owner, const Props& props, LoadContext& ctx, bool isFloat) {
    owner_ = &owner;
    const std::string& name = owner.name();
    if (props.has("pValue")) {
        kind_ = Kind::Pointer;
        pValue_.name = props.text("pValue");
        ctx.link(&owner, pValue_, LinkKind::Value);
    } else if (props.has("pIndex")) {
        kind_ = Kind::Indexed;
        pIndex_.name = props.text("pIndex");
        ctx.link(&owner, pIndex_, LinkKind::Value);
        for (pugi::xml_node c : props.element().children()) {
            const std::string kind = c.name();
            if (kind != "ValueIndexed" && kind != "pValueIndexed") continue;
            Indexed entry;
            entry.index = parseInt(c.attribute("Index").value(), name, "Index");
            indexed_.push_back(entry);
            if (kind == "ValueIndexed") {
                indexed_.back().value.constant = true;
                indexed_.back().value.value = parseNumber(Props::trimmed(c), isFloat, name, "ValueIndexed");
            } else {
                indexed_.back().value.ref.name = Props::trimmed(c);
                ctx.link(&owner, indexed_.back().value.ref, LinkKind::Value);
            }
        }
        if (props.has("pValueDefault")) {
            default_.ref.name = props.text("pValueDefault");
            ctx.link(&owner, default_.ref, LinkKind::Value);
        } else if (props.has("ValueDefault")) {
            default_.constant = true;
            default_.value = parseNumber(props.text("ValueDefault"), isFloat, name, "ValueDefault");
        }
    } else if (props.has("Value")) {
        kind_ = Kind::Local;
        local_ = parseNumber(props.text("Value"), isFloat, name, "Value");
    }
}

template <class Self>
auto ValueSource::select(Self& self, bool ignoreCache) -> decltype(&self.default_) {
    const int64_t index = readInt(self.pIndex_.node, ignoreCache);
    for (auto& e : self.indexed_)
        if (e.index == index) return &e.value;
    if (self.default_.present()) return &self.default_;
    throw GenICam::OutOfRangeException("Node '" + self.owner_->name() + "' has no value for index " + std::to_string(index));
}

const NumProp* ValueSource::selected(bool ignoreCache) const { return select(*this, ignoreCache); }

NodeBase* ValueSource::target(bool ignoreCache) const {
    switch (kind_) {
    case Kind::Pointer: return pValue_.node;
    case Kind::Indexed: return selected(ignoreCache)->ref.node;
    default: return nullptr;
    }
}

EAccessMode ValueSource::accessMode() const {
    switch (kind_) {
    case Kind::None: return NA;
    case Kind::Local: return RW;
    case Kind::Pointer: return pValue_.node->GetAccessMode();
    case Kind::Indexed: break;
    }
    const EAccessMode indexMode = pIndex_.node->GetAccessMode();
    if (indexMode != RO && indexMode != RW) return indexMode == NI ? NI : NA;
    try {
        const NumProp* p = selected(false);
        return p->ref.set() ? p->ref.node->GetAccessMode() : RW;
    } catch (const GenICam::OutOfRangeException&) {
        return NA;
    }
}

Number ValueSource::read(bool ignoreCache) const {
    switch (kind_) {
    case Kind::Local: return local_;
    case Kind::Pointer: return readNumber(pValue_.node, ignoreCache);
    case Kind::Indexed: return readNumber(*selected(ignoreCache), ignoreCache);
    case Kind::None: break;
    }
    throw GenICam::LogicalErrorException("Node '" + owner_->name() + "' has no value");
}

void ValueSource::write(const Number& value, bool verify) {
    NodeBase* node = nullptr;
    switch (kind_) {
    case Kind::Local:
        local_ = value;
        owner_->notifyChanged();
        return;
    case Kind::Pointer: node = pValue_.node; break;
    case Kind::Indexed: {
        // A constant of the table is a value held in the node map like Value.
        NumProp* p = select(*this, false);
        if (p->constant) {
            p->value = value;
            owner_->notifyChanged();
            return;
        }
        node = p->ref.node;
        break;
    }
    case Kind::None: break;
    }
    if (!node) throw GenICam::AccessException("Node '" + owner_->name() + "' is not writable");
    if (value.isFloat) writeFloat(node, value.d, verify);
    else writeInt(node, value.i, verify);
}

} // namespace impl
} // namespace GenApi
