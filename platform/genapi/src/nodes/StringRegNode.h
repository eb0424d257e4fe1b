#pragma once
// StringReg: a text of at most Length bytes in a register, ended by a zero byte when shorter.

#include "core/RegisterNodeBase.h"

#include <GenApi/IString.h>

namespace GenApi {
namespace impl {

class StringRegNode : public RegisterNodeBase<ValueNode<IString>> {
public:
    using RegisterNodeBase<ValueNode<IString>>::RegisterNodeBase;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIString; }
    void SetValue(const gcstring& value, bool verify = true) override;
    gcstring GetValue(bool verify = false, bool ignoreCache = false) override;
    int64_t GetMaxLength() override;
    gcstring ToString(bool verify = false, bool ignoreCache = false) override { return GetValue(verify, ignoreCache); }
    void FromString(const gcstring& value, bool verify = true) override { SetValue(value, verify); }
};

} // namespace impl
} // namespace GenApi
