#pragma once
// IntConverter: an integer view of another node through a pair of formulas.

#include "core/ConverterCore.h"
#include "core/IntegerBase.h"

namespace GenApi {
namespace impl {

class IntConverterNode : public IntegerBase {
public:
    using IntegerBase::IntegerBase;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return core_.accessMode(); }
    int64_t readValue(bool ignoreCache) override { return core_.read(Formula::Mode::Integer, ignoreCache).asInt(); }
    void writeValue(int64_t value, bool verify) override { core_.write(Number::ofInt(value), Formula::Mode::Integer, verify); }
    int64_t minValue() override;
    int64_t maxValue() override;

private:
    ConverterCore core_;
};

} // namespace impl
} // namespace GenApi
