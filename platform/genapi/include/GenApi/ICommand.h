#pragma once

#include <GenApi/IValue.h>

namespace GenApi {

struct ICommand : virtual IValue {
    /// Writes the command value.
    virtual void Execute(bool verify = true) = 0;
    /// True once the device reports the command as completed.
    virtual bool IsDone(bool verify = true) = 0;

    void operator()() { Execute(); }
};

} // namespace GenApi
