// Smoothing of the disparity plane of a match result outside any matcher.
#pragma once

#include <gimage/image.h>

namespace qzstereo
{

// Replaces plane 0 of the match result by its primal-dual smoothing with
// max(iterations, 1) iterations: on the GPU when qzimage::checkGPU() is
// true (confidence only), otherwise on the CPU (confidence and error
// plane). Throws gutil::InvalidArgumentException for fewer than three
// planes; GPU failures throw the exceptions of qzimage::checkGPUError. The
// result is left unchanged when an exception is thrown.
void smoothDisparity(gimage::Image<float>& result, int iterations);

}
