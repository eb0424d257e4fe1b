#include "nodes/FloatRegNode.h"

#include <cstring>

namespace GenApi {
namespace impl {

double FloatRegNode::readValue(bool ignoreCache) {
    const std::vector<uint8_t> bytes = regs_.read(ignoreCache);
    const uint64_t raw = regs_.decode(bytes);
    if (bytes.size() == 4) {
        const uint32_t bits = static_cast<uint32_t>(raw);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    if (bytes.size() == 8) {
        double d;
        std::memcpy(&d, &raw, sizeof d);
        return d;
    }
    throw GenICam::OutOfRangeException("Node '" + name_ + "': a float register must have 4 or 8 bytes");
}

void FloatRegNode::writeValue(double value, bool /*verify*/) {
    const int64_t len = regs_.length();
    uint64_t raw = 0;
    if (len == 4) {
        const float f = static_cast<float>(value);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        raw = bits;
    } else if (len == 8) {
        std::memcpy(&raw, &value, sizeof raw);
    } else {
        throw GenICam::OutOfRangeException("Node '" + name_ + "': a float register must have 4 or 8 bytes");
    }
    regs_.write(regs_.encode(raw, static_cast<size_t>(len)));
}

} // namespace impl
} // namespace GenApi
