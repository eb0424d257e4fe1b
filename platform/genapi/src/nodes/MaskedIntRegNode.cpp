#include "nodes/MaskedIntRegNode.h"

#include "core/Parse.h"

namespace GenApi {
namespace impl {

void MaskedIntRegNode::load(const Props& props, LoadContext& ctx) {
    RegisterNodeBase<IntegerBase>::load(props, ctx);
    if (props.has("Bit")) {
        lsb_ = msb_ = parseInt(props.text("Bit"), name_, "Bit");
    } else if (props.has("LSB") && props.has("MSB")) {
        lsb_ = parseInt(props.text("LSB"), name_, "LSB");
        msb_ = parseInt(props.text("MSB"), name_, "MSB");
    } else {
        fail("has neither Bit nor LSB and MSB");
    }
    if (lsb_ < 0 || msb_ < 0 || lsb_ > 63 || msb_ > 63) fail("bit positions must lie between 0 and 63");
}

void MaskedIntRegNode::field(unsigned& shift, unsigned& width) const {
    const int64_t bits = regs_.length() * 8;
    int64_t lo = lsb_, hi = msb_;
    if (regs_.endianess() == BigEndian) {
        lo = bits - 1 - lsb_;
        hi = bits - 1 - msb_;
    }
    if (lo > hi) std::swap(lo, hi);
    if (lo < 0 || hi >= bits)
        throw GenICam::OutOfRangeException("Node '" + name_ + "': bit field lies outside the register of " +
                                           std::to_string(bits / 8) + " bytes");
    shift = static_cast<unsigned>(lo);
    width = static_cast<unsigned>(hi - lo + 1);
}

int64_t MaskedIntRegNode::readValue(bool ignoreCache) {
    unsigned shift = 0, width = 0;
    field(shift, width);
    const uint64_t raw = regs_.decode(regs_.read(ignoreCache)) >> shift;
    const uint64_t mask = width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
    return regs_.sign() == Signed ? signExtend(raw, width) : static_cast<int64_t>(raw & mask);
}

void MaskedIntRegNode::writeValue(int64_t value, bool /*verify*/) {
    unsigned shift = 0, width = 0;
    field(shift, width);
    // The bits outside the field are taken from the device, never from this node's cache: another
    // node over the same register may have written them since (a document need not link the two).
    const std::vector<uint8_t> old = regs_.readDevice();
    const uint64_t mask = (width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1) << shift;
    const uint64_t raw = (regs_.decode(old) & ~mask) | ((static_cast<uint64_t>(value) << shift) & mask);
    regs_.write(regs_.encode(raw, old.size()));
}

int64_t MaskedIntRegNode::minValue() {
    unsigned shift = 0, width = 0;
    field(shift, width);
    return bitFieldMin(width, regs_.sign());
}

int64_t MaskedIntRegNode::maxValue() {
    unsigned shift = 0, width = 0;
    field(shift, width);
    return bitFieldMax(width, regs_.sign());
}

} // namespace impl
} // namespace GenApi
