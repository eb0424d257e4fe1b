#pragma once
// SwissKnife: a read-only floating-point value computed by a formula; not available while one of
// its variables cannot be read.

#include "core/FloatBase.h"
#include "core/FormulaVariables.h"

namespace GenApi {
namespace impl {

class SwissKnifeNode : public FloatBase {
public:
    using FloatBase::FloatBase;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return variables_.readable() ? RO : NA; }
    double readValue(bool ignoreCache) override;
    void writeValue(double, bool) override;

private:
    FormulaVariables variables_;
    Formula formula_;
};

} // namespace impl
} // namespace GenApi
