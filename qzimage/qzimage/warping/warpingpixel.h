// Per-pixel arithmetic of the image warpings, shared by the CPU paths and
// the GPU kernel.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <math.h>
#include <stddef.h>

namespace qzimage
{

// Shifts a corner-origin position by -0.5 and clamps it into
// [0, size - 1] (NaN gives 0), so that it can be stored in 16 bits.
inline float clampWarpPosition(float p, long size)
{
  float v = p - 0.5f;
  const float last = static_cast<float>(size - 1);
  if (!(v > 0.0f))
  {
    v = 0.0f;
  }
  if (v > last)
  {
    v = last;
  }
  return v;
}

// Upper-left source pixel and fraction along one axis of a table entry, for
// a position v from clampWarpPosition(); size >= 2.
inline void getWarpCell(unsigned short& p0, float& f, float v, long size)
{
  long i = static_cast<long>(v);
  f = v - static_cast<float>(i);
  if (i + 1 >= size)
  {
    i = size - 2;
    f = 1.0f;
  }
  p0 = static_cast<unsigned short>(i);
}

// Four interpolation weights (upper left, upper right, lower left, lower
// right) of the fractions fx, fy that sum to exactly 128: rounded exact
// weights, corrected one unit at a time at the weight with the smallest
// (sum too large) or largest (too small) rounding residual, ties to the
// lower index.
inline void getWarpWeights(unsigned char w[4], float fx, float fy)
{
  const float e[4] = {128.0f * (1.0f - fx) * (1.0f - fy), 128.0f * fx * (1.0f - fy), (1.0f - fx) * 128.0f * fy,
                      fx * 128.0f * fy};
  int v[4];
  float r[4];
  int sum = 0;
  for (int j = 0; j < 4; j++)
  {
    v[j] = static_cast<int>(e[j] + 0.5f);
    r[j] = e[j] - static_cast<float>(v[j]);
    sum += v[j];
  }

  while (sum > 128)
  {
    int m = 0;
    for (int j = 1; j < 4; j++)
    {
      if (r[j] < r[m])
      {
        m = j;
      }
    }
    v[m]--;
    r[m] += 1.0f;
    sum--;
  }

  while (sum < 128)
  {
    int m = 0;
    for (int j = 1; j < 4; j++)
    {
      if (r[j] > r[m])
      {
        m = j;
      }
    }
    v[m]++;
    r[m] -= 1.0f;
    sum++;
  }

  for (int j = 0; j < 4; j++)
  {
    w[j] = static_cast<unsigned char>(v[j]);
  }
}

// Result of a table entry on the CPU: integer pixels round half up, float
// pixels are summed in the order of the weights.
inline unsigned int warpTableValue(const unsigned char* w, unsigned int p00, unsigned int p10, unsigned int p01,
                                   unsigned int p11)
{
  return (w[0] * p00 + w[1] * p10 + w[2] * p01 + w[3] * p11 + 64) >> 7;
}

inline float warpTableValue(const unsigned char* w, float p00, float p10, float p01, float p11)
{
  return (((w[0] * p00 + w[1] * p10) + w[2] * p01) + w[3] * p11) * 0.0078125f;
}

// Result of a table entry in the GPU kernel: the integer result equals the
// CPU one; the float sum is formed with fused multiply-adds.
QZ_HOST_DEVICE inline unsigned char warpKernelValue(const unsigned char* w, unsigned char p00, unsigned char p10,
                                                    unsigned char p01, unsigned char p11)
{
#if defined(__CUDA_ARCH__)
  const unsigned int pixels = p00 | (p10 << 8) | (p01 << 16) | (static_cast<unsigned int>(p11) << 24);
  const unsigned int weights = w[0] | (w[1] << 8) | (w[2] << 16) | (static_cast<unsigned int>(w[3]) << 24);
  return static_cast<unsigned char>(__dp4a(pixels, weights, 64u) >> 7);
#else
  return static_cast<unsigned char>((w[0] * p00 + w[1] * p10 + w[2] * p01 + w[3] * p11 + 64) >> 7);
#endif
}

QZ_HOST_DEVICE inline unsigned short warpKernelValue(const unsigned char* w, unsigned short p00, unsigned short p10,
                                                     unsigned short p01, unsigned short p11)
{
#if defined(__CUDA_ARCH__)
  const unsigned int top = p00 | (static_cast<unsigned int>(p10) << 16);
  const unsigned int bottom = p01 | (static_cast<unsigned int>(p11) << 16);
  const unsigned int weights = w[0] | (w[1] << 8) | (w[2] << 16) | (static_cast<unsigned int>(w[3]) << 24);
  unsigned int v = __dp2a_lo(top, weights, 64u);
  v = __dp2a_hi(bottom, weights, v);
  return static_cast<unsigned short>(v >> 7);
#else
  return static_cast<unsigned short>((w[0] * p00 + w[1] * p10 + w[2] * p01 + w[3] * p11 + 64u) >> 7);
#endif
}

QZ_HOST_DEVICE inline float warpKernelValue(const unsigned char* w, float p00, float p10, float p01, float p11)
{
  float v = p00 * static_cast<float>(w[0]);
  v = fmaf(p10, static_cast<float>(w[1]), v);
  v = fmaf(p01, static_cast<float>(w[2]), v);
  v = fmaf(p11, static_cast<float>(w[3]), v);
  return v * 0.0078125f;
}

// One target pixel of the GPU kernel from its table entry.
template <class T>
QZ_HOST_DEVICE inline T warpKernelAt(const T* source, int sourceWidth, unsigned int x0, unsigned int y0,
                                     const unsigned char* w)
{
  const T* p = source + static_cast<size_t>(y0) * sourceWidth + x0;
  return warpKernelValue(w, p[0], p[1], p[sourceWidth], p[sourceWidth + 1]);
}

}
