#pragma once

#include <GenApi/Types.h>

namespace GenApi {

/// Root of every GenApi interface.
struct IBase {
    virtual EAccessMode GetAccessMode() const = 0;
    virtual ~IBase() = default;
};

} // namespace GenApi
