#pragma once
// IntReg: a signed or unsigned integer of 1 to 8 bytes in a register.

#include "core/IntegerBase.h"
#include "core/RegisterNodeBase.h"

namespace GenApi {
namespace impl {

class IntRegNode : public RegisterNodeBase<IntegerBase> {
public:
    using RegisterNodeBase<IntegerBase>::RegisterNodeBase;

protected:
    int64_t readValue(bool ignoreCache) override;
    void writeValue(int64_t value, bool verify) override;
    int64_t minValue() override;
    int64_t maxValue() override;
};

/// Smallest and largest value of an integer of that many bits.
int64_t bitFieldMin(unsigned bits, ESign sign);
int64_t bitFieldMax(unsigned bits, ESign sign);
/// Sign-extends the low bits of a value.
int64_t signExtend(uint64_t value, unsigned bits);

} // namespace impl
} // namespace GenApi
