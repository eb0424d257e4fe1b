#include <pipeline/stereo_filter.h>

#include <pipeline/log_seconds.h>

#include <gentlcore/os/log.h>
#include <qzimage/gpu/gpu.h>
#include <gutil/threadname.h>

#include <exception>
#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "SGM_FLT";

// Penalties of the matcher that only smooths: the matcher's, though the
// smoothing does not use them.
constexpr unsigned short kSmoothingP1 = 28, kSmoothingP2 = 29;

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
  try {
    addCallback(StereoRegister::DepthFillReg, &StereoFilter::onDepthFillChanged);
    addCallback(StereoRegister::DepthSegReg, &StereoFilter::onDepthSegChanged);
    addCallback(StereoRegister::DepthMinConfReg, &StereoFilter::onDepthMinConfChanged);
    addCallback(StereoRegister::DepthMinDepthReg, &StereoFilter::onDepthMinDepthChanged);
    addCallback(StereoRegister::DepthMaxDepthReg, &StereoFilter::onDepthMaxDepthChanged);
    addCallback(StereoRegister::DepthMaxDepthErrReg, &StereoFilter::onDepthMaxDepthErrChanged);
    RegisterMap* map = registerMap.Get();
    onDepthFillChanged(map, StereoRegister::DepthFillReg);
    onDepthSegChanged(map, StereoRegister::DepthSegReg);
    onDepthMinConfChanged(map, StereoRegister::DepthMinConfReg);
    onDepthMinDepthChanged(map, StereoRegister::DepthMinDepthReg);
    onDepthMaxDepthChanged(map, StereoRegister::DepthMaxDepthReg);
    onDepthMaxDepthErrChanged(map, StereoRegister::DepthMaxDepthErrReg);
    // The smoothing of a CPU match runs here, beside the matcher's next
    // match.
    if (!qzimage::checkGPU())
      smoothing.reset(new qzstereo::SemiGlobalMatching(kSmoothingP1, kSmoothingP2));
    running = true;
    filteringThread = std::thread(&StereoFilter::filterThread, this);
  } catch (...) {
    registerMap->removeCallbacks(this);
    throw;
  }
  std::shared_ptr<ListenerGuard<StereoFilter>> guard = matcherGuard;
  try {
    matcher->addListener([guard](const std::shared_ptr<DisparityImage>& image) {
      guard->call([&](StereoFilter& filter) { filter.addDisparityImage(image); });
    });
    if (smoothing)
      matcher->leaveSmoothingToListeners();
  } catch (...) {
    registerMap->removeCallbacks(this);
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
    if (!image)
      continue;
    try {
      if (smoothing)
        smoothPendingDisparity(*image, *smoothing);
      filterImage(*image, regionParents);
      listeners.publish(image);
    } catch (const std::exception& e) {
      // A failing step or listener ends this image only.
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    }
  }
  QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Exiting stereo filter thread");
}

void StereoFilter::filterImage(DisparityImage& image, std::vector<unsigned int>& regionParents)
{
  QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Start filtering of disparity image: " << LogSeconds{timestampOf(image)});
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

void StereoFilter::addCallback(unsigned address, void (StereoFilter::*method)(RegisterMap*, unsigned))
{
  registerMap->addCallback(address, [this, method](RegisterMap* map, unsigned a) { (this->*method)(map, a); },
                           this);
}

void StereoFilter::onDepthFillChanged(RegisterMap* map, unsigned)
{
  depthFill = static_cast<int32_t>(map->getUInt32(StereoRegister::DepthFillReg));
}

void StereoFilter::onDepthSegChanged(RegisterMap* map, unsigned)
{
  depthSeg = static_cast<int32_t>(map->getUInt32(StereoRegister::DepthSegReg));
}

void StereoFilter::onDepthMinConfChanged(RegisterMap* map, unsigned)
{
  depthMinConf = map->getFloat32(StereoRegister::DepthMinConfReg);
}

void StereoFilter::onDepthMinDepthChanged(RegisterMap* map, unsigned)
{
  depthMinDepth = map->getFloat32(StereoRegister::DepthMinDepthReg);
}

void StereoFilter::onDepthMaxDepthChanged(RegisterMap* map, unsigned)
{
  depthMaxDepth = map->getFloat32(StereoRegister::DepthMaxDepthReg);
}

void StereoFilter::onDepthMaxDepthErrChanged(RegisterMap* map, unsigned)
{
  depthMaxDepthErr = map->getFloat32(StereoRegister::DepthMaxDepthErrReg);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
