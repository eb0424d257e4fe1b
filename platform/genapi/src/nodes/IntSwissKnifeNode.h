#pragma once
// IntSwissKnife: a read-only integer value computed by a formula.

#include "core/FormulaVariables.h"
#include "core/IntegerBase.h"

namespace GenApi {
namespace impl {

class IntSwissKnifeNode : public IntegerBase {
public:
    using IntegerBase::IntegerBase;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return RO; }
    int64_t readValue(bool ignoreCache) override;
    void writeValue(int64_t, bool) override;

private:
    FormulaVariables variables_;
    Formula formula_;
};

} // namespace impl
} // namespace GenApi
