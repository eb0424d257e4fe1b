#pragma once
// The conversion of Converter and IntConverter: FormulaFrom turns the value of the pValue node
// (TO) into the converter's value, FormulaTo turns a converter value (FROM) into the value written.

#include "core/FormulaVariables.h"

#include <GenApi/Types.h>

#include <utility>

namespace GenApi {
namespace impl {

class ConverterCore {
public:
    void load(NodeBase& owner, const Props& props, LoadContext& ctx);

    EAccessMode accessMode() const;
    Number read(Formula::Mode mode, bool ignoreCache) const;
    void write(const Number& value, Formula::Mode mode, bool verify) const;
    /// The converted limits of the pValue node, lower first; false when they cannot be computed.
    bool range(Formula::Mode mode, Number& lo, Number& hi) const;

private:
    Number convertFrom(const Number& to, Formula::Mode mode, bool ignoreCache) const;

    NodeBase* owner_ = nullptr;
    FormulaVariables variables_;
    Formula to_;
    Formula from_;
    Ref pValue_;
    ESlope slope_ = Automatic;
};

} // namespace impl
} // namespace GenApi
