#pragma once
// The register part of register nodes: address (Address, pAddress, embedded formulas, pIndex
// with offsets), length, access mode, port, endianness and sign, and the cache of the register's bytes.

#include "core/Links.h"
#include "core/Props.h"

#include <GenApi/Types.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace GenApi {
namespace impl {

class LoadContext;
class NodeBase;
class PortNode;

class RegisterAccess {
public:
    void load(NodeBase& owner, const Props& props, LoadContext& ctx);
    /// Checks the port reference once the document is resolved.
    void finish();

    int64_t address(bool ignoreCache = false) const;
    /// True when the register lies at a fixed place of its port (the address terms and the length
    /// are constants): gives the port and the bytes.
    bool fixedPlace(const NodeBase*& port, uint64_t& address, uint64_t& length) const;
    int64_t length() const;
    /// The access mode of the register and its port; NA while a node the address or the length
    /// is computed from cannot be read.
    EAccessMode accessMode() const;
    EEndianess endianess() const { return endianess_; }
    ESign sign() const { return sign_; }

    /// The register's bytes, from the cache when allowed and valid.
    std::vector<uint8_t> read(bool ignoreCache) const;
    /// The register's bytes as the device holds them now, at the address a write goes to.
    std::vector<uint8_t> readDevice() const;
    /// Writes the bytes (their number is the register's length), updates the cache by the caching
    /// mode and invalidates the dependents of the owner.
    void write(const std::vector<uint8_t>& bytes);
    void invalidate() { cacheValid_ = false; }
    bool cacheValid() const { return cacheValid_; }

    /// Bytes as unsigned number in the register's byte order (1 to 8 bytes).
    uint64_t decode(const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> encode(uint64_t value, size_t length) const;

private:
    struct Term {
        enum class Kind { Constant, Node, Index } kind = Kind::Constant;
        int64_t value = 0;
        Ref ref;
        NumProp offset;
    };

    PortNode* port() const;
    /// Reads the port and keeps the bytes as the caching mode allows.
    std::vector<uint8_t> readPort(int64_t addr, int64_t len) const;
    bool inputsReadable() const;

    NodeBase* owner_ = nullptr;
    std::deque<Term> terms_;
    NumProp length_;
    EAccessMode access_ = RO;
    Ref port_;
    EEndianess endianess_ = LittleEndian;
    ESign sign_ = Unsigned;

    mutable bool cacheValid_ = false;
    mutable int64_t cacheAddress_ = 0;
    mutable std::vector<uint8_t> cache_;
};

} // namespace impl
} // namespace GenApi
