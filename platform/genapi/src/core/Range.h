#pragma once
// The range check of writes to numeric nodes.

#include <GenICam/GCException.h>

#include <string>

namespace GenApi {
namespace impl {

/// Raises OutOfRangeException naming the node and the violated limit.
template <class T>
void requireInRange(const std::string& node, T value, T lo, T hi) {
    if (value < lo)
        throw GenICam::OutOfRangeException("Value " + std::to_string(value) + " of node '" + node +
                                           "' is below the minimum " + std::to_string(lo));
    if (value > hi)
        throw GenICam::OutOfRangeException("Value " + std::to_string(value) + " of node '" + node +
                                           "' is above the maximum " + std::to_string(hi));
}

} // namespace impl
} // namespace GenApi
