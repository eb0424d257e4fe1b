// Pairing of the two cameras' buffers by their chunk frame counters, the
// steps every GenICam camera pair with frame counters takes alike: the
// newest left buffer, a right camera that lags caught up, and the check of
// the two counters. Every feature access throws on failure.
#pragma once

#include <qzg/nodes/features.h>

#include <cstdint>

namespace qzg {
class Buffer;
class Stream;
}

namespace GenTLCore {
namespace qz_depth_engine {
namespace pairing {

// The host's monotonic clock in seconds.
double monotonicSeconds();

// The value of counter `counter` ("Counter1", ...) in the chunk data of the
// camera's last grabbed buffer.
int64_t chunkCounter(const qzg::NodeMapPtr& camera, const char* counter);

// The newest buffer of the left stream after waiting up to `timeoutMs`: when
// n further buffers wait, "Skipping " n " images from left camera" is logged
// at DEBUG and the stream is grabbed n more times with time-out 0, keeping
// the last buffer that came; n in `skipped`. An incomplete buffer is dropped
// ("Skipping incomplete buffer from left camera" at ERROR). Empty when none
// came.
const qzg::Buffer* grabNewestLeft(qzg::Stream& left, int64_t timeoutMs, const char* tag, int32_t& skipped);

// Grabs the right stream (time-out `timeoutMs` each) while its counter `f`
// lags the left counter `d`, for at most 1 s; an incomplete buffer is
// dropped ("Skipping incomplete buffer from right camera" at ERROR) and
// leaves `f`. Returns the last right buffer (or `pending` when no grab was
// due), empty after an incomplete or missing one.
const qzg::Buffer* catchUpRight(qzg::Stream& right, const qzg::NodeMapPtr& rightCamera, const qzg::Buffer* pending,
                                int32_t timeoutMs, int64_t d, int64_t& f, const char* tag);

// True when both buffers came; otherwise "Cannot grab buffer from left
// camera." and "Cannot grab buffer from right camera." for the missing ones
// at ERROR, unless `quiet` (a triggered pair that waits for its trigger).
bool bothGrabbed(const char* tag, const qzg::Buffer* left, const qzg::Buffer* right, bool quiet = false);

// True when the left counter plus 1 (`d`) equals the right one (`f`);
// `lastCounter` follows it then, a gap logged at DEBUG. Otherwise "Left
// buffer has frame counter " d " and right buffer has frame counter " f ".
// Trying to restart streaming." at ERROR: the caller restarts streaming.
bool countersAgree(const char* tag, int64_t d, int64_t f, int64_t& lastCounter);

} // namespace pairing
} // namespace qz_depth_engine
} // namespace GenTLCore
