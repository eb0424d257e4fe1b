#pragma once
// The memo of what a node computes in one call into the node map (its value, its access mode).
// Values change within a call only by a write, and a write starts a new epoch, so a node that
// several others read (a diamond of references) is computed once per call however many paths
// lead to it. The next call computes it anew: a register then answers from its cache as its
// caching mode allows, or reads the port.

#include <cstdint>

namespace GenApi {
namespace impl {

template <class T>
class ValueMemo {
public:
    /// The value kept in the map's current epoch, else compute() kept for the epoch (unless the
    /// computation itself changed something). An ignore-cache read takes only a value that was
    /// read past the caches too. Map is the node map (anything with epoch()).
    template <class Map, class Compute>
    T get(const Map& map, bool ignoreCache, Compute compute) {
        const uint64_t epoch = map.epoch();
        if (epoch_ == epoch && (fresh_ || !ignoreCache)) return value_;
        const T value = compute();
        if (map.epoch() == epoch) {
            epoch_ = epoch;
            fresh_ = ignoreCache;
            value_ = value;
        }
        return value;
    }

private:
    uint64_t epoch_ = 0;
    bool fresh_ = false;
    T value_{};
};

} // namespace impl
} // namespace GenApi
