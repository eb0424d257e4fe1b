/*
 * Splits a float node into a public interface, implemented once, and protected hooks that a
 * concrete kind fills in. The hooks are called with the guard already held and, for reading and
 * writing, after the access check.
 */
#pragma once
// What every float node kind shares: access checks, range verification and text conversion.

#include "core/ValueMemo.h"
#include "core/ValueNode.h"

#include <GenApi/IFloat.h>

#include <cfloat>

namespace GenApi {
namespace impl {

// A derived class must supply readValue and writeValue; the limit hooks have defaults that span
// the finite doubles.
class FloatBase : public ValueNode<IFloat> {
public:
    using ValueNode<IFloat>::ValueNode;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIFloat; }
    double GetValue(bool verify = false, bool ignoreCache = false) override;
    void SetValue(double value, bool verify = true) override;
    double GetMin() override;
    double GetMax() override;
    bool HasInc() override { return false; }
    // Follows the virtual HasInc, so a kind that overrides HasInc gets a matching mode; it must
    // then override GetInc too.
    EIncMode GetIncMode() override { return HasInc() ? fixedIncrement : noIncrement; }
    double GetInc() override { return 0.0; }
    ERepresentation GetRepresentation() override { return representation_; }
    gcstring GetUnit() const override { return unit_; }
    EDisplayNotation GetDisplayNotation() const override { return notation_; }
    int64_t GetDisplayPrecision() const override { return precision_; }
    gcstring ToString(bool verify = false, bool ignoreCache = false) override;
    void FromString(const gcstring& value, bool verify = true) override;

    void load(const Props& props, LoadContext& ctx) override;

protected:
    virtual double readValue(bool ignoreCache) = 0;
    virtual void writeValue(double value, bool verify) = 0;
    // The lowest finite double is -DBL_MAX; DBL_MIN is the smallest positive normal one.
    virtual double minValue() { return -DBL_MAX; }
    virtual double maxValue() { return DBL_MAX; }

    ERepresentation representation_ = PureNumber;
    std::string unit_;
    EDisplayNotation notation_ = fnAutomatic;
    // Kept as the document gives it; ToString turns a negative value into 6 and caps it at 30.
    int64_t precision_ = 6;

private:
    ValueMemo<double> memo_;
};

} // namespace impl
} // namespace GenApi
