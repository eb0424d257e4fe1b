#pragma once
// Enumeration: an integer value with named entries, each of which may be implemented and available or not.

#include "core/ValueMemo.h"
#include "core/ValueNode.h"
#include "core/ValueSource.h"

#include <GenApi/IEnumeration.h>

#include <vector>

namespace GenApi {
namespace impl {

class EnumEntryNode;

class EnumerationNode : public ValueNode<IEnumeration> {
public:
    using ValueNode<IEnumeration>::ValueNode;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumeration; }
    void GetSymbolics(StringList_t& symbolics) override;
    void GetEntries(NodeList_t& entries) override;
    void SetIntValue(int64_t value, bool verify = true) override;
    int64_t GetIntValue(bool verify = false, bool ignoreCache = false) override;
    IEnumEntry* GetEntryByName(const gcstring& symbolic) override;
    IEnumEntry* GetEntry(int64_t value) override;
    IEnumEntry* GetCurrentEntry(bool verify = false, bool ignoreCache = false) override;
    gcstring ToString(bool verify = false, bool ignoreCache = false) override;
    void FromString(const gcstring& value, bool verify = true) override;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return source_.accessMode(); }

private:
    EnumEntryNode* entryByName(const gcstring& symbolic) const;

    ValueSource source_;
    ValueMemo<Number> memo_;
    std::vector<EnumEntryNode*> entries_;
};

} // namespace impl
} // namespace GenApi
