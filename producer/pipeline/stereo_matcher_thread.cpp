// The matcher thread "stereo_matcher": one disparity image per request.
#include <pipeline/log_seconds.h>
#include <pipeline/stereo_matcher.h>

#include <gentlcore/os/log.h>
#include <gutil/threadname.h>
#include <qzimage/gpu/gpuexception.h>

#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Takes requests from the queue one by one, matches them and publishes the disparity images.
// matchThread skips requests of ended acquisitions and signals readiness after each turn;
// matchRequest does the matching, keeps the error bit in the register map up to date and checks
// the acquisition again before it publishes. Listeners run inside matchRequest, so a slow one
// delays the next request.
const char* const kLogTag = "SGM";

} // namespace

// A pair without a raw record counts as current, as there is no acquisition number to compare.
bool StereoMatcher::isCurrent(const MatchRequest& request) const
{
  return !request.pair->raw || acquisitions->isCurrent(request.pair->raw->acquisition);
}

void StereoMatcher::matchThread()
{
  gutil::setCurrentThreadName("stereo_matcher");
  QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Starting matching thread on: " << sgm.getArchitecture());
  while (running) {
    MatchRequest request = inputQueue.pop();
    // A request without a pair is passed over, and running is then tested again.
    if (request.pair && isCurrent(request)) {
      matching = true;
      try {
        matchRequest(request);
      } catch (const std::exception& e) {
        // A failing listener or step ends this request only.
        QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
      }
      // Cleared before the camera is told below, since wantsPair refuses pairs while this is set.
      matching = false;
    }
    // The pair the camera set aside meanwhile (the newest) comes next.
    std::function<void()> ready;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Copied so that the callback runs without the mutex, which addImagePair also takes.
      ready = pairWanted;
    }
    if (ready)
      ready();
  }
  QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Exiting matching thread");
}

void StereoMatcher::matchRequest(const MatchRequest& request)
{
  const uint64_t ts = request.pair->raw ? request.pair->raw->timestamp : 0;
  QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Start matching of image pair: " << LogSeconds{ts});

  MatchSettings settings;
  // The settings are read once per request, so a register change during a match takes effect with
  // the next one.
  settings.depthQuality = depthQuality;
  settings.depthSeg = depthSeg;
  settings.minDepth = minDepth;
  settings.maxDepth = maxDepth;
  settings.smooth = smooth;
  settings.deferSmoothing = !sgm.runsOnGPU();

  MatchRange range;
  std::shared_ptr<DisparityImage> image;
  bool matched = false;
  try {
    image = matchImagePair(request, settings, sgm, costs, range);
    matched = range.usable;
  } catch (const qzimage::GPUMemoryAllocationException& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    registerMap->setUInt32Bit(StereoRegister::QzErrorReg, 0, true, false);
    // Arms the clearing below. The flag starts out true, so the first usable match clears the bit
    // once, and later ones write the register only after another allocation failure. Other
    // exceptions leave the bit alone.
    clearErrorOnSuccess = true;
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
  }

  if (matched && clearErrorOnSuccess) {
    registerMap->setUInt32Bit(StereoRegister::QzErrorReg, 0, false, false);
    clearErrorOnSuccess = false;
  }

  // Stopped or restarted while matching: the result belongs to no acquisition.
  if (!isCurrent(request))
    return;
  // An exception caught above leaves image null and ends here too, with range as far as it was
  // filled in.
  if (!image || image->disparity.getWidth() == 0) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR,
              "Matching failed on images with resolution " << range.width << "x" << range.height
                                                           << " with disparity range " << range.dmin << "-"
                                                           << range.end());
    return;
  }
  QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE,
            "Finished matching of image pair: " << LogSeconds{ts} << " (" << image->minDepth << "m-" << image->maxDepth
                                                << "m; " << range.dmin << "-" << range.end() << " pixel)");
  listeners.publish(image);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
