#pragma once
// Converter: a floating-point view of another node through a pair of formulas.

#include "core/ConverterCore.h"
#include "core/FloatBase.h"

namespace GenApi {
namespace impl {

class ConverterNode : public FloatBase {
public:
    using FloatBase::FloatBase;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return core_.accessMode(); }
    double readValue(bool ignoreCache) override { return core_.read(Formula::Mode::Float, ignoreCache).asDouble(); }
    void writeValue(double value, bool verify) override { core_.write(Number::ofFloat(value), Formula::Mode::Float, verify); }
    double minValue() override;
    double maxValue() override;

private:
    ConverterCore core_;
};

} // namespace impl
} // namespace GenApi
