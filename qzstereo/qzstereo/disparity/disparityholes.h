// Filling of single invalid pixels of a match result.
#pragma once

#include <gimage/image.h>

namespace qzstereo
{

// Visits the interior pixels in raster order; an invalid one whose two
// horizontal or two vertical neighbours (or both pairs) are valid and differ
// by at most 2 gets the mean of those neighbours in all three planes. Pixels
// filled earlier count as valid neighbours. The outermost rows and columns
// stay. Returns whether a pixel was filled. A result with pixels but fewer
// than three planes throws gutil::InvalidArgumentException untouched.
bool fillDisparityHoles(gimage::Image<float>& result);

// The same with the interior rows in bands of bandRows rows (the last one
// shorter) on up to `workers` of the worker threads; every band size and
// worker count gives the same result.
bool fillDisparityHoles(gimage::Image<float>& result, long bandRows, int workers);

}
