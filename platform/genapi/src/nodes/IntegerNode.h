#pragma once
// Integer: a value held in the node map, taken from another node, or chosen by an index,
// with constant or node-given minimum, maximum and increment.

#include "core/IntegerBase.h"
#include "core/ValueSource.h"

namespace GenApi {
namespace impl {

class IntegerNode : public IntegerBase {
public:
    using IntegerBase::IntegerBase;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return source_.accessMode(); }
    int64_t readValue(bool ignoreCache) override;
    void writeValue(int64_t value, bool verify) override { source_.write(Number::ofInt(value), verify); }
    int64_t minValue() override;
    int64_t maxValue() override;
    int64_t incValue() override;

private:
    ValueSource source_;
    NumProp min_, max_, inc_;
};

} // namespace impl
} // namespace GenApi
