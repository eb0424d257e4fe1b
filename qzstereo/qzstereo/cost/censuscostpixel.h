// Per-element rules of the census cost, shared by the CPU path, the GPU
// kernels and their host model.
#pragma once

#include <qzimage/gpu/hostdevice.h>

namespace qzstereo
{

// Number of differing bits of two census codes, 0 ... 32.
QZ_HOST_DEVICE inline unsigned int censusDistance(unsigned int a, unsigned int b)
{
#if defined(__CUDA_ARCH__)
  return __popc(a ^ b);
#else
  return static_cast<unsigned int>(__builtin_popcount(a ^ b));
#endif
}

// Four costs in one word, byte 0 the least significant.
QZ_HOST_DEVICE inline unsigned int packCosts(unsigned int c0, unsigned int c1, unsigned int c2, unsigned int c3)
{
  return c0 | (c1 << 8) | (c2 << 16) | (c3 << 24);
}

// Cost strips of the GPU kernels: a block serves the 32 reference columns
// from x0 and keeps 32 + D - 1 codes of the other window's row.
QZ_HOST_DEVICE inline int costStripLength(int disparities)
{
  return 32 + disparities - 1;
}

// Left reference: strip entry j is right column max(0, first + j), loaded
// while j < costStripLimitL().
QZ_HOST_DEVICE inline int costStripFirstL(int x0, int disparities, int widthLeft, int widthRight)
{
  return x0 + 1 - disparities + widthRight - widthLeft;
}

QZ_HOST_DEVICE inline int costStripLimitL(int x0, int disparities, int widthLeft, int widthRight)
{
  const int limit = widthRight - costStripFirstL(x0, disparities, widthLeft, widthRight);
  const int length = costStripLength(disparities);
  return limit < length ? limit : length;
}

QZ_HOST_DEVICE inline int costStripColumnL(int x0, int j, int disparities, int widthLeft, int widthRight)
{
  const int c = costStripFirstL(x0, disparities, widthLeft, widthRight) + j;
  return c < 0 ? 0 : c;
}

// Strip entry of disparity index k of reference column x.
QZ_HOST_DEVICE inline int costStripEntryL(int x, int x0, int disparities, int k)
{
  return (x - x0) + disparities - 1 - k;
}

// Right reference: strip entry j is left column min(x0 + j, widthLeft - 1).
QZ_HOST_DEVICE inline int costStripColumnR(int x0, int j, int widthLeft)
{
  const int c = x0 + j;
  return c < widthLeft - 1 ? c : widthLeft - 1;
}

QZ_HOST_DEVICE inline int costStripEntryR(int x, int x0, int k)
{
  return (x - x0) + k;
}

}
