/*
 * Floating-point value interface that joins access to the value with its limits, increment and
 * display hints; the operators forward to SetValue and GetValue with default arguments.
 */
#pragma once

#include <GenApi/IValue.h>

namespace GenApi {

struct IFloat : virtual IValue {
    virtual void SetValue(double value, bool verify = true) = 0;
    virtual double GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    virtual bool HasInc() = 0;
    virtual EIncMode GetIncMode() = 0;
    virtual double GetInc() = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual gcstring GetUnit() const = 0;
    virtual EDisplayNotation GetDisplayNotation() const = 0;
    virtual int64_t GetDisplayPrecision() const = 0;

    IFloat& operator=(double value) { SetValue(value); return *this; }
    // Unlike the IBoolean counterpart this cannot be const, because GetValue here is non-const.
    double operator()() { return GetValue(); }
    double operator*() { return GetValue(); }
};

} // namespace GenApi
