#pragma once
// MaskedIntReg (and StructEntry): a bit field of an integer register, given by Bit or by LSB and
// MSB in the bit numbering of the register's byte order (big-endian registers count bit 0 from
// the most significant bit).

#include "nodes/IntRegNode.h"

namespace GenApi {
namespace impl {

class MaskedIntRegNode : public RegisterNodeBase<IntegerBase> {
public:
    using RegisterNodeBase<IntegerBase>::RegisterNodeBase;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    int64_t readValue(bool ignoreCache) override;
    void writeValue(int64_t value, bool verify) override;
    int64_t minValue() override;
    int64_t maxValue() override;

private:
    /// Position of the field's least significant bit in the register value, and its width.
    void field(unsigned& shift, unsigned& width) const;

    int64_t lsb_ = 0;
    int64_t msb_ = 0;
};

} // namespace impl
} // namespace GenApi
