// The smoothing stage of the depth path: the primal-dual smoothing that a
// CPU match of one pair leaves to the filter thread, where it runs beside
// the matcher's next match. The disparities are those that the match with
// its smoothing gives.
#pragma once

#include <records/disparity_image.h>

#include <qzstereo/disparity/disparity_smoothing.h>

namespace GenTLCore {
namespace qz_depth_engine {

// Iterations of the smoothing that DepthSmooth asks for.
constexpr int kSmoothIterations = 18;

// Runs the smoothing that the image has due (DisparityImage::smoothing) with
// the smoothing object and marks it done; any other image is left alone.
// Failures of the smoothing propagate.
void smoothDisparityImage(DisparityImage& image, qzstereo::DisparitySmoothing& smoothing);

} // namespace qz_depth_engine
} // namespace GenTLCore
