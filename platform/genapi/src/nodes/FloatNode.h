#pragma once
// Float: a value held in the node map, taken from another node, or chosen by an index,
// with constant or node-given limits.

#include "core/FloatBase.h"
#include "core/ValueSource.h"

namespace GenApi {
namespace impl {

class FloatNode : public FloatBase {
public:
    using FloatBase::FloatBase;
    void load(const Props& props, LoadContext& ctx) override;
    bool HasInc() override { return inc_.present(); }
    double GetInc() override;

protected:
    EAccessMode ownAccessMode() const override { return source_.accessMode(); }
    double readValue(bool ignoreCache) override { return source_.read(ignoreCache).asDouble(); }
    void writeValue(double value, bool verify) override { source_.write(Number::ofFloat(value), verify); }
    double minValue() override;
    double maxValue() override;

private:
    ValueSource source_;
    NumProp min_, max_, inc_;
};

} // namespace impl
} // namespace GenApi
