// Confidence, left-right check, sub-pixel refinement and filling kernels of
// the GPU matcher (host model in sgmgpu_model.cpp).
#include <qzstereo/sgmgpu/sgmgpu_kernels.h>
#include <qzstereo/sgmgpu/sgmgpupixel.h>

#include <cuda_runtime.h>

namespace qzstereo
{

namespace
{

// One thread per pixel on blocks of 32 x warps threads.
struct PixelGrid
{
  dim3 grid, block;
};

PixelGrid pixelGrid(int w, int h, int warps)
{
  return {dim3((w + 31) / 32, (h + warps - 1) / warps), dim3(32, warps)};
}

__device__ bool pixelOf(int w, int h, int& x, int& y)
{
  x = blockIdx.x * blockDim.x + threadIdx.x;
  y = blockIdx.y * blockDim.y + threadIdx.y;
  return x < w && y < h;
}

}

__global__ void getConf(float* confidence, const float* disparity, const unsigned short* winners, int w, int h)
{
  int x, y;
  if (pixelOf(w, h, x, y))
  {
    const unsigned long p = static_cast<unsigned long>(y) * w + x;
    confidence[p] = pathConfidence(disparity[p], winners, static_cast<unsigned long>(w) * h, p);
  }
}

__global__ void getDispRemap(unsigned int* remap, const float* confidence, const float* disparity, int w, int h,
                             int disparities)
{
  int x, y;
  if (pixelOf(w, h, x, y))
  {
    remapPixel(confidence, disparity, w, disparities, x, y,
               [remap](unsigned long cell, unsigned int value) { atomicMax(remap + cell, value); });
  }
}

__global__ void checkConsistency(float* confidence, float* disparity, const unsigned int* remap, int w, int h,
                                 int disparities, int leftBorder)
{
  int x, y;
  if (pixelOf(w, h, x, y))
  {
    const unsigned long p = static_cast<unsigned long>(y) * w + x;
    if (!isConsistent(disparity[p], remap, w, disparities, x, y, leftBorder))
    {
      disparity[p] = INFINITY;
      confidence[p] = 0.0f;
    }
  }
}

__global__ void getSubPixelDisp(float* disparity, const unsigned char* sum, int w, int h, int disparities,
                                float minDisparity)
{
  int x, y;
  if (pixelOf(w, h, x, y))
  {
    const unsigned long p = static_cast<unsigned long>(y) * w + x;
    disparity[p] = subPixelDisparity(disparity[p], sum + p * disparities, disparities, minDisparity);
  }
}

__global__ void fillDisp(float* resultConfidence, float* resultDisparity, const float* confidence,
                         const float* disparity, int w, int h)
{
  int x, y;
  if (pixelOf(w, h, x, y))
  {
    const unsigned long p = static_cast<unsigned long>(y) * w + x;
    const FilledPixel f = fillPixel(confidence, disparity, w, h, x, y);
    resultDisparity[p] = f.disparity;
    resultConfidence[p] = f.confidence;
  }
}

void getConfGPU(float* confidence, const float* disparity, const unsigned short* winners, int w, int h, int warps,
                CUstream_st* stream)
{
  const PixelGrid g = pixelGrid(w, h, warps);
  getConf<<<g.grid, g.block, 0, stream>>>(confidence, disparity, winners, w, h);
}

void checkLeftRightGPU(float* confidence, float* disparity, unsigned int* remap, int w, int h, int disparities,
                       int leftBorder, int warps, CUstream_st* stream)
{
  const PixelGrid g = pixelGrid(w, h, warps);
  cudaMemsetAsync(remap, 0, sizeof(unsigned int) * (static_cast<size_t>(w) + disparities) * h, stream);
  getDispRemap<<<g.grid, g.block, 0, stream>>>(remap, confidence, disparity, w, h, disparities);
  checkConsistency<<<g.grid, g.block, 0, stream>>>(confidence, disparity, remap, w, h, disparities, leftBorder);
}

void getSubPixelDispGPU(float* disparity, const unsigned char* sum, int w, int h, int disparities,
                        float minDisparity, int warps, CUstream_st* stream)
{
  const PixelGrid g = pixelGrid(w, h, warps);
  getSubPixelDisp<<<g.grid, g.block, 0, stream>>>(disparity, sum, w, h, disparities, minDisparity);
}

void fillDispGPU(float* resultConfidence, float* resultDisparity, const float* confidence, const float* disparity,
                 int w, int h, int warps, CUstream_st* stream)
{
  const PixelGrid g = pixelGrid(w, h, warps);
  fillDisp<<<g.grid, g.block, 0, stream>>>(resultConfidence, resultDisparity, confidence, disparity, w, h);
}

}
