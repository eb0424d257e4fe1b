// Speckle removal of match results on the worker threads.
#pragma once

#include <gimage/image.h>

#include <vector>

namespace qzimage
{

// Invalidates (disparity +infinity, confidence 0, error 0) every pixel of
// the match result whose 4-connected region of similar disparities (plane
// 0, neighbours within maxDiff as in SimpleSegmentation::segment) has fewer
// than minSize pixels: the result of SimpleSegmentation::segment followed by
// invalidateSmallSegments, computed on bands of rows in parallel. parents is
// working memory (resized to the pixel count and kept for the next call). A
// result with pixels but fewer than three planes throws
// gutil::InvalidArgumentException untouched.
void invalidateSmallRegions(gimage::Image<float>& result, float maxDiff, unsigned int minSize,
                            std::vector<unsigned int>& parents);

}
