/*
 * Maps text onto a register of fixed length: reading cuts at the first zero byte, writing pads
 * with zeros.
 */
#include "nodes/StringRegNode.h"

#include <algorithm>

namespace GenApi {
namespace impl {

gcstring StringRegNode::GetValue(bool /*verify*/, bool ignoreCache) {
    CallGuard guard(*this, Activity::Value);
    requireReadable();
    const std::vector<uint8_t> bytes = regs_.read(ignoreCache);
    // Without a zero byte the end is the register's end, so a text filling the whole register is
    // returned complete.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return std::string(bytes.begin(), end);
}

void StringRegNode::SetValue(const gcstring& value, bool /*verify*/) {
    CallGuard guard(*this);
    requireWritable();
    const size_t len = static_cast<size_t>(regs_.length());
    if (value.size() > len)
        throw GenICam::OutOfRangeException("Node '" + name_ + "': a text of " + std::to_string(value.size()) +
                                           " bytes does not fit into " + std::to_string(len) + " bytes");
    // The whole register is written, so no tail of a longer earlier text survives: with length 4,
    // "ab" is stored as 61 62 00 00.
    std::vector<uint8_t> bytes(len, 0);
    std::copy(value.c_str(), value.c_str() + value.size(), bytes.begin());
    regs_.write(bytes);
}

int64_t StringRegNode::GetMaxLength() {
    CallGuard guard(*this);
    return regs_.length();
}

} // namespace impl
} // namespace GenApi
