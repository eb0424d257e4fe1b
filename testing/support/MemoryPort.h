/*
 * Read and Write check the range, then count, then copy, so a refused access throws without
 * changing a counter or a byte. The put and get helpers reach the bytes directly and leave the
 * counters alone.
 */
#pragma once
// Test port: a register space in memory that counts the accesses.

#include <GenApi/IPort.h>
#include <GenICam/GCException.h>

#include <cstring>
#include <vector>

namespace qztest {

class MemoryPort : public GenApi::IPort {
public:
    explicit MemoryPort(size_t size = 0x10000) : bytes(size, 0) {}

    // Only reported to the caller: Read and Write do not consult mode.
    GenApi::EAccessMode GetAccessMode() const override { return mode; }

    void Read(void* buffer, int64_t address, int64_t length) override {
        check(address, length);
        ++reads;
        std::memcpy(buffer, bytes.data() + address, static_cast<size_t>(length));
    }

    void Write(const void* buffer, int64_t address, int64_t length) override {
        check(address, length);
        ++writes;
        std::memcpy(bytes.data() + address, buffer, static_cast<size_t>(length));
    }

    // length is at most 8; putBE(0x10, 0x1234, 2) stores 0x12 at 0x10 and 0x34 at 0x11.
    void putBE(size_t address, uint64_t value, size_t length) {
        for (size_t i = 0; i < length; ++i) bytes.at(address + length - 1 - i) = static_cast<uint8_t>(value >> (8 * i));
    }
    void putLE(size_t address, uint64_t value, size_t length) {
        for (size_t i = 0; i < length; ++i) bytes.at(address + i) = static_cast<uint8_t>(value >> (8 * i));
    }
    uint64_t getBE(size_t address, size_t length) const {
        uint64_t v = 0;
        for (size_t i = 0; i < length; ++i) v = (v << 8) | bytes.at(address + i);
        return v;
    }
    // The terminating null is not written.
    void putText(size_t address, const char* text) { std::memcpy(bytes.data() + address, text, std::strlen(text)); }

    std::vector<uint8_t> bytes;
    GenApi::EAccessMode mode = GenApi::RW;
    int reads = 0;
    int writes = 0;

private:
    void check(int64_t address, int64_t length) const {
        // Two non-negative int64_t values cannot wrap when added as uint64_t; with 0x10000 bytes,
        // address 0xFFFC takes length 4 but not 5.
        if (address < 0 || length < 0 || static_cast<uint64_t>(address) + static_cast<uint64_t>(length) > bytes.size())
            throw GenICam::AccessException("address outside the test register space");
    }
};

} // namespace qztest
