// Packed census cost volumes of image windows on the GPU, with a host model
// that computes the same values.
#pragma once

#include <qzimage/gpu/hostdevice.h>

namespace qzstereo
{

// Launches getRectCensusCostL (side 0) or getRectCensusCostR (other sides)
// over the census codes of the left and right window and checks for
// errors. The reference window is the left one for side 0.
void getRectCensusCostGPU(int side, unsigned int* cost, const unsigned int* censusLeft,
                          const unsigned int* censusRight, int widthLeft, int widthRight, int height, int words,
                          CUstream_st* stream);

// Host model of getRectCensusCostGPU on host memory.
void getRectCensusCostHost(int side, unsigned int* cost, const unsigned int* censusLeft,
                           const unsigned int* censusRight, int widthLeft, int widthRight, int height, int words);

// One image of the pair as computeCostGPU reads it: plane 0 of an 8-bit or
// a 16-bit image (the other pointer null), dense rows.
struct CostImage
{
  const unsigned char* data8;
  const unsigned short* data16;
  long width;
  long height;
};

// Columns of the two windows of computeCostGPU in image coordinates.
struct CostWindows
{
  long leftStart, leftWidth;
  long rightStart, rightWidth;
};

// x is the reference window's first column in image coordinates, width its
// width, disparities = 4 * words, imageWidth the left image's width.
CostWindows getCostWindows(int side, long x, long width, int disparities, int minDisparity, long imageWidth);

// The whole GPU cost computation of a window of the pair (x, y in image
// coordinates; order of work in censuscost_sequence.h). Throws
// gutil::InvalidArgumentException for windows outside the image rows or
// without columns. A range without candidates in the other image gives the
// costs against its nearest column, as the CPU path does.
void computeCensusCostGPU(int side, unsigned int* cost, const CostImage& left, const CostImage& right, long x, long y,
                          long width, long height, int words, int minDisparity, unsigned int* scratch,
                          unsigned long scratchWords, CUstream_st* stream);

// Host model of computeCensusCostGPU: the same sequence on host memory
// (cost and scratch are host memory).
void computeCensusCostHost(int side, unsigned int* cost, const CostImage& left, const CostImage& right, long x,
                           long y, long width, long height, int words, int minDisparity,
                           unsigned int* scratch = nullptr, unsigned long scratchWords = 0);

// Copies a window of the image into 8-bit device memory (16-bit images
// shifted down to fit their maximum). Windows of 16-bit images need at
// least 4 pixels.
void copyCensusImageGPU(unsigned char* target, const CostImage& image, long x, long y, long width, long height,
                        CUstream_st* stream);

// Host model of copyCensusImageGPU; target is host memory.
void copyCensusImageHost(unsigned char* target, const CostImage& image, long x, long y, long width, long height);

// Checks the arguments shared by the GPU entries.
void checkCostWindow(const CostImage& reference, long x, long y, long width, long height);

}
