// Disparity, confidence and error of one rectified pair.
#pragma once

#include <records/rectified_image_pair.h>

#include <gimage/image.h>

#include <memory>

namespace GenTLCore {
namespace qz_depth_engine {

// The match's primal-dual smoothing of the disparities (DepthSmooth).
enum class MatchSmoothing
{
  None,  // not asked for
  Due,   // left by a CPU match to the smoothing stage of the filter thread
  Done,  // the disparities have had it
};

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
  MatchSmoothing smoothing = MatchSmoothing::None;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
