// The order of work of the GPU census cost of a window, shared by the CUDA
// implementation and its host model, so that the model runs the shipped
// order of copies, buffers and launches. An executor offers the steps on
// its memory (device memory for CUDA, host memory for the model):
//   void* allocate(bytes)                       memory owned by the executor
//   clear(target, bytes)                        sets bytes to 0
//   upload2D(target, targetPitch, source, sourcePitch, widthBytes, rows)
//                                               rows of the host image
//   copy2D(target, targetPitch, source, sourcePitch, widthBytes, rows)
//                                               rows within the executor's memory
//   widen(target16, source8, width, height)     8 to 16 bits
//   census(codes, image16, width, height)       census transform of a window
//   narrow(target8, source16, width, height)    16 to 8 bits, shifted to fit the maximum
//   rectCost(side, cost, codesLeft, codesRight, widthLeft, widthRight, height, words)
//   check()                                     failures so far become exceptions
#pragma once

#include <qzstereo/cost/censuscost_gpu.h>

#include <algorithm>
#include <cstddef>

namespace qzstereo
{

// Columns of the other window whose census codes decide its first column:
// the census reaches 3 columns to the right.
constexpr long censusReachColumns = 4;

// Copies the window columns start ... start + width - 1 of rows y ... y +
// height - 1 into target (pitch width); columns outside the image are 0.
template <class Executor, class T>
void copyCostWindow(Executor& e, T* target, const T* image, long imageWidth, long start, long width, long y,
                    long height)
{
  const long first = std::max(0L, start);
  const long last = std::min(imageWidth, start + width);
  if (first > start || last < start + width)
  {
    e.clear(target, sizeof(T) * width * height);
  }
  if (last > first)
  {
    e.upload2D(target + (first - start), sizeof(T) * width, image + y * imageWidth + first, sizeof(T) * imageWidth,
               sizeof(T) * (last - first), height);
  }
}

// Census codes of one window. An 8-bit window is copied into the codes'
// area first (it is written only after the widening) and widened into the
// staging image.
template <class Executor>
void costWindowCensus(Executor& e, unsigned int* census, unsigned short* staging, const CostImage& image, long start,
                      long width, long y, long height)
{
  if (image.data16 != nullptr)
  {
    copyCostWindow(e, staging, image.data16, image.width, start, width, y, height);
  }
  else
  {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(census);
    copyCostWindow(e, bytes, image.data8, image.width, start, width, y, height);
    e.widen(staging, bytes, static_cast<int>(width), static_cast<int>(height));
  }
  e.census(census, staging, static_cast<int>(width), static_cast<int>(height));
}

// The whole cost computation of a window of the pair (x, y in image
// coordinates), as computeCensusCostGPU describes it. When no candidate of
// the reference window lies in the other image (side 0 with a range that
// starts right of the window), every candidate takes the other image's
// first column, as the CPU path does: its codes come from the window of the
// first censusReachColumns columns, and the kernel gets them as a window of
// one column.
template <class Executor>
void runCensusCost(Executor& e, int side, unsigned int* cost, const CostImage& left, const CostImage& right, long x,
                   long y, long width, long height, int words, int minDisparity, unsigned int* scratch,
                   unsigned long scratchWords)
{
  checkCostWindow(side == 0 ? left : right, x, y, width, height);
  CostWindows w = getCostWindows(side, x, width, 4 * words, minDisparity, left.width);

  long wide = 0;  // columns of the census window of the first column, when used
  if (w.rightWidth < 1)
  {
    wide = std::min(censusReachColumns, right.width);
    w.rightStart = 0;
    w.rightWidth = 1;
  }

  const std::size_t rows = static_cast<std::size_t>(height);
  const std::size_t censusBytes = 4 * rows * static_cast<std::size_t>(w.leftWidth + w.rightWidth + wide);
  const std::size_t stagingBytes = 2 * rows * static_cast<std::size_t>(std::max({w.leftWidth, w.rightWidth, wide}));

  unsigned int* census = scratch;
  unsigned short* staging = nullptr;
  if (scratch == nullptr || 4 * static_cast<std::size_t>(scratchWords) < censusBytes + stagingBytes)
  {
    census = static_cast<unsigned int*>(e.allocate(censusBytes));
    staging = static_cast<unsigned short*>(e.allocate(stagingBytes));
  }
  else
  {
    staging = reinterpret_cast<unsigned short*>(reinterpret_cast<unsigned char*>(scratch) + censusBytes);
  }

  unsigned int* censusLeft = census;
  unsigned int* censusRight = census + rows * w.leftWidth;
  costWindowCensus(e, censusLeft, staging, left, w.leftStart, w.leftWidth, y, height);
  if (wide > 0)
  {
    unsigned int* censusWide = censusRight + rows;
    costWindowCensus(e, censusWide, staging, right, 0, wide, y, height);
    e.copy2D(censusRight, sizeof(unsigned int), censusWide, sizeof(unsigned int) * wide, sizeof(unsigned int), height);
  }
  else
  {
    costWindowCensus(e, censusRight, staging, right, w.rightStart, w.rightWidth, y, height);
  }
  e.rectCost(side, cost, censusLeft, censusRight, static_cast<int>(w.leftWidth), static_cast<int>(w.rightWidth),
             static_cast<int>(height), words);
  e.check();
}

// The 8-bit copy of a window that copyCensusImageGPU makes: 8-bit images
// directly, 16-bit images through a staging buffer and the shift that
// brings the window's maximum to 255 or less.
template <class Executor>
void runCensusImageCopy(Executor& e, unsigned char* target, const CostImage& image, long x, long y, long width,
                        long height)
{
  checkCostWindow(image, x, y, width, height);
  if (image.data8 != nullptr)
  {
    copyCostWindow(e, target, image.data8, image.width, x, width, y, height);
  }
  else
  {
    unsigned short* staging = static_cast<unsigned short*>(e.allocate(sizeof(unsigned short) * width * height));
    copyCostWindow(e, staging, image.data16, image.width, x, width, y, height);
    e.narrow(target, staging, static_cast<int>(width), static_cast<int>(height));
  }
  e.check();
}

}
