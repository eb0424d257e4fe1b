/*
 * Declares a string node with two sources: local_ selects between value_ and the node behind
 * pValue_, and the text conversions are plain calls of GetValue and SetValue.
 */
#pragma once
// String: a text held in the node map (Value) or in another string node (pValue).

#include "core/ValueNode.h"

#include <GenApi/IString.h>

namespace GenApi {
namespace impl {

class StringNode : public ValueNode<IString> {
public:
    using ValueNode<IString>::ValueNode;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIString; }
    void SetValue(const gcstring& value, bool verify = true) override;
    gcstring GetValue(bool verify = false, bool ignoreCache = false) override;
    int64_t GetMaxLength() override;
    gcstring ToString(bool verify = false, bool ignoreCache = false) override { return GetValue(verify, ignoreCache); }
    void FromString(const gcstring& value, bool verify = true) override { SetValue(value, verify); }
    void load(const Props& props, LoadContext& ctx) override;
    void finish() override;

protected:
    EAccessMode ownAccessMode() const override;

private:
    // The referenced node as a string interface, or null when it is of another kind; not for use
    // while local_ is true.
    IString* target() const;

    // Set by load() when the text lives in value_; otherwise pValue_ is the source.
    bool local_ = false;
    std::string value_;
    Ref pValue_;
};

} // namespace impl
} // namespace GenApi
