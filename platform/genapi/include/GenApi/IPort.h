#pragma once

#include <GenApi/IBase.h>

namespace GenApi {

/// Register space of a device: what node maps read and write through.
struct IPort : virtual IBase {
    virtual void Read(void* buffer, int64_t address, int64_t length) = 0;
    virtual void Write(const void* buffer, int64_t address, int64_t length) = 0;
};

} // namespace GenApi
