/*
 * Boolean value interface whose operators forward to the accessors: assignment verifies by
 * default, while reads neither verify nor bypass the cache.
 */
#pragma once

#include <GenApi/IValue.h>

namespace GenApi {

struct IBoolean : virtual IValue {
    virtual void SetValue(bool value, bool verify = true) = 0;
    virtual bool GetValue(bool verify = false, bool ignoreCache = false) const = 0;

    IBoolean& operator=(bool value) { SetValue(value); return *this; }
    bool operator()() const { return GetValue(); }
    bool operator*() const { return GetValue(); }
};

} // namespace GenApi
