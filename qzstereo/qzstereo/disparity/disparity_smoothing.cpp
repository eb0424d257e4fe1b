/*
 * Wraps the primal-dual smoother so that it works in place on a match result. The constructor
 * fixes the settings once; smooth then sets the iteration count, smooths from a copy of the
 * disparities into the result and restores the invalid pixels from that copy.
 */
#include <qzstereo/disparity/disparity_smoothing.h>
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/match/matchresult.h>

#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>

#include <gutil/exception.h>

#include <climits>
#include <cstring>
#include <limits>
#include <vector>

namespace qzstereo
{

DisparitySmoothing::DisparitySmoothing() : smoother(new qzimage_smoothing::ImageSmoothingPrimalDualCPU())
{
  smoother->init();
  smoother->setIterations(0);
  smoother->setMinEnergyChange(0.0f);
  smoother->setGamma(0.7f);
  smoother->setDelta(0.4f);
}

// Defined here because unique_ptr needs the complete smoother type to delete it, and the header
// only declares that type.
DisparitySmoothing::~DisparitySmoothing() = default;

void DisparitySmoothing::smooth(gimage::Image<float>& result, int iterations)
{
  requireMatchResult(result, "DisparitySmoothing::smooth()");
  const long w = result.getWidth();
  const long h = result.getHeight();
  if (iterations <= 0 || w < 1 || h < 1)
  {
    return;
  }
  // The sizes are narrowed to int for the smoother below.
  if (w > INT_MAX || h > INT_MAX)
  {
    throw gutil::InvalidArgumentException("Image too large for smoothing");
  }
  smoother->setIterations(iterations);
  gimage::Image<float> input(w, h, 1);
  std::memcpy(input[0][0], result[disparityPlane][0], sizeof(float) * static_cast<size_t>(w * h));
  std::vector<int> list;
  smoother->smooth(input[0][0], result[errorPlane][0], result[confidencePlane][0], result[disparityPlane][0],
                   static_cast<int>(w), static_cast<int>(h), &list);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      // Asks the copy, as the result's own plane has been overwritten by now.
      if (!isValidDisparity(input[0][y][x]))
      {
        result[disparityPlane][y][x] = std::numeric_limits<float>::infinity();
      }
    }
  }
}

void DisparitySmoothing::setThreshold(float threshold)
{
  smoother->setSmoothingThreshold(threshold);
}

}
