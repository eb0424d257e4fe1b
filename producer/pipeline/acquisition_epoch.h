// The number of the acquisition that a device is in. AcquisitionStart and
// AcquisitionStop each begin a new one; every pair carries the number of
// the acquisition in which it was captured, so that each stage can drop
// pairs and results that an earlier acquisition left in flight. A pair
// made outside the grab (a placeholder pair) carries 0 and is never stale.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace GenTLCore {
namespace qz_depth_engine {

class AcquisitionEpoch
{
public:
  uint64_t current() const { return value.load(); }
  bool isCurrent(uint64_t epoch) const { return epoch == 0 || epoch == value.load(); }

  // Begins the next acquisition once every hand-over under the current one
  // (handOverIfCurrent) has ended; returns its number.
  uint64_t advance()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return ++value;
  }

  // Runs handOver while no acquisition can begin, when epoch is still the
  // current one; true when it ran. Whatever handOver delivers is therefore
  // delivered before the next AcquisitionStart or AcquisitionStop returns.
  template <class F>
  bool handOverIfCurrent(uint64_t epoch, F&& handOver)
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!isCurrent(epoch))
      return false;
    handOver();
    return true;
  }

private:
  std::mutex mutex;
  std::atomic<uint64_t> value{1};
};

} // namespace qz_depth_engine
} // namespace GenTLCore
