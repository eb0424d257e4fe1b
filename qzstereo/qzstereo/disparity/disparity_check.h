// Argument checks shared by the disparity post-processing functions.
#pragma once

#include <gimage/image.h>

namespace qzstereo
{

// Throws gutil::InvalidArgumentException naming the caller when the image is
// not empty and has fewer than the three planes of a match result.
void requireMatchResult(const gimage::Image<float>& result, const char* caller);

// Throws gutil::InvalidArgumentException naming the caller unless the guide
// image has the result's width and height and at least one plane.
template <class T>
void requireGuideImage(const gimage::Image<float>& result, const gimage::Image<T>& image, const char* caller);

}
