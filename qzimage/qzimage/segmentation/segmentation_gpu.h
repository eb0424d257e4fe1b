// Speckle segmentation of a disparity plane in device memory, and a host
// model that computes what the kernels compute. Labels are the linear index
// of each region's first pixel in raster order (not compacted); the
// partition equals that of SimpleSegmentation. The launchers only enqueue
// work on the stream; the caller checks for errors.
#pragma once

#include <qzimage/gpu/hostdevice.h>

namespace qzimage
{

void segmentGPU(unsigned int* labels, const float* disparity, int width, int height, float maxDiff,
                CUstream_st* stream);

// Clears count entries of sizes, then counts the pixels of every label.
void getSegmentSizeGPU(unsigned int* sizes, unsigned long count, const unsigned int* labels, int width, int height,
                       CUstream_st* stream);

// Sets disparity +infinity, confidence 0 and error 0 (each when not null)
// for the pixels of regions of fewer than minSize pixels.
void invalidateSmallSegmentsGPU(float* disparity, float* confidence, float* error, const unsigned int* labels,
                                int width, int height, const unsigned int* sizes, unsigned long count, int minSize,
                                CUstream_st* stream);

// Host model of the three launchers above, on host memory.
void segmentHost(unsigned int* labels, const float* disparity, int width, int height, float maxDiff);
void getSegmentSizeHost(unsigned int* sizes, unsigned long count, const unsigned int* labels, int width, int height);
void invalidateSmallSegmentsHost(float* disparity, float* confidence, float* error, const unsigned int* labels,
                                 int width, int height, const unsigned int* sizes, unsigned long count, int minSize);

}
