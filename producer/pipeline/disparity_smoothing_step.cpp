/*
 * Runs a due smoothing once; Done is set only after success, so an exception leaves the image Due.
 */
#include <pipeline/disparity_smoothing_step.h>

namespace GenTLCore {
namespace qz_depth_engine {

void smoothDisparityImage(DisparityImage& image, qzstereo::DisparitySmoothing& smoothing)
{
  if (image.smoothing != MatchSmoothing::Due)
    return;
  smoothing.smooth(image.disparity, kSmoothIterations);
  image.smoothing = MatchSmoothing::Done;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
