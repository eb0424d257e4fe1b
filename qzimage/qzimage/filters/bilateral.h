// Edge-preserving smoothing: every pixel becomes the mean of its square
// window, weighted by a Gaussian of the distance and a Gaussian of the value
// difference whose variance grows with the magnitude of the centre value.
#pragma once

#include <gimage/image.h>

namespace qzimage
{

// Filters every plane in place on the calling thread. The window width
// follows the Gaussian filter's rule for sigmaSpace; sigmaRange of 0.5 or
// less (or NaN) counts as 0.5. Values are taken as integers (truncated),
// integer results are truncated. A pixel of value 0 keeps its value. The
// range variance is proportional to |centre value|, so negative float values
// are filtered as their mirror image: filtering -image gives -(filtered image).
void bilateralFilter(gimage::Image<unsigned char>& image, float sigmaSpace, float sigmaRange);
void bilateralFilter(gimage::Image<unsigned short>& image, float sigmaSpace, float sigmaRange);
void bilateralFilter(gimage::Image<float>& image, float sigmaSpace, float sigmaRange);

}
