#include "nodes/EnumerationNode.h"

#include "core/LoadContext.h"
#include "core/NodeMapImpl.h"
#include "nodes/EnumEntryNode.h"

namespace GenApi {
namespace impl {

namespace {
bool available(EnumEntryNode* e) {
    const EAccessMode m = e->GetAccessMode();
    return m != NI && m != NA;
}
// An entry that is not implemented is no part of the enumeration: it matches no value.
bool implemented(EnumEntryNode* e) { return e->GetAccessMode() != NI; }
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
    CallGuard guard(*this, Activity::Value);
    requireReadable();
    const Number n = memo_.get(map_, ignoreCache, [&] { return source_.read(ignoreCache); });
    return n.isFloat ? static_cast<int64_t>(n.d) : n.i;
}

void EnumerationNode::SetIntValue(int64_t value, bool verify) {
    CallGuard guard(*this);
    requireWritable();
    if (verify) {
        // Entries may share a value; the value may be written when one of them is available.
        EnumEntryNode* entry = nullptr;
        for (EnumEntryNode* e : entries_) {
            if (e->GetValue() != value || !implemented(e)) continue;
            if (!entry) entry = e;
            if (available(e)) {
                entry = e;
                break;
            }
        }
        if (!entry)
            throw GenICam::OutOfRangeException("Enumeration '" + name_ + "' has no entry of value " + std::to_string(value));
        if (!available(entry))
            throw GenICam::AccessException("Entry '" + entry->GetSymbolic().str() + "' of enumeration '" + name_ +
                                           "' is not available");
    }
    source_.write(Number::ofInt(value), verify);
}

EnumEntryNode* EnumerationNode::entryByName(const gcstring& symbolic) const {
    for (EnumEntryNode* e : entries_)
        if (e->GetSymbolic() == symbolic) return e;
    return nullptr;
}

IEnumEntry* EnumerationNode::GetEntryByName(const gcstring& symbolic) {
    CallGuard guard(*this);
    return entryByName(symbolic);
}

IEnumEntry* EnumerationNode::GetEntry(int64_t value) {
    CallGuard guard(*this);
    for (EnumEntryNode* e : entries_)
        if (e->GetValue() == value && implemented(e)) return e;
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
    EnumEntryNode* entry = entryByName(value);
    if (!entry)
        throw GenICam::InvalidArgumentException("Enumeration '" + name_ + "' has no entry '" + value.str() + "'");
    // Another entry of the same value must not stand in for one that is not available.
    if (!available(entry))
        throw GenICam::AccessException("Entry '" + value.str() + "' of enumeration '" + name_ + "' is not available");
    SetIntValue(entry->GetValue(), verify);
}

} // namespace impl
} // namespace GenApi
