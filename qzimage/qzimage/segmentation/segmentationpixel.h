// Per-pixel rules of the segmentation, shared by the CPU pass, the GPU
// kernels and their host model.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzimage
{

// a is similar to its neighbour b: b - maxDiff <= a <= b + maxDiff, false
// with NaN, true for two +infinity values.
QZ_HOST_DEVICE inline bool isSimilarValue(float a, float b, float maxDiff)
{
  return b - maxDiff <= a && a <= b + maxDiff;
}

QZ_HOST_DEVICE inline bool isSimilarValue(int a, int b, int maxDiff)
{
  return b - maxDiff <= a && a <= b + maxDiff;
}

// Root of i in a label forest whose links point to smaller indices, read
// without writing (other threads may lower entries meanwhile).
QZ_HOST_DEVICE inline unsigned int findLabelRoot(const volatile unsigned int* labels, unsigned int i)
{
  unsigned int next = labels[i];
  while (next != i)
  {
    i = next;
    next = labels[i];
  }
  return i;
}

// Joins the sets of pixels a and b by linking the larger root to the
// smaller one with atomicMin(address, value), which returns the old value.
template <class AtomicMin>
QZ_HOST_DEVICE inline void uniteLabels(unsigned int* labels, unsigned int a, unsigned int b, AtomicMin atomicMin)
{
  unsigned int p = labels[a];
  unsigned int q = labels[b];
  for (;;)
  {
    const unsigned int ra = findLabelRoot(labels, p);
    const unsigned int rb = findLabelRoot(labels, q);
    if (ra == rb)
    {
      return;
    }
    if (ra < rb)
    {
      const unsigned int old = atomicMin(&labels[rb], ra);
      if (old == rb)
      {
        return;
      }
      p = ra;
      q = old;
    }
    else
    {
      const unsigned int old = atomicMin(&labels[ra], rb);
      if (old == ra)
      {
        return;
      }
      p = old;
      q = rb;
    }
  }
}

// Joins pixel (x, y) with its upper and left neighbour where they are similar.
template <class AtomicMin>
QZ_HOST_DEVICE inline void mergePixelAt(unsigned int* labels, const float* disparity, int width, int x, int y,
                                        float maxDiff, AtomicMin atomicMin)
{
  const unsigned int i = static_cast<unsigned int>(y) * static_cast<unsigned int>(width) + x;
  const float v = disparity[i];
  if (y >= 1 && isSimilarValue(v, disparity[i - width], maxDiff))
  {
    uniteLabels(labels, i, i - width, atomicMin);
  }
  if (x >= 1 && isSimilarValue(v, disparity[i - 1], maxDiff))
  {
    uniteLabels(labels, i, i - 1, atomicMin);
  }
}

// Invalidates pixel i when its region has fewer than minSize pixels.
// confidence and error may be null.
QZ_HOST_DEVICE inline void invalidateSmallSegmentPixel(unsigned long i, float* disparity, float* confidence,
                                                       float* error, const unsigned int* labels,
                                                       const unsigned int* sizes, unsigned long count, int minSize)
{
  const unsigned int k = labels[i];
  if (k < count && sizes[k] < static_cast<unsigned int>(minSize))
  {
    disparity[i] = INFINITY;
    if (confidence != nullptr)
    {
      confidence[i] = 0.0f;
    }
    if (error != nullptr)
    {
      error[i] = 0.0f;
    }
  }
}

}
