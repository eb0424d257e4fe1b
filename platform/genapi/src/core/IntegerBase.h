/*
 * Gives integer nodes one public implementation over protected hooks that the concrete kinds fill
 * in. The hooks run while the caller's CallGuard holds the map's lock, and reading and writing
 * follow an access check.
 */
#pragma once
// What every integer node kind shares: access checks, range verification and text conversion.

#include "core/ValueMemo.h"
#include "core/ValueNode.h"

#include <GenApi/IInteger.h>

namespace GenApi {
namespace impl {

// A derived class must supply readValue and writeValue; without further overrides it takes the
// whole int64_t range in steps of 1.
class IntegerBase : public ValueNode<IInteger> {
public:
    using ValueNode<IInteger>::ValueNode;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIInteger; }
    int64_t GetValue(bool verify = false, bool ignoreCache = false) override;
    void SetValue(int64_t value, bool verify = true) override;
    int64_t GetMin() override;
    int64_t GetMax() override;
    int64_t GetInc() override;
    EIncMode GetIncMode() override { return fixedIncrement; }
    ERepresentation GetRepresentation() override { return representation_; }
    gcstring GetUnit() const override { return unit_; }
    gcstring ToString(bool verify = false, bool ignoreCache = false) override;
    void FromString(const gcstring& value, bool verify = true) override;

    void load(const Props& props, LoadContext& ctx) override;

protected:
    virtual int64_t readValue(bool ignoreCache) = 0;
    virtual void writeValue(int64_t value, bool verify) = 0;
    virtual int64_t minValue() { return INT64_MIN; }
    virtual int64_t maxValue() { return INT64_MAX; }
    // May return less than 1, for instance from a computed increment: GetInc and SetValue both
    // treat that as 1.
    virtual int64_t incValue() { return 1; }

    ERepresentation representation_ = PureNumber;
    std::string unit_;

private:
    // Private, so a derived class reaches the cached value only through GetValue and its checks.
    ValueMemo<int64_t> memo_;
};

} // namespace impl
} // namespace GenApi
