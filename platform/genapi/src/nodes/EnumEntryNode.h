#pragma once
// EnumEntry: one named value of an enumeration.

#include "core/ValueNode.h"

#include <GenApi/IEnumEntry.h>

namespace GenApi {
namespace impl {

class EnumEntryNode : public ValueNode<IEnumEntry> {
public:
    using ValueNode<IEnumEntry>::ValueNode;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumEntry; }
    int64_t GetValue() override { return value_; }
    gcstring GetSymbolic() const override { return symbolic_; }
    double GetNumericValue() override { return hasNumeric_ ? numeric_ : static_cast<double>(value_); }
    bool IsSelfClearing() override { return selfClearing_; }
    gcstring ToString(bool, bool) override { return symbolic_; }
    void FromString(const gcstring&, bool) override;
    void load(const Props& props, LoadContext& ctx) override;
    void setSymbolic(const std::string& symbolic) { symbolic_ = symbolic; }

protected:
    EAccessMode ownAccessMode() const override { return RO; }

private:
    std::string symbolic_;
    int64_t value_ = 0;
    bool hasNumeric_ = false;
    double numeric_ = 0.0;
    bool selfClearing_ = false;
};

} // namespace impl
} // namespace GenApi
