// The filter thread "stereo_filter": the smoothing a match left to it and
// the post-filtering of every disparity image, then its listeners.
#include <pipeline/stereo_filter.h>

#include <pipeline/disparity_smoothing_step.h>
#include <pipeline/log_seconds.h>
#include <registers/register_binding.h>

#include <gentlcore/os/log.h>
#include <gutil/threadname.h>

#include <exception>
#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "SGM_FLT";

// Zero when the image carries no pair or no raw pair, so such images can be logged too.
uint64_t timestampOf(const DisparityImage& image)
{
  return image.pair && image.pair->raw ? image.pair->raw->timestamp : 0;
}

} // namespace

StereoFilter::StereoFilter(const HandlePtr<RegisterMapStereo>& registers, const HandlePtr<StereoMatcher>& matcher)
    : inputQueue(2), registerMap(registers), matcherGuard(std::make_shared<ListenerGuard<StereoFilter>>(this))
{
  if (!registerMap || !matcher)
    throw std::invalid_argument("Cannot create stereo filter");
  acquisitions = matcher->acquisitionEpoch();
  try {
    RegisterBinding<StereoFilter> bind(*registerMap, this);
    bind.mirror(StereoRegister::DepthFillReg, &StereoFilter::depthFill);
    bind.mirror(StereoRegister::DepthSegReg, &StereoFilter::depthSeg);
    bind.mirror(StereoRegister::DepthMinConfReg, &StereoFilter::depthMinConf);
    bind.mirror(StereoRegister::DepthMinDepthReg, &StereoFilter::depthMinDepth);
    bind.mirror(StereoRegister::DepthMaxDepthReg, &StereoFilter::depthMaxDepth);
    bind.mirror(StereoRegister::DepthMaxDepthErrReg, &StereoFilter::depthMaxDepthErr);
    // Set before the thread starts, because filterThread tests it first and would otherwise return
    // at once.
    running = true;
    filteringThread = std::thread(&StereoFilter::filterThread, this);
  } catch (...) {
    // Also reached when std::thread fails. The destructor does not run for a throwing constructor,
    // so the callbacks bound to this object are removed here.
    registerMap->removeCallbacks(this);
    throw;
  }
  std::shared_ptr<ListenerGuard<StereoFilter>> guard = matcherGuard;
  try {
    // Added last, when queue and thread are ready for images. The lambda holds the shared guard
    // instead of this, so the matcher may keep it beyond the filter's life; the destructor
    // releases the guard.
    matcher->addListener([guard](const std::shared_ptr<DisparityImage>& image) {
      guard->call([&](StereoFilter& filter) { filter.addDisparityImage(image); });
    });
  } catch (...) {
    registerMap->removeCallbacks(this);
    // The thread already runs here and must be joined before the exception leaves, since
    // destroying a joinable std::thread terminates the process.
    running = false;
    inputQueue.push(nullptr);
    filteringThread.join();
    throw;
  }
}

StereoFilter::~StereoFilter()
{
  registerMap->removeCallbacks(this);
  matcherGuard->release();
  // Cleared before the null image is pushed: the other way round the thread could take the null,
  // still see running set and block in pop again, and the join would not return.
  running = false;
  try {
    inputQueue.push(nullptr);
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
  }
  if (filteringThread.joinable())
    filteringThread.join();
}

void StereoFilter::addListener(const DisparityImageListener& listener) { listeners.add(listener); }

void StereoFilter::clearListeners() { listeners.clear(); }

void StereoFilter::addDisparityImage(const std::shared_ptr<DisparityImage>& image) { inputQueue.push(image); }

void StereoFilter::filterThread()
{
  gutil::setCurrentThreadName("stereo_filter");
  QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Starting.");
  // Working memory of the removal of small segments, kept from image to image.
  std::vector<unsigned int> regionParents;
  while (running) {
    std::shared_ptr<DisparityImage> image = inputQueue.pop();
    // A null image only wakes the thread so that it tests running again; an image of an ended
    // acquisition is skipped before work is spent on it.
    if (!image || !isCurrent(*image))
      continue;
    try {
      // Smoothing comes first, so that the filters judge the smoothed disparities.
      smoothDisparityImage(*image, smoothing);
      filterImage(*image, regionParents);
      // Stopped or restarted while filtering: dropped.
      if (isCurrent(*image))
        listeners.publish(image);
    } catch (const std::exception& e) {
      // A failing step or listener ends this image only.
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    }
  }
  QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Exiting stereo filter thread");
}

bool StereoFilter::isCurrent(const DisparityImage& image) const
{
  return !image.pair || !image.pair->raw || acquisitions->isCurrent(image.pair->raw->acquisition);
}

void StereoFilter::filterImage(DisparityImage& image, std::vector<unsigned int>& regionParents)
{
  QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Start filtering of disparity image: " << LogSeconds{timestampOf(image)});
  // One copy of the mirrors per image: a register write that arrives after it takes effect with
  // the next image, not halfway through this one.
  DisparityFilterSettings settings;
  settings.depthFill = depthFill;
  settings.depthSeg = depthSeg;
  settings.depthMinConf = depthMinConf;
  settings.depthMinDepth = depthMinDepth;
  settings.depthMaxDepth = depthMaxDepth;
  settings.depthMaxDepthErr = depthMaxDepthErr;
  filterDisparityImage(image, settings, regionParents);
  QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Finished filtering of disparity image: " << LogSeconds{timestampOf(image)});
}

} // namespace qz_depth_engine
} // namespace GenTLCore
