#pragma once
// Register: raw bytes; as text they are hexadecimal digits, two per byte in address order.

#include "core/RegisterNodeBase.h"

namespace GenApi {
namespace impl {

class RegisterNode : public RegisterNodeBase<ValueNode<IRegister>> {
public:
    using RegisterNodeBase<ValueNode<IRegister>>::RegisterNodeBase;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIRegister; }
    gcstring ToString(bool verify = false, bool ignoreCache = false) override;
    void FromString(const gcstring& value, bool verify = true) override;
};

} // namespace impl
} // namespace GenApi
