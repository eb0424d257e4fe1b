// Per-pixel arithmetic of the exposure fusion weights, shared by the CPU
// fusion, the GPU kernels and their host references. Planes of a pixel lie
// planeSize values apart. Fused = true is the GPU's arithmetic (fused
// multiply-adds), false the CPU's (every product rounded before the sum).
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzimage
{

// Saturation scale of 8-bit values (1/255) and of 16-bit and float values
// (1/65535).
constexpr float hdrScale8 = 0.003921569f;
constexpr float hdrScale16 = 1.5259022e-05f;

// |sum over the planes of the finest Laplacian band| x factor, where factor
// is (1 / maxValue) / planes.
QZ_HOST_DEVICE inline float hdrContrastWeight(const float* laplacian, long planeSize, int planes, float factor)
{
  float s = 0.0f;
  for (int p = 0; p < planes; p++)
  {
    s += laplacian[p * planeSize];
  }
  return fabsf(s) * factor;
}

// Well-exposedness of one 8-bit value: (129 - |v - 128|) / 128.
QZ_HOST_DEVICE inline float hdrWellExposedness8(int v)
{
  const int d = v < 128 ? 128 - v : v - 128;
  return static_cast<float>(129 - d) * 0.0078125f;
}

// Well-exposedness of a value on the 16-bit scale: (32769 - |v - 32768|) / 32768.
QZ_HOST_DEVICE inline float hdrWellExposedness16(float v)
{
  return (32769.0f - fabsf(v - 32768.0f)) * 3.0517578125e-05f;
}

// Product of the well-exposedness of the planes of an 8-bit pixel.
QZ_HOST_DEVICE inline float hdrWellExposednessProduct8(const unsigned char* image, long planeSize, int planes)
{
  float f = 1.0f;
  for (int p = 0; p < planes; p++)
  {
    f *= hdrWellExposedness8(image[p * planeSize]);
  }
  return f;
}

template <class T>
QZ_HOST_DEVICE inline float hdrWellExposednessProduct16(const T* image, long planeSize, int planes)
{
  float f = 1.0f;
  for (int p = 0; p < planes; p++)
  {
    f *= hdrWellExposedness16(static_cast<float>(image[p * planeSize]));
  }
  return f;
}

// Population standard deviation of the scaled plane values of a pixel; 0
// where the variance is not positive.
template <bool Fused, class T>
QZ_HOST_DEVICE inline float hdrSaturation(const T* image, long planeSize, int planes, float scale)
{
  float sum = 0.0f;
  float squares = 0.0f;
  for (int p = 0; p < planes; p++)
  {
    const float x = static_cast<float>(image[p * planeSize]) * scale;
    sum += x;
    if (Fused)
    {
      squares = fmaf(x, x, squares);
    }
    else
    {
      const float xx = x * x;
      squares = squares + xx;
    }
  }
  const float n = static_cast<float>(planes);
  const float mean = sum / n;
  const float var = (squares - mean * (mean * n)) / n;
  return var > 0.0f ? sqrtf(var) : 0.0f;
}

// Scales the weights of one pixel of count images so that they sum to total.
QZ_HOST_DEVICE inline void hdrNormalizeWeights(float* const* weights, long i, int count, float total)
{
  float s = 1e-12f;
  for (int k = 0; k < count; k++)
  {
    s += weights[k][i];
  }
  const float f = total / s;
  for (int k = 0; k < count; k++)
  {
    weights[k][i] *= f;
  }
}

}
