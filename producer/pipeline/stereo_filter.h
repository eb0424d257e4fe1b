// The last stage of the depth path: on its thread "stereo_filter" runs the
// smoothing that a CPU match left to it and filters every disparity image of
// the StereoMatcher in place, then hands it to its listeners (the data
// stream).
#pragma once

#include <pipeline/disparity_filter.h>
#include <pipeline/listener_guard.h>
#include <records/bounded_queue.h>
#include <records/disparity_image.h>
#include <records/listener_list.h>
#include <pipeline/stereo_matcher.h>
#include <registers/register_map_stereo.h>

#include <gentlcore/service/handle_ptr.h>
#include <qzstereo/disparity/disparity_smoothing.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace GenTLCore {
namespace qz_depth_engine {

using DisparityImageListener = std::function<void(const std::shared_ptr<const DisparityImage>&)>;

class StereoFilter
{
public:
  // Binds the six filter registers, starts the thread and listens to
  // the matcher. The register map's std::invalid_argument (a missing
  // register) and std::system_error of the thread propagate.
  StereoFilter(const HandlePtr<RegisterMapStereo>& registers, const HandlePtr<StereoMatcher>& matcher);

  // Removes the callbacks and the matcher listener, then ends the thread: an
  // image it has taken is filtered and delivered first, waiting ones are
  // released unfiltered. Never call it in the thread or a listener.
  ~StereoFilter();

  StereoFilter(const StereoFilter&) = delete;
  StereoFilter& operator=(const StereoFilter&) = delete;

  // Receivers of every filtered image (also of the empty images of failed
  // matches), called in the filter thread; once clearListeners has returned
  // none of them runs again.
  void addListener(const DisparityImageListener& listener);
  void clearListeners();

  // The matcher listener: queues the image; with two images waiting the
  // oldest is dropped.
  void addDisparityImage(const std::shared_ptr<DisparityImage>& image);

private:
  void filterThread();
  void filterImage(DisparityImage& image, std::vector<unsigned int>& regionParents);
  // The image belongs to the acquisition that is on (or to none).
  bool isCurrent(const DisparityImage& image) const;

  BoundedQueue<std::shared_ptr<DisparityImage>> inputQueue;
  std::shared_ptr<AcquisitionEpoch> acquisitions;  // the camera's, through the matcher
  // Mirrors of the filter registers.
  std::atomic<int32_t> depthFill{3};
  std::atomic<int32_t> depthSeg{200};
  std::atomic<float> depthMinConf{0.5f};
  std::atomic<float> depthMinDepth{0.1f};
  std::atomic<float> depthMaxDepth{100.0f};
  std::atomic<float> depthMaxDepthErr{100.0f};
  std::atomic<bool> running{false};
  std::thread filteringThread;
  ListenerList<std::shared_ptr<const DisparityImage>> listeners;
  HandlePtr<RegisterMapStereo> registerMap;  // to remove the callbacks
  std::shared_ptr<ListenerGuard<StereoFilter>> matcherGuard;
  // The smoothing stage, used by the filter thread only.
  qzstereo::DisparitySmoothing smoothing;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
