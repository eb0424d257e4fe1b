#pragma once
// IntSwissKnife: a read-only integer value computed by a formula. Its variables are integers: a
// variable that refers to a floating-point node enters the formula truncated toward zero. It is not
// available while one of its variables cannot be read.

#include "core/FormulaVariables.h"
#include "core/IntegerBase.h"

namespace GenApi {
namespace impl {

class IntSwissKnifeNode : public IntegerBase {
public:
    using IntegerBase::IntegerBase;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return variables_.readable() ? RO : NA; }
    int64_t readValue(bool ignoreCache) override;
    void writeValue(int64_t, bool) override;

private:
    FormulaVariables variables_;
    Formula formula_;
};

} // namespace impl
} // namespace GenApi
