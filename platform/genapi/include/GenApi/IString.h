/*
 * Text view of a node, with operators that forward to the virtual SetValue and GetValue.
 */
#pragma once

#include <GenApi/IValue.h>

namespace GenApi {

struct IString : virtual IValue {
    virtual void SetValue(const gcstring& value, bool verify = true) = 0;
    virtual gcstring GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual int64_t GetMaxLength() = 0;

    // Goes through SetValue with verify left true.
    IString& operator=(const gcstring& value) { SetValue(value); return *this; }
    gcstring operator()() { return GetValue(); }
    gcstring operator*() { return GetValue(); }
};

} // namespace GenApi
