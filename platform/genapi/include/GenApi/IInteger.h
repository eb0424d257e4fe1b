/*
 * Integer view of a node: implementations supply the value, limits and increment, and the
 * operators forward to SetValue and GetValue.
 */
#pragma once

#include <GenApi/IValue.h>

namespace GenApi {

struct IInteger : virtual IValue {
    virtual void SetValue(int64_t value, bool verify = true) = 0;
    virtual int64_t GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual int64_t GetMin() = 0;
    virtual int64_t GetMax() = 0;
    virtual EIncMode GetIncMode() = 0;
    virtual int64_t GetInc() = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual gcstring GetUnit() const = 0;

    // Writes with verify at its default of true, while both read operators leave verify false.
    IInteger& operator=(int64_t value) { SetValue(value); return *this; }
    int64_t operator()() { return GetValue(); }
    int64_t operator*() { return GetValue(); }
};

} // namespace GenApi
