#pragma once

#include <GenApi/IEnumEntry.h>

namespace GenApi {

struct IEnumeration : virtual IValue {
    /// Names of the entries that are available now.
    virtual void GetSymbolics(StringList_t& symbolics) = 0;
    /// Every entry node, available or not.
    virtual void GetEntries(NodeList_t& entries) = 0;
    virtual void SetIntValue(int64_t value, bool verify = true) = 0;
    virtual int64_t GetIntValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual IEnumEntry* GetEntryByName(const gcstring& symbolic) = 0;
    virtual IEnumEntry* GetEntry(int64_t value) = 0;
    /// The entry of the current value, or null when no entry has that value.
    virtual IEnumEntry* GetCurrentEntry(bool verify = false, bool ignoreCache = false) = 0;

    IEnumeration& operator=(const gcstring& symbolic) { FromString(symbolic); return *this; }
};

} // namespace GenApi
