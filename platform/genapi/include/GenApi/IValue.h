#pragma once

#include <GenApi/ISelector.h>

namespace GenApi {

/// A feature whose value can be read and written as text.
struct IValue : virtual INode, virtual ISelector {
    virtual INode* GetNode() = 0;
    virtual gcstring ToString(bool verify = false, bool ignoreCache = false) = 0;
    virtual void FromString(const gcstring& value, bool verify = true) = 0;
    virtual bool IsValueCacheValid() const = 0;
};

} // namespace GenApi
