#include "nodes/EnumerationNode.h"

#include "core/LoadContext.h"
#include "nodes/EnumEntryNode.h"

namespace GenApi {
namespace impl {

namespace {
bool available(EnumEntryNode* e) {
    const EAccessMode m = e->GetAccessMode();
    return m != NI && m != NA;
}
} // namespace

void EnumerationNode::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    source_.load(*this, props, ctx, false);
    if (!source_.defined()) fail("has neither Value nor pValue");
    for (pugi::xml_node c : props.element().children("EnumEntry")) {
        auto* entry = static_cast<EnumEntryNode*>(ctx.createEnumEntry(c, name_));
        entries_.push_back(entry);
        entry->addInvalidation(this);
    }
}

void EnumerationNode::GetSymbolics(StringList_t& symbolics) {
    CallGuard guard(*this);
    symbolics.clear();
    for (EnumEntryNode* e : entries_)
        if (available(e)) symbolics.push_back(e->GetSymbolic());
}

void EnumerationNode::GetEntries(NodeList_t& entries) {
    CallGuard guard(*this);
    entries.assign(entries_.begin(), entries_.end());
}

int64_t EnumerationNode::GetIntValue(bool /*verify*/, bool ignoreCache) {
    CallGuard guard(*this);
    requireReadable();
    const Number n = source_.read(ignoreCache);
    return n.isFloat ? static_cast<int64_t>(n.d) : n.i;
}

void EnumerationNode::SetIntValue(int64_t value, bool verify) {
    CallGuard guard(*this);
    requireWritable();
    if (verify) {
        EnumEntryNode* entry = nullptr;
        for (EnumEntryNode* e : entries_)
            if (e->GetValue() == value) entry = e;
        if (!entry)
            throw GenICam::OutOfRangeException("Enumeration '" + name_ + "' has no entry of value " + std::to_string(value));
        if (!available(entry))
            throw GenICam::AccessException("Entry '" + entry->GetSymbolic().str() + "' of enumeration '" + name_ +
                                           "' is not available");
    }
    source_.write(Number::ofInt(value), verify);
}

IEnumEntry* EnumerationNode::GetEntryByName(const gcstring& symbolic) {
    CallGuard guard(*this);
    for (EnumEntryNode* e : entries_)
        if (e->GetSymbolic() == symbolic) return e;
    return nullptr;
}

IEnumEntry* EnumerationNode::GetEntry(int64_t value) {
    CallGuard guard(*this);
    for (EnumEntryNode* e : entries_)
        if (e->GetValue() == value) return e;
    return nullptr;
}

IEnumEntry* EnumerationNode::GetCurrentEntry(bool verify, bool ignoreCache) {
    CallGuard guard(*this);
    return GetEntry(GetIntValue(verify, ignoreCache));
}

gcstring EnumerationNode::ToString(bool verify, bool ignoreCache) {
    CallGuard guard(*this);
    const int64_t value = GetIntValue(verify, ignoreCache);
    IEnumEntry* entry = GetEntry(value);
    if (!entry)
        throw GenICam::OutOfRangeException("Enumeration '" + name_ + "' has no entry of the current value " +
                                           std::to_string(value));
    return entry->GetSymbolic();
}

void EnumerationNode::FromString(const gcstring& value, bool verify) {
    CallGuard guard(*this);
    IEnumEntry* entry = GetEntryByName(value);
    if (!entry)
        throw GenICam::InvalidArgumentException("Enumeration '" + name_ + "' has no entry '" + value.str() + "'");
    SetIntValue(entry->GetValue(), verify);
}

} // namespace impl
} // namespace GenApi
