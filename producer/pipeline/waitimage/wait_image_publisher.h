// Publishes placeholder pairs to the listeners of rectified pairs at a
// fixed rate while the process thread cannot deliver camera images (while
// the cameras switch their exposure mode).
#pragma once

#include <records/image_pool.h>
#include <records/listener_list.h>
#include <records/rectified_image_pair.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace GenTLCore {
namespace qz_depth_engine {

class WaitImagePublisher
{
public:
  using Listeners = ListenerList<std::shared_ptr<const RectifiedImagePair>>;

  // Starts the publishing thread when width x height x planes (3 for colour,
  // else 1) is greater than 0 and the rate is positive. The pairs go to the listeners through the
  // given list itself, which must outlive the publisher: a listener that is
  // removed from it is never called again once the removal has returned.
  // The thread pauses 1e6 / rate microseconds after each pair.
  WaitImagePublisher(int width, int height, bool colour, Listeners& listeners, float rate);

  // Stops and joins the thread.
  ~WaitImagePublisher();

  WaitImagePublisher(const WaitImagePublisher&) = delete;
  WaitImagePublisher& operator=(const WaitImagePublisher&) = delete;

  int getPeriod() const { return period; }
  bool isPublishing() const { return thread.joinable(); }

  // One placeholder pair: raw and rectified images equal, marked as wait
  // images, with the camera model of an image of that size.
  static std::shared_ptr<const RectifiedImagePair> makePair(const std::shared_ptr<ImagePool<unsigned char>>& pool,
                                                            int width, int height, int planes, uint64_t timestamp);

private:
  void run();

  int width;
  int height;
  int planes;
  int period; // microseconds
  Listeners& listeners;
  std::shared_ptr<ImagePool<unsigned char>> pool;
  std::atomic<bool> running;
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
