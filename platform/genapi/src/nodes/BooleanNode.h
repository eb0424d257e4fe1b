#pragma once
// Boolean: true while the value equals OnValue (default 1); writes OnValue or OffValue (default 0).

#include "core/ValueMemo.h"
#include "core/ValueNode.h"
#include "core/ValueSource.h"

#include <GenApi/IBoolean.h>

namespace GenApi {
namespace impl {

class BooleanNode : public ValueNode<IBoolean> {
public:
    using ValueNode<IBoolean>::ValueNode;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfIBoolean; }
    void SetValue(bool value, bool verify = true) override;
    bool GetValue(bool verify = false, bool ignoreCache = false) const override;
    gcstring ToString(bool verify = false, bool ignoreCache = false) override;
    void FromString(const gcstring& value, bool verify = true) override;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return source_.accessMode(); }

private:
    ValueSource source_;
    int64_t on_ = 1;
    int64_t off_ = 0;
    mutable ValueMemo<Number> memo_;
};

} // namespace impl
} // namespace GenApi
