/*
 * Turns rectified pairs into disparity images by semi-global matching on a census cost. onPair
 * leaves the newest pair in a single slot and wakes run, which empties the slot, sizes the
 * disparity range from the depth registers and the pair's geometry, and publishes the result to
 * the listeners.
 */
#include <pipeline/matching/stereo_matcher.h>

#include <gentlcore/os/log.h>
#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/sgm/semiglobalmatching.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

StereoMatcher::StereoMatcher(const HandlePtr<RegisterMapStereo>& registerMap, const HandlePtr<StereoCamera>& cam)
  : registers(registerMap), camera(cam)
{
  if (!registers || !camera)
    throw std::invalid_argument("Cannot create stereo matcher");
  thread = std::thread([this] { run(); });
  camera->addListener([this](const std::shared_ptr<const RectifiedImagePair>& pair) { onPair(pair); });
}

StereoMatcher::~StereoMatcher()
{
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  wake.notify_all();
  thread.join();
}

void StereoMatcher::addListener(const DisparityListener& listener) { listeners.add(listener); }

void StereoMatcher::clearListeners() { listeners.clear(); }

int StereoMatcher::disparityCount(float focalLength, float baseline, float minDepth, long width)
{
  // The upper bound is a third of the width, rounded up to a multiple of 16: width 1280 gives 426,
  // then 432.
  const long widest = std::max(16L, (width / 3 + 15) / 16 * 16);
  // Disparity is focal length times baseline over depth, so the nearest depth needs the largest
  // one: 1000 pixels, 0.125 m and 0.5 m give 250, rounded up to 256. Without a positive minimum
  // depth the upper bound is used.
  double wanted = minDepth > 0.0f ? static_cast<double>(focalLength) * baseline / minDepth : widest;
  // The negated test also catches NaN, and limiting the value here keeps the conversion to long in
  // range.
  if (!(wanted >= 0.0) || wanted > static_cast<double>(widest))
    wanted = static_cast<double>(widest);
  const long count = (static_cast<long>(std::ceil(wanted)) + 15) / 16 * 16;
  return static_cast<int>(std::max(16L, std::min(count, widest)));
}

void StereoMatcher::onPair(const std::shared_ptr<const RectifiedImagePair>& pair)
{
  if (!pair->left || !pair->right || pair->left->getWidth() == 0)
    return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    next = pair; // an unmatched older pair is dropped
  }
  wake.notify_all();
}

void StereoMatcher::run()
{
  qzstereo::SemiGlobalMatching sgm(28, 29);
  for (;;) {
    std::shared_ptr<const RectifiedImagePair> pair;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [&] { return stop || next; });
      if (stop)
        return;
      // The swap leaves the slot empty, so the next wait lasts until another pair comes, and
      // matching runs without the mutex.
      pair.swap(next);
    }
    try {
      // Read anew for each pair, so a changed depth range applies from the next match.
      const float minDepth = registers->getFloat32(StereoRegister::DepthMinDepthReg);
      const float maxDepth = registers->getFloat32(StereoRegister::DepthMaxDepthReg);
      const long width = pair->left->getWidth();
      const long height = pair->left->getHeight();
      auto image = std::make_shared<DisparityImage>(pair, width, height);
      image->minDepth = minDepth;
      image->maxDepth = maxDepth;
      image->noise = pair->raw ? pair->raw->noise : 0.0f;
      image->scale = 1;
      qzstereo::CensusMatchingCost cost;
      cost.setImages(*pair->left, *pair->right);
      sgm.match(image->disparity, cost, 0, disparityCount(pair->focalLength, pair->baseline, minDepth, width), true,
                100, 1, 0);
      if (image->disparity.getWidth() != width || image->disparity.getHeight() != height ||
          image->disparity.getDepth() < 3)
        continue;
      listeners.publish(image);
    } catch (const std::exception& ex) {
      QZ_TL_LOG("Matcher", LOG_LEVEL_ERROR, "Matching failed: " << ex.what());
    }
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
