// Gaussian and Laplacian pyramids of planar float images on the CPU, with
// the 5 x 5 binomial kernel (1, 4, 6, 4, 1) / 16 and replicated borders, and
// the conversion of fused float images to 8 bits.
#pragma once

#include <gimage/image.h>

#include <vector>

namespace qzimage
{

// Resizes out to ((w + 1) / 2) x ((h + 1) / 2) with the planes of in and
// fills it with the reduced image: separable, horizontally first, with the
// exact factors 0.0625, 0.25 and 0.375.
void convolveGaussReduceCPU(gimage::Image<float>& out, const gimage::Image<float>& in);

// One fine row of outWidth (2 width or 2 width - 1) values that lies between
// the coarse rows rowA and rowB of width values.
void convolveGaussExpandRow2CPU(float* out, int outWidth, const float* rowA, const float* rowB, int width);

// One fine row of outWidth values on the coarse row rowCentre.
void convolveGaussExpandRow3CPU(float* out, int outWidth, const float* rowAbove, const float* rowCentre,
                                const float* rowBelow, int width);

// Resizes out to the size and planes of in. Per plane, blocks of 16 values
// are rounded to nearest (ties to even) and clamped to 0 ... 255 while more
// than 16 values remain; the last 1 to 16 values become v + 0.5 clamped and
// truncated. NaN gives 0.
void imageFloatTo8CPU(gimage::Image<unsigned char>& out, const gimage::Image<float>& in);

// Makes pyramid the Laplacian pyramid of image (levels 0 ... L - 2 band-pass,
// level L - 1 the coarsest Gaussian level; none when the image is narrower
// or lower than 2 pixels). Values stay in the units of the image.
template <class T>
void buildLaplacianPyramidCPU(std::vector<gimage::Image<float>>& pyramid, const gimage::Image<T>& image);

// Makes pyramid the Gaussian pyramid of image, which may be level 0 of
// pyramid itself.
void buildGaussianPyramidCPU(std::vector<gimage::Image<float>>& pyramid, const gimage::Image<float>& image);

// Reconstructs the image from the Laplacian pyramid (overwritten in place)
// into out: 8-bit by imageFloatTo8CPU, 16-bit truncated and clamped to
// 0 ... 65535, float unchanged. An empty pyramid leaves out as it is.
template <class T>
void collapseLaplacianPyramidCPU(gimage::Image<T>& out, std::vector<gimage::Image<float>>& pyramid);

}
