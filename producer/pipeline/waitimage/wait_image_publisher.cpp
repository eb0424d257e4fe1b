/*
 * Runs one thread that builds a placeholder pair from the current time, hands it to the listeners,
 * then pauses on a condition variable until the period ends or the destructor stops it. The mutex
 * is held around the pause but not while listeners run.
 */
#include <pipeline/waitimage/wait_image_publisher.h>
#include <pipeline/waitimage/wait_symbol.h>

#include <gentlcore/os/log.h>

#include <chrono>
#include <ctime>
#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

constexpr const char* tag = "WaitImagePublisher";

uint64_t realTimeNanoseconds()
{
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  // Going through double rounds present-day times to multiples of 256 ns.
  return static_cast<uint64_t>((static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9) * 1e9);
}

// 1e6 / rate in single precision, truncated; 0 for a rate that is not
// positive (nothing is published then).
int periodOf(float rate)
{
  if (!(rate > 0.0f))
    return 0;
  const float p = 1e6f / rate;
  // The float literal rounds to 2^31, so the comparison keeps values that an int cannot hold out
  // of the cast.
  return p >= 2147483647.0f ? 2147483647 : static_cast<int>(p);
}

} // namespace

WaitImagePublisher::WaitImagePublisher(int w, int h, bool colour, Listeners& list, float rate) :
  width(w), height(h), planes(colour ? 3 : 1), period(periodOf(rate)), listeners(list),
  pool(std::make_shared<ImagePool<unsigned char>>()), running(false)
{
  if (width > 0 && height > 0 && rate > 0.0f) {
    // Set before the thread starts, because run leaves its loop at once when it reads false.
    running = true;
    thread = std::thread(&WaitImagePublisher::run, this);
  }
}

WaitImagePublisher::~WaitImagePublisher()
{
  {
    // Without the mutex the flag could change between the predicate check and the sleep in run;
    // the notification would be missed and join would last the whole pause.
    std::lock_guard<std::mutex> guard(mutex);
    running = false;
  }
  wake.notify_all();
  if (thread.joinable())
    thread.join();
}

std::shared_ptr<const RectifiedImagePair> WaitImagePublisher::makePair(
    const std::shared_ptr<ImagePool<unsigned char>>& pool, int width, int height, int planes, uint64_t timestamp)
{
  auto raw = std::make_shared<RawImagePair>(pool);
  raw->timestamp = timestamp;
  raw->waitImage = true;
  drawWaitImage(*raw->left, width, height, planes, timestamp);
  *raw->right = *raw->left;

  auto pair = std::make_shared<RectifiedImagePair>(pool, raw);
  *pair->left = *raw->left;
  *pair->right = *raw->right;
  pair->focalLength = static_cast<float>(width);
  pair->baseline = 0.1f;
  pair->principalPointU = 0.5f * width;
  pair->principalPointV = 0.5f * height;
  return pair;
}

void WaitImagePublisher::run()
{
  QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "Starting publishing thread");
  try {
    while (running) {
      // This reference lasts until the pause is over, so the images return to the pool after it at
      // the earliest.
      const std::shared_ptr<const RectifiedImagePair> pair =
          makePair(pool, width, height, planes, realTimeNanoseconds());
      QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "Publishing wait images");
      listeners.publish(pair);

      // The pause ends early when the publisher is stopped.
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait_for(lock, std::chrono::microseconds(period), [this] { return !running; });
    }
  } catch (const std::exception& e) {
    QZ_TL_LOG(tag, LOG_LEVEL_ERROR, e.what());
  }
  QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "Publishing thread stopped");
}

} // namespace qz_depth_engine
} // namespace GenTLCore
