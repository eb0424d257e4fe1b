// Kernels of the GPU semi-global matcher: mean gradient, path aggregation
// along eight directions with the disparity selection, confidence,
// left-right check by remapping, sub-pixel refinement and filling of single
// pixels. The launchers only enqueue work on the stream; the caller checks
// for errors. Every launcher has a host model on host memory that computes
// the same values (the mean gradient and the adaptive penalty up to the
// device's approximate arithmetic).
//
// Layout: w x h pixels, n = w * h, pixel (x, y) at p = y * w + x; cost and
// sum volumes of `words` 32-bit words per pixel (4 * words disparities,
// packed bytes); eight winner planes of n unsigned shorts one after another.
#pragma once

#include <qzimage/gpu/hostdevice.h>

namespace qzstereo
{

// Adds the mean image gradient to *mean (cleared by the caller).
void meanGradientGPU(float* mean, const unsigned char* image, int w, int h, CUstream_st* stream);
float meanGradientHost(const unsigned char* image, int w, int h);

// The eight aggregation kernels in the order Down, Right, Left, DownRight,
// DownLeft, UpRight, UpLeft, Up; the last one writes the disparity plane
// (index as float, or +infinity). warps is the number of warps per block.
void aggregatePathsGPU(unsigned int* sum, unsigned short* winners, float* disparity, const unsigned int* cost,
                       const unsigned char* image, int w, int h, int words, unsigned char P1, unsigned short P2,
                       int warps, CUstream_st* stream);
void aggregatePathsHost(unsigned int* sum, unsigned short* winners, float* disparity, const unsigned int* cost,
                        const unsigned char* image, int w, int h, int words, unsigned char P1, unsigned short P2);

// Confidence of every pixel from the eight winner planes.
void getConfGPU(float* confidence, const float* disparity, const unsigned short* winners, int w, int h, int warps,
                CUstream_st* stream);
void getConfHost(float* confidence, const float* disparity, const unsigned short* winners, int w, int h);

// Left-right check: clears the remap of (w + disparities) * h words, maps
// the left disparities onto right columns and invalidates inconsistent
// pixels and those of columns 0 ... leftBorder.
void checkLeftRightGPU(float* confidence, float* disparity, unsigned int* remap, int w, int h, int disparities,
                       int leftBorder, int warps, CUstream_st* stream);
void checkLeftRightHost(float* confidence, float* disparity, unsigned int* remap, int w, int h, int disparities,
                        int leftBorder);

// Sub-pixel refinement from the sums (bytes, disparities per pixel) and the
// addition of minDisparity.
void getSubPixelDispGPU(float* disparity, const unsigned char* sum, int w, int h, int disparities,
                        float minDisparity, int warps, CUstream_st* stream);
void getSubPixelDispHost(float* disparity, const unsigned char* sum, int w, int h, int disparities,
                         float minDisparity);

// Fills single zero-confidence pixels from the unfilled input planes.
void fillDispGPU(float* resultConfidence, float* resultDisparity, const float* confidence, const float* disparity,
                 int w, int h, int warps, CUstream_st* stream);
void fillDispHost(float* resultConfidence, float* resultDisparity, const float* confidence, const float* disparity,
                  int w, int h);

}
