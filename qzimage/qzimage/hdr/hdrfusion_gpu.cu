// Weight kernels of the GPU exposure fusion (host references in
// hdrfusion_model.cpp).
#include <qzimage/hdr/hdrfusionkernels.h>
#include <qzimage/hdr/hdrfusionpixel.h>

#include <cuda_runtime.h>

namespace qzimage
{

namespace
{

dim3 gridFor(int width, int height)
{
  return dim3((width + 15) / 16, (height + 15) / 16);
}

const dim3 block(16, 16);

}

// Index of the thread's pixel, or -1 outside the plane.
__device__ inline long pixelIndex(int width, int height)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  return x < width && y < height ? static_cast<long>(y) * width + x : -1;
}

__global__ void setConstValue(float* image, int width, int height, float value)
{
  const long i = pixelIndex(width, height);
  if (i >= 0)
  {
    image[i] = value;
  }
}

__global__ void setContrastWeight(float* weight, const float* laplacian, int width, int height, int planes)
{
  const long i = pixelIndex(width, height);
  if (i >= 0)
  {
    setContrastWeightPixel(weight, laplacian, static_cast<long>(width) * height, planes, i);
  }
}

__global__ void mulWellExposednessWeight(float* weight, const unsigned char* image, int width, int height, int planes)
{
  const long i = pixelIndex(width, height);
  if (i >= 0)
  {
    mulWellExposednessWeightPixel(weight, image, static_cast<long>(width) * height, planes, i);
  }
}

__global__ void mulSaturationWeight(float* weight, const unsigned char* image, int width, int height, int planes)
{
  const long i = pixelIndex(width, height);
  if (i >= 0)
  {
    mulSaturationWeightPixel(weight, image, static_cast<long>(width) * height, planes, i);
  }
}

__global__ void normalizeWeights(float* const* weights, int count, int width, int height, float total)
{
  const long i = pixelIndex(width, height);
  if (i >= 0)
  {
    hdrNormalizeWeights(weights, i, count, total);
  }
}

__global__ void mulWeight(float* image, const float* weight, int width, int height, int planes)
{
  const long i = pixelIndex(width, height);
  if (i >= 0)
  {
    mulWeightPixel(image, weight, static_cast<long>(width) * height, planes, i);
  }
}

__global__ void addMulWeight(float* sum, const float* image, const float* weight, int width, int height, int planes)
{
  const long i = pixelIndex(width, height);
  if (i >= 0)
  {
    addMulWeightPixel(sum, image, weight, static_cast<long>(width) * height, planes, i);
  }
}

void setConstValueGPU(float* image, int width, int height, float value, CUstream_st* stream)
{
  setConstValue<<<gridFor(width, height), block, 0, stream>>>(image, width, height, value);
}

void setContrastWeightGPU(float* weight, const float* laplacian, int width, int height, int planes,
                          CUstream_st* stream)
{
  setContrastWeight<<<gridFor(width, height), block, 0, stream>>>(weight, laplacian, width, height, planes);
}

void mulWellExposednessWeightGPU(float* weight, const unsigned char* image, int width, int height, int planes,
                                 CUstream_st* stream)
{
  mulWellExposednessWeight<<<gridFor(width, height), block, 0, stream>>>(weight, image, width, height, planes);
}

void mulSaturationWeightGPU(float* weight, const unsigned char* image, int width, int height, int planes,
                            CUstream_st* stream)
{
  mulSaturationWeight<<<gridFor(width, height), block, 0, stream>>>(weight, image, width, height, planes);
}

void normalizeWeightsGPU(float* const* weights, int count, int width, int height, float total, CUstream_st* stream)
{
  normalizeWeights<<<gridFor(width, height), block, 0, stream>>>(weights, count, width, height, total);
}

void mulWeightGPU(float* image, const float* weight, int width, int height, int planes, CUstream_st* stream)
{
  mulWeight<<<gridFor(width, height), block, 0, stream>>>(image, weight, width, height, planes);
}

void addMulWeightGPU(float* sum, const float* image, const float* weight, int width, int height, int planes,
                     CUstream_st* stream)
{
  addMulWeight<<<gridFor(width, height), block, 0, stream>>>(sum, image, weight, width, height, planes);
}

}
