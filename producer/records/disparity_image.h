// Disparity, confidence and error of one rectified pair.
#pragma once

#include <records/rectified_image_pair.h>

#include <gimage/image.h>

#include <memory>

namespace GenTLCore {
namespace qz_depth_engine {

// Filled by the matcher thread, changed in place by the filter thread and
// then shared read-only.
class DisparityImage
{
public:
  // disparity gets width x height with 3 planes (contents undefined).
  DisparityImage(std::shared_ptr<const RectifiedImagePair> rectifiedPair, long width, long height);

  std::shared_ptr<const RectifiedImagePair> pair;
  bool reducedDepthRange = false;
  float minDepth = 0.0f;   // metres
  float maxDepth = 0.0f;
  float noise = 0.0f;      // of the matched images; above 0 enables border smoothing
  int scale = 1;           // the rectified images are this many times larger
  gimage::Image<unsigned char> left;   // the matched left image at disparity resolution
  gimage::Image<float> disparity;      // planes: disparity (+inf: invalid), confidence, error
  // Iterations of the match's primal-dual smoothing still due: the matcher
  // leaves them to the filter thread (smoothPendingDisparity), where they
  // run beside the next match; 0 when the disparities are final.
  int pendingSmoothing = 0;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
