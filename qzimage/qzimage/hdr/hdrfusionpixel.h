// What one thread of each weight kernel of the GPU exposure fusion computes
// for pixel i of planes planes of n values; shared by the kernels and their
// host references.
#pragma once

#include <qzimage/hdr/hdrpixel.h>

namespace qzimage
{

QZ_HOST_DEVICE inline void setContrastWeightPixel(float* weight, const float* laplacian, long n, int planes, long i)
{
  weight[i] = hdrContrastWeight(laplacian + i, n, planes, (1.0f / 255.0f) / static_cast<float>(planes));
}

QZ_HOST_DEVICE inline void mulWellExposednessWeightPixel(float* weight, const unsigned char* image, long n,
                                                         int planes, long i)
{
  weight[i] *= hdrWellExposednessProduct8(image + i, n, planes);
}

QZ_HOST_DEVICE inline void mulSaturationWeightPixel(float* weight, const unsigned char* image, long n, int planes,
                                                    long i)
{
  weight[i] *= hdrSaturation<true>(image + i, n, planes, hdrScale8);
}

QZ_HOST_DEVICE inline void mulWeightPixel(float* image, const float* weight, long n, int planes, long i)
{
  for (int p = 0; p < planes; p++)
  {
    image[p * n + i] *= weight[i];
  }
}

QZ_HOST_DEVICE inline void addMulWeightPixel(float* sum, const float* image, const float* weight, long n, int planes,
                                             long i)
{
  for (int p = 0; p < planes; p++)
  {
    sum[p * n + i] = fmaf(image[p * n + i], weight[i], sum[p * n + i]);
  }
}

}
