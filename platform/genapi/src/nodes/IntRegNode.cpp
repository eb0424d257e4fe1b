#include "nodes/IntRegNode.h"

namespace GenApi {
namespace impl {

int64_t bitFieldMin(unsigned bits, ESign sign) {
    if (sign == Unsigned) return 0;
    if (bits >= 64) return INT64_MIN;
    return -static_cast<int64_t>(uint64_t(1) << (bits - 1));
}

int64_t bitFieldMax(unsigned bits, ESign sign) {
    if (bits >= 64 || (sign == Unsigned && bits >= 63)) return INT64_MAX;
    if (sign == Unsigned) return static_cast<int64_t>((uint64_t(1) << bits) - 1);
    return static_cast<int64_t>((uint64_t(1) << (bits - 1)) - 1);
}

int64_t signExtend(uint64_t value, unsigned bits) {
    if (bits >= 64) return static_cast<int64_t>(value);
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    value &= mask;
    if (value & (uint64_t(1) << (bits - 1))) value |= ~mask;
    return static_cast<int64_t>(value);
}

int64_t IntRegNode::readValue(bool ignoreCache) {
    const std::vector<uint8_t> bytes = regs_.read(ignoreCache);
    const uint64_t raw = regs_.decode(bytes);
    const unsigned bits = static_cast<unsigned>(bytes.size() * 8);
    return regs_.sign() == Signed ? signExtend(raw, bits) : static_cast<int64_t>(raw);
}

void IntRegNode::writeValue(int64_t value, bool /*verify*/) {
    const size_t len = static_cast<size_t>(regs_.length());
    regs_.write(regs_.encode(static_cast<uint64_t>(value), len));
}

int64_t IntRegNode::minValue() { return bitFieldMin(static_cast<unsigned>(regs_.length() * 8), regs_.sign()); }

int64_t IntRegNode::maxValue() { return bitFieldMax(static_cast<unsigned>(regs_.length() * 8), regs_.sign()); }

} // namespace impl
} // namespace GenApi
