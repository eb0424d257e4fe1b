#include "nodes/CommandNode.h"

#include "core/ValueAccess.h"

namespace GenApi {
namespace impl {

void CommandNode::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    source_.load(*this, props, ctx, false);
    if (!source_.defined()) fail("has neither Value nor pValue");
    loadNum(props, "CommandValue", "pCommandValue", commandValue_, ctx);
    if (!commandValue_.present()) {
        commandValue_.constant = true;
        commandValue_.value = Number::ofInt(1);
    }
}

EAccessMode CommandNode::ownAccessMode() const { return source_.accessMode(); }

void CommandNode::Execute(bool verify) {
    CallGuard guard(*this);
    requireWritable();
    source_.write(Number::ofInt(readInt(commandValue_, false)), verify);
}

bool CommandNode::IsDone(bool /*verify*/) {
    CallGuard guard(*this);
    NodeBase* target = source_.target(false);
    if (!target) return true;
    const EAccessMode mode = target->GetAccessMode();
    if (mode != RO && mode != RW) return true;
    return readInt(target, true) != readInt(commandValue_, false);
}

gcstring CommandNode::ToString(bool, bool) {
    throw GenICam::LogicalErrorException("Node '" + name_ + "' is a command and has no text value");
}

void CommandNode::FromString(const gcstring& value, bool verify) {
    if (value == "1" || value == "Execute" || value == "true") return Execute(verify);
    throw GenICam::InvalidArgumentException("Node '" + name_ + "': '" + value.str() + "' does not execute the command");
}

} // namespace impl
} // namespace GenApi
