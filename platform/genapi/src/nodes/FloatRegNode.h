#pragma once
// FloatReg: an IEEE 754 number of 4 or 8 bytes in a register.

#include "core/FloatBase.h"
#include "core/RegisterNodeBase.h"

namespace GenApi {
namespace impl {

class FloatRegNode : public RegisterNodeBase<FloatBase> {
public:
    using RegisterNodeBase<FloatBase>::RegisterNodeBase;

protected:
    double readValue(bool ignoreCache) override;
    void writeValue(double value, bool verify) override;
};

} // namespace impl
} // namespace GenApi
