// Per-pixel arithmetic of the 5 x 5 binomial pyramid steps, shared by the
// CPU rows, the GPU kernels and their host references. The CPU rounds every
// product before it adds it; the GPU fuses both (Fused = true).
#pragma once

#include <qzimage/filters/gausspixel.h>
#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzimage
{

// Weight of the diagonal taps of an expanded pixel at even row and even
// column: 4 x 0.0039062, so that a constant expands to 0.9999992 of itself
// there.
constexpr float gaussExpandDiagonal = 0.0156248f;

QZ_HOST_DEVICE inline int clampIndex(int i, int n)
{
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// Weight of the tap (i, j), -2 <= i, j <= 2, of the two-dimensional
// reduction table of the GPU (the corners weigh 0.0039062, not 1/256).
QZ_HOST_DEVICE inline float gaussReduceWeight(int i, int j)
{
  const int a = i < 0 ? -i : i;
  const int b = j < 0 ? -j : j;
  const int lo = a < b ? a : b;
  const int hi = a < b ? b : a;
  if (hi == 0)
  {
    return 0.140625f;
  }
  if (hi == 1)
  {
    return lo == 0 ? 0.09375f : 0.0625f;
  }
  return lo == 0 ? 0.0234375f : (lo == 1 ? 0.015625f : 0.0039062f);
}

// Reduced value at (x, y) of a plane of inWidth x inHeight values, taps
// clamped into the plane, summed row by row with fused multiply-adds.
QZ_HOST_DEVICE inline float gaussReduceAt(const float* in, int inWidth, int inHeight, int x, int y)
{
  float v = 0.0f;
  for (int j = -2; j <= 2; j++)
  {
    const float* row = in + static_cast<long>(clampIndex(2 * y + j, inHeight)) * inWidth;
    for (int i = -2; i <= 2; i++)
    {
      v = fmaf(gaussReduceWeight(i, j), row[clampIndex(2 * x + i, inWidth)], v);
    }
  }
  return v;
}

// Expanded values of a fine row on a coarse row (even fine row), with the
// coarse rows a (above), c (centre) and b (below) at coarse columns
// l = j - 1, j and r = j + 1 (already clamped): column 2j and 2j + 1.
template <bool Fused>
QZ_HOST_DEVICE inline float gaussExpandEvenEven(float al, float a, float ar, float cl, float c, float cr, float bl,
                                               float b, float br)
{
  const float diagonal = ((al + ar) + bl) + br;
  const float edge = ((a + b) + cl) + cr;
  float v = gaussExpandDiagonal * diagonal;
  v = gaussMultiplyAdd<Fused>(0.09375f, edge, v);
  return gaussMultiplyAdd<Fused>(0.5625f, c, v);
}

template <bool Fused>
QZ_HOST_DEVICE inline float gaussExpandEvenOdd(float a, float ar, float c, float cr, float b, float br)
{
  const float outer = ((a + ar) + b) + br;
  const float centre = c + cr;
  const float v = 0.0625f * outer;
  return gaussMultiplyAdd<Fused>(0.375f, centre, v);
}

// Fine row between two coarse rows (odd fine row), s = the sum of both rows
// at columns j - 1, j and j + 1: column 2j and 2j + 1.
template <bool Fused>
QZ_HOST_DEVICE inline float gaussExpandOddEven(float sl, float s, float sr)
{
  float v = 0.0625f * sl;
  v = gaussMultiplyAdd<Fused>(0.375f, s, v);
  return gaussMultiplyAdd<Fused>(0.0625f, sr, v);
}

QZ_HOST_DEVICE inline float gaussExpandOddOdd(float s, float sr)
{
  return 0.25f * (s + sr);
}

// The four fine values that the coarse pixel (x, y) of a coarse plane of
// coarseWidth x coarseHeight gives: fine (2x, 2y), (2x + 1, 2y), (2x, 2y + 1)
// and (2x + 1, 2y + 1), in this order.
template <bool Fused>
QZ_HOST_DEVICE inline void gaussExpandAt(float* fine4, const float* coarse, int coarseWidth, int coarseHeight, int x,
                                         int y)
{
  const int l = clampIndex(x - 1, coarseWidth);
  const int r = clampIndex(x + 1, coarseWidth);
  const float* ra = coarse + static_cast<long>(clampIndex(y - 1, coarseHeight)) * coarseWidth;
  const float* rc = coarse + static_cast<long>(y) * coarseWidth;
  const float* rb = coarse + static_cast<long>(clampIndex(y + 1, coarseHeight)) * coarseWidth;

  fine4[0] = gaussExpandEvenEven<Fused>(ra[l], ra[x], ra[r], rc[l], rc[x], rc[r], rb[l], rb[x], rb[r]);
  fine4[1] = gaussExpandEvenOdd<Fused>(ra[x], ra[r], rc[x], rc[r], rb[x], rb[r]);
  const float sl = rc[l] + rb[l];
  const float s = rc[x] + rb[x];
  const float sr = rc[r] + rb[r];
  fine4[2] = gaussExpandOddEven<Fused>(sl, s, sr);
  fine4[3] = gaussExpandOddOdd(s, sr);
}

}
