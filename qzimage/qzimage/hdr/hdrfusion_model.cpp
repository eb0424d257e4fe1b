// Host references of the weight kernels of the GPU exposure fusion: each
// loop iteration computes what one GPU thread computes. Also the GPU entry
// points of a build without CUDA.
#include <qzimage/hdr/hdrfusionkernels.h>
#include <qzimage/hdr/hdrfusionpixel.h>
#include <qzimage/gpu/gpu.h>

namespace qzimage
{

// The pixel count is formed in long, since width * height can exceed an int: 50000 x 50000 is
// 2500000000.
void setConstValueHost(float* image, int width, int height, float value)
{
  for (long i = 0; i < static_cast<long>(width) * height; i++)
  {
    image[i] = value;
  }
}

// Gives the weight map its first values. The exposedness and saturation functions multiply into
// the map, so they come after this one or after setConstValueHost.
void setContrastWeightHost(float* weight, const float* laplacian, int width, int height, int planes)
{
  const long n = static_cast<long>(width) * height;
  for (long i = 0; i < n; i++)
  {
    setContrastWeightPixel(weight, laplacian, n, planes, i);
  }
}

// Works on the 8-bit pixels, not on the Laplacian that the contrast weight is taken from.
void mulWellExposednessWeightHost(float* weight, const unsigned char* image, int width, int height, int planes)
{
  const long n = static_cast<long>(width) * height;
  for (long i = 0; i < n; i++)
  {
    mulWellExposednessWeightPixel(weight, image, n, planes, i);
  }
}

void mulSaturationWeightHost(float* weight, const unsigned char* image, int width, int height, int planes)
{
  const long n = static_cast<long>(width) * height;
  for (long i = 0; i < n; i++)
  {
    mulSaturationWeightPixel(weight, image, n, planes, i);
  }
}

// weights is a table of count pointers, one map per image. A pixel is handled across all maps
// before the next one, so every map must hold width x height values.
void normalizeWeightsHost(float* const* weights, int count, int width, int height, float total)
{
  for (long i = 0; i < static_cast<long>(width) * height; i++)
  {
    hdrNormalizeWeights(weights, i, count, total);
  }
}

// In a blend this comes first and scales the planes of one image in place; addMulWeightHost then
// adds the further images to that result.
void mulWeightHost(float* image, const float* weight, int width, int height, int planes)
{
  const long n = static_cast<long>(width) * height;
  for (long i = 0; i < n; i++)
  {
    mulWeightPixel(image, weight, n, planes, i);
  }
}

void addMulWeightHost(float* sum, const float* image, const float* weight, int width, int height, int planes)
{
  const long n = static_cast<long>(width) * height;
  for (long i = 0; i < n; i++)
  {
    addMulWeightPixel(sum, image, weight, n, planes, i);
  }
}

#ifndef QZ_WITH_CUDA

// Without CUDA these definitions let callers link; whatever the arguments, a call goes straight to
// throwNoGPU().
void setConstValueGPU(float*, int, int, float, CUstream_st*)
{
  throwNoGPU();
}

void setContrastWeightGPU(float*, const float*, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

void mulWellExposednessWeightGPU(float*, const unsigned char*, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

void mulSaturationWeightGPU(float*, const unsigned char*, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

void normalizeWeightsGPU(float* const*, int, int, int, float, CUstream_st*)
{
  throwNoGPU();
}

void mulWeightGPU(float*, const float*, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

void addMulWeightGPU(float*, const float*, const float*, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
