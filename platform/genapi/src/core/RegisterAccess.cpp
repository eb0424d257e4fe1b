#include "core/RegisterAccess.h"

#include "core/LoadContext.h"
#include "core/NodeBase.h"
#include "core/Parse.h"
#include "core/ValueAccess.h"
#include "nodes/PortNode.h"

namespace GenApi {
namespace impl {

namespace {
constexpr int64_t kMaxRegisterLength = 16 * 1024 * 1024;
} // namespace

void RegisterAccess::load(NodeBase& owner, const Props& props, LoadContext& ctx) {
    owner_ = &owner;
    const std::string& name = owner.name();
    // The addressing elements of the struct register come first, then the node's own.
    std::vector<pugi::xml_node> elements;
    for (const char* kind : {"Address", "pAddress", "IntSwissKnife", "pIndex"})
        for (pugi::xml_node c : props.all(kind)) elements.push_back(c);
    for (pugi::xml_node c : elements) {
        const std::string kind = c.name();
        terms_.emplace_back();
        Term& t = terms_.back();
        if (kind == "Address") {
            t.value = parseInt(Props::trimmed(c), name, "Address");
        } else if (kind == "pAddress") {
            t.kind = Term::Kind::Node;
            t.ref.name = Props::trimmed(c);
            ctx.link(&owner, t.ref, LinkKind::Value);
        } else if (kind == "IntSwissKnife") {
            t.kind = Term::Kind::Node;
            t.ref.node = ctx.embeddedNode(c);
            t.ref.name = t.ref.node->name();
            ctx.link(&owner, t.ref, LinkKind::Value);
        } else {
            t.kind = Term::Kind::Index;
            t.ref.name = Props::trimmed(c);
            ctx.link(&owner, t.ref, LinkKind::Value);
            if (c.attribute("pOffset")) {
                t.offset.ref.name = c.attribute("pOffset").value();
                ctx.link(&owner, t.offset.ref, LinkKind::Value);
            } else if (c.attribute("Offset")) {
                t.offset.constant = true;
                t.offset.value = Number::ofInt(parseInt(c.attribute("Offset").value(), name, "Offset"));
            }
        }
    }
    if (props.has("pLength")) {
        length_.ref.name = props.text("pLength");
        ctx.link(&owner, length_.ref, LinkKind::Value);
    } else if (props.has("Length")) {
        length_.constant = true;
        length_.value = Number::ofInt(parseInt(props.text("Length"), name, "Length"));
    }
    if (props.has("AccessMode")) access_ = parseAccessMode(props.text("AccessMode"));
    if (props.has("pPort")) {
        port_.name = props.text("pPort");
        ctx.link(&owner, port_, LinkKind::Plain);
    }
    if (props.has("Endianess")) endianess_ = props.text("Endianess") == "BigEndian" ? BigEndian : LittleEndian;
    if (props.has("Sign")) sign_ = props.text("Sign") == "Signed" ? Signed : Unsigned;
}

void RegisterAccess::finish() {
    if (port_.set() && !dynamic_cast<PortNode*>(port_.node))
        throw GenICam::LogicalErrorException("Node '" + owner_->name() + "': pPort '" + port_.name + "' is not a port");
}

PortNode* RegisterAccess::port() const { return dynamic_cast<PortNode*>(port_.node); }

int64_t RegisterAccess::address(bool ignoreCache) const {
    uint64_t sum = 0;
    for (const Term& t : terms_) {
        switch (t.kind) {
        case Term::Kind::Constant: sum += static_cast<uint64_t>(t.value); break;
        case Term::Kind::Node: sum += static_cast<uint64_t>(readInt(t.ref.node, ignoreCache)); break;
        case Term::Kind::Index: {
            const int64_t offset = t.offset.present() ? readInt(t.offset, ignoreCache) : length();
            sum += static_cast<uint64_t>(readInt(t.ref.node, ignoreCache)) * static_cast<uint64_t>(offset);
            break;
        }
        }
    }
    return static_cast<int64_t>(sum);
}

bool RegisterAccess::fixedPlace(const NodeBase*& port, uint64_t& address, uint64_t& length) const {
    if (!port_.set() || (length_.present() && !length_.constant)) return false;
    uint64_t sum = 0;
    for (const Term& t : terms_) {
        if (t.kind != Term::Kind::Constant) return false;
        sum += static_cast<uint64_t>(t.value);
    }
    const int64_t n = length_.present() ? length_.value.asInt() : 4;
    if (n < 1 || n > kMaxRegisterLength) return false;
    port = port_.node;
    address = sum;
    length = static_cast<uint64_t>(n);
    return true;
}

int64_t RegisterAccess::length() const {
    if (!length_.present()) return 4;
    const int64_t n = readInt(length_, false);
    if (n < 1 || n > kMaxRegisterLength)
        throw GenICam::OutOfRangeException("Node '" + owner_->name() + "': register length " + std::to_string(n) +
                                           " is out of range");
    return n;
}

EAccessMode RegisterAccess::accessMode() const {
    PortNode* p = port();
    if (!p) return NA;
    const EAccessMode mode = combineAccess(access_, p->GetAccessMode());
    if (mode == NI || mode == NA) return mode;
    return inputsReadable() ? mode : NA;
}

bool RegisterAccess::inputsReadable() const {
    for (const Term& t : terms_) {
        if (t.kind != Term::Kind::Constant && !isReadable(t.ref.node)) return false;
        if (t.offset.ref.set() && !isReadable(t.offset.ref.node)) return false;
    }
    return !length_.ref.set() || isReadable(length_.ref.node);
}

std::vector<uint8_t> RegisterAccess::read(bool ignoreCache) const {
    const int64_t len = length();
    const int64_t addr = address(ignoreCache);
    const bool caching = owner_->GetCachingMode() != NoCache;
    if (caching && !ignoreCache && cacheValid_ && cacheAddress_ == addr && cache_.size() == static_cast<size_t>(len))
        return cache_;
    return readPort(addr, len);
}

std::vector<uint8_t> RegisterAccess::readDevice() const { return readPort(address(false), length()); }

std::vector<uint8_t> RegisterAccess::readPort(int64_t addr, int64_t len) const {
    PortNode* p = port();
    if (!p) throw GenICam::AccessException("Node '" + owner_->name() + "' has no port");
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    p->Read(bytes.data(), addr, len);
    if (owner_->GetCachingMode() != NoCache) {
        cache_ = bytes;
        cacheAddress_ = addr;
        cacheValid_ = true;
    }
    return bytes;
}

void RegisterAccess::write(const std::vector<uint8_t>& bytes) {
    const int64_t addr = address(false);
    PortNode* p = port();
    if (!p) throw GenICam::AccessException("Node '" + owner_->name() + "' has no port");
    cacheValid_ = false;
    p->Write(bytes.data(), addr, static_cast<int64_t>(bytes.size()));
    if (owner_->GetCachingMode() == WriteThrough) {
        cache_ = bytes;
        cacheAddress_ = addr;
        cacheValid_ = true;
    }
    owner_->notifyChanged();
}

uint64_t RegisterAccess::decode(const std::vector<uint8_t>& bytes) const {
    if (bytes.empty() || bytes.size() > 8)
        throw GenICam::OutOfRangeException("Node '" + owner_->name() + "': an integer register of " +
                                           std::to_string(bytes.size()) + " bytes is not supported");
    uint64_t v = 0;
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t k = endianess_ == BigEndian ? i : n - 1 - i;
        v = (v << 8) | bytes[k];
    }
    return v;
}

std::vector<uint8_t> RegisterAccess::encode(uint64_t value, size_t length) const {
    if (length == 0 || length > 8)
        throw GenICam::OutOfRangeException("Node '" + owner_->name() + "': an integer register of " +
                                           std::to_string(length) + " bytes is not supported");
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
        bytes[endianess_ == BigEndian ? length - 1 - i : i] = b;
    }
    return bytes;
}

} // namespace impl
} // namespace GenApi
