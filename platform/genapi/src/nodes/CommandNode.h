#pragma once
// Command: writes CommandValue to its value node; done once the node reads a different value.

#include "core/ValueNode.h"
#include "core/ValueSource.h"

#include <GenApi/ICommand.h>

namespace GenApi {
namespace impl {

class CommandNode : public ValueNode<ICommand> {
public:
    using ValueNode<ICommand>::ValueNode;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfICommand; }
    void Execute(bool verify = true) override;
    bool IsDone(bool verify = true) override;
    gcstring ToString(bool verify = false, bool ignoreCache = false) override;
    void FromString(const gcstring& value, bool verify = true) override;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override;

private:
    ValueSource source_;
    NumProp commandValue_;
};

} // namespace impl
} // namespace GenApi
