// The primal-dual smoothing of a match result as an object of its own: the
// last step of a CPU match, which the stereo pipeline also runs apart from
// the match on a thread of its own. Either way the disparities are the
// same.
#pragma once

#include <gimage/image.h>

#include <memory>

namespace qzimage_smoothing
{
class ImageSmoothingPrimalDualCPU;
}

namespace qzstereo
{

class DisparitySmoothing
{
  public:

    // A CPU smoother with the matcher's settings (gamma 0.7, delta 0.4,
    // exactly the given number of iterations).
    DisparitySmoothing();
    ~DisparitySmoothing();

    DisparitySmoothing(const DisparitySmoothing&) = delete;
    DisparitySmoothing& operator=(const DisparitySmoothing&) = delete;

    // Replaces the disparity plane of the match result by its smoothing
    // with `iterations` iterations, weighted by the confidence and error
    // planes; a pixel that was invalid stays +infinity. Nothing happens for
    // iterations <= 0 or an empty result. Throws
    // gutil::InvalidArgumentException for a result of fewer than three
    // planes or of more than INT_MAX columns or rows, std::bad_alloc when
    // memory is exhausted. Runs on a few worker threads of the budget.
    void smooth(gimage::Image<float>& result, int iterations);

    // Disparity differences of this size or more are not smoothed across.
    void setThreshold(float threshold);

  private:

    std::unique_ptr<qzimage_smoothing::ImageSmoothingPrimalDualCPU> smoother;
};

}
