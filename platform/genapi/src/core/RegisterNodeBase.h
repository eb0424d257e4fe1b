#pragma once
// Adds the register properties and the IRegister interface to a node kind.

#include "core/RegisterAccess.h"
#include "core/ValueNode.h"

#include <GenApi/IRegister.h>

#include <cstring>

namespace GenApi {
namespace impl {

template <class Base>
class RegisterNodeBase : public Base, public virtual IRegister {
public:
    using Base::Base;

    void Set(const uint8_t* buffer, int64_t length, bool verify = true) override {
        CallGuard guard(*this);
        this->requireWritable();
        const int64_t own = regs_.length();
        if (!buffer || length != own)
            throw GenICam::OutOfRangeException("Node '" + this->name_ + "': " + std::to_string(length) +
                                               " bytes given for a register of " + std::to_string(own) + " bytes");
        (void)verify;
        regs_.write(std::vector<uint8_t>(buffer, buffer + length));
    }

    void Get(uint8_t* buffer, int64_t length, bool /*verify*/ = false, bool ignoreCache = false) override {
        CallGuard guard(*this, Activity::Value);
        this->requireReadable();
        const std::vector<uint8_t> bytes = regs_.read(ignoreCache);
        if (!buffer || length < 0 || static_cast<size_t>(length) > bytes.size())
            throw GenICam::OutOfRangeException("Node '" + this->name_ + "': " + std::to_string(length) +
                                               " bytes asked of a register of " + std::to_string(bytes.size()) + " bytes");
        std::memcpy(buffer, bytes.data(), static_cast<size_t>(length));
    }

    int64_t GetLength() override {
        CallGuard guard(*this);
        return regs_.length();
    }

    int64_t GetAddress() override {
        CallGuard guard(*this);
        return regs_.address();
    }

    bool IsValueCacheValid() const override { return regs_.cacheValid(); }

    void load(const Props& props, LoadContext& ctx) override {
        Base::load(props, ctx);
        regs_.load(*this, props, ctx);
    }
    void finish() override { regs_.finish(); }
    void invalidateOwnCache() override { regs_.invalidate(); }
    const RegisterAccess* registerAccess() const override { return &regs_; }

protected:
    EAccessMode ownAccessMode() const override { return regs_.accessMode(); }

    RegisterAccess regs_;
};

} // namespace impl
} // namespace GenApi
