// Per-pixel arithmetic of the Gaussian filter, shared by the CPU passes and
// the GPU kernels. The CPU rounds every product before it adds it; the GPU
// fuses both.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzimage
{

template <bool Fused>
QZ_HOST_DEVICE inline float gaussMultiplyAdd(float w, float p, float v)
{
  if (Fused)
  {
    return fmaf(w, p, v);
  }
  const float product = w * p;
  return v + product;
}

// Filtered value at position j of a line of n values line[q * stride];
// centre[k] is the weight of offset k, -radius <= k <= radius. Positions
// whose window leaves the line are divided by the sum of the weights used.
template <bool Fused, class T>
QZ_HOST_DEVICE inline float convolveAt(const T* line, long stride, int j, int n, const float* centre, int radius)
{
  float v = 0.0f;
  if (j >= radius && j < n - radius)
  {
    for (int k = -radius; k <= radius; k++)
    {
      v = gaussMultiplyAdd<Fused>(centre[k], static_cast<float>(line[static_cast<long>(j + k) * stride]), v);
    }
    return v;
  }

  float t = 0.0f;
  for (int k = -radius; k <= radius; k++)
  {
    const int q = j + k;
    if (q >= 0 && q < n)
    {
      v = gaussMultiplyAdd<Fused>(centre[k], static_cast<float>(line[static_cast<long>(q) * stride]), v);
      t = t + centre[k];
    }
  }
  return v / t;
}

// Stores a filtered value: truncated toward zero for integer pixels.
QZ_HOST_DEVICE inline void storeFiltered(unsigned char& p, float v)
{
  p = static_cast<unsigned char>(static_cast<int>(v));
}

QZ_HOST_DEVICE inline void storeFiltered(unsigned short& p, float v)
{
  p = static_cast<unsigned short>(static_cast<int>(v));
}

QZ_HOST_DEVICE inline void storeFiltered(float& p, float v)
{
  p = v;
}

}
