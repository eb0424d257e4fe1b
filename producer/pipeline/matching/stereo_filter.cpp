/*
 * Passes each disparity image from the matcher on to its own listeners through a short queue, so
 * that they run in this stage's thread and not in the matcher's. onDisparity queues the image and
 * wakes run, which publishes in order of arrival.
 */
#include <pipeline/matching/stereo_filter.h>

#include <gentlcore/os/log.h>

#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

StereoFilter::StereoFilter(const HandlePtr<RegisterMapStereo>& registerMap, const HandlePtr<StereoMatcher>& m)
  : matcher(m)
{
  if (!registerMap || !matcher)
    throw std::invalid_argument("Cannot create stereo filter");
  thread = std::thread([this] { run(); });
  matcher->addListener([this](const std::shared_ptr<const DisparityImage>& image) { onDisparity(image); });
}

StereoFilter::~StereoFilter()
{
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  wake.notify_all();
  thread.join();
}

void StereoFilter::addListener(const DisparityListener& listener) { listeners.add(listener); }

void StereoFilter::clearListeners() { listeners.clear(); }

void StereoFilter::onDisparity(const std::shared_ptr<const DisparityImage>& image)
{
  {
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back(image);
    // A third waiting image pushes out the oldest, so slow listeners lose images instead of
    // delaying the matcher.
    if (queue.size() > 2)
      queue.pop_front();
  }
  wake.notify_all();
}

void StereoFilter::run()
{
  for (;;) {
    std::shared_ptr<const DisparityImage> image;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [&] { return stop || !queue.empty(); });
      // Tested before the queue, so images still waiting at destruction are dropped.
      if (stop)
        return;
      image = queue.front();
      queue.pop_front();
    }
    try {
      // Published without the mutex, so onDisparity can queue meanwhile.
      listeners.publish(image);
    } catch (const std::exception& ex) {
      QZ_TL_LOG("Filter", LOG_LEVEL_ERROR, "Delivery of a disparity image failed: " << ex.what());
    }
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
