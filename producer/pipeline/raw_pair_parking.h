// The newest raw pair that no listener of the camera would have used when
// it came, kept aside unprocessed until a listener is ready for a pair.
#pragma once

#include <records/bounded_queue.h>
#include <records/raw_image_pair.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace GenTLCore {
namespace qz_depth_engine {

// The process thread parks a pair instead of rectifying it; a listener
// that becomes ready calls ready(), which hands the parked pair back to the
// process thread's queue, unless that queue holds a pair already (a newer
// one). Shared with the listeners, which may call ready() after the camera
// has gone: detach() ends every hand-back.
class RawPairParking
{
public:
  using Entry = std::shared_ptr<const RawImagePair>;

  explicit RawPairParking(BoundedQueue<Entry>& processQueue) : queue(&processQueue) {}

  RawPairParking(const RawPairParking&) = delete;
  RawPairParking& operator=(const RawPairParking&) = delete;

  // The number of ready() calls so far; read it before asking the
  // listeners about a pair.
  uint64_t readyCalls()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return readyCount;
  }

  // Parks the pair in place of the one parked before (released here).
  // False, with nothing parked, when ready() was called after readyCalls()
  // gave `seen`: the listeners' answers may be out of date, the caller
  // processes the pair.
  bool park(const Entry& pair, uint64_t seen)
  {
    Entry released;
    std::lock_guard<std::mutex> lock(mutex);
    if (readyCount != seen || !queue)
      return false;
    released = std::move(parked);
    parked = pair;
    return true;
  }

  // A listener is ready for a pair again.
  void ready()
  {
    Entry handed;
    std::lock_guard<std::mutex> lock(mutex);
    ++readyCount;
    handed = std::move(parked);
    if (handed && queue)
      queue->pushIfEmpty(handed);
  }

  // The queue is going: nothing is handed back from now on.
  void detach()
  {
    Entry released;
    std::lock_guard<std::mutex> lock(mutex);
    queue = nullptr;
    released = std::move(parked);
  }

private:
  std::mutex mutex;
  BoundedQueue<Entry>* queue;  // null once detached
  Entry parked;
  uint64_t readyCount = 0;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
