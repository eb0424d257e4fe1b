// Border smoothing of a match result guided by the left camera image: the
// confidence of a pixel drops with the share of invalid disparities in its
// region of homogeneous intensity, and disparity borders move to intensity
// edges.
#pragma once

#include <gimage/image.h>

namespace qzstereo
{

// Post-processes the three-plane match result in place in two phases:
//  1. the image is cut into regions of similar intensity (labelSimilarIntensity
//     with strength maxDiff, resolveLabels); every valid confidence is
//     multiplied by its region's share of valid disparities and pixels below
//     0.5 become invalid;
//  2. eight passes on worker threads replace a disparity by the one its
//     neighbourhood agrees on (at least four neighbours differing by more
//     than 1) when that one has more support of similar intensity in the
//     11 x 11 window; replaced pixels get confidence 0.5 and error 1.0, or
//     become invalid.
// The image must have the result's width and height, otherwise
// gutil::InvalidArgumentException is thrown before anything is changed.
// The result does not depend on the number of worker threads.
void smoothDisparityBorders(gimage::Image<float>& result, const gimage::Image<unsigned char>& image,
                            double maxDiff);
void smoothDisparityBorders(gimage::Image<float>& result, const gimage::Image<unsigned short>& image,
                            double maxDiff);

}
