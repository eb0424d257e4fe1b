// Kernels of the speckle segmentation (host model in segmentation_model.cpp).
#include <qzimage/segmentation/segmentation_gpu.h>
#include <qzimage/segmentation/segmentationpixel.h>

#include <cuda_runtime.h>

namespace qzimage
{

namespace
{

struct DeviceAtomicMin
{
  __device__ unsigned int operator()(unsigned int* address, unsigned int value) const
  {
    return atomicMin(address, value);
  }
};

dim3 gridFor(int width, int height)
{
  return dim3((width + 15) / 16, (height + 15) / 16);
}

}

__global__ void initIndex(unsigned int* labels, int width, int height)
{
  const int x = blockIdx.x * 16 + threadIdx.x;
  const int y = blockIdx.y * 16 + threadIdx.y;
  if (x < width && y < height)
  {
    const unsigned int i = static_cast<unsigned int>(y) * width + x;
    labels[i] = i;
  }
}

__global__ void mergePixel(unsigned int* labels, const float* disparity, int width, int height, float maxDiff)
{
  const int x = blockIdx.x * 16 + threadIdx.x;
  const int y = blockIdx.y * 16 + threadIdx.y;
  if (x < width && y < height)
  {
    mergePixelAt(labels, disparity, width, x, y, maxDiff, DeviceAtomicMin());
  }
}

__global__ void getCommonIndex(unsigned int* labels, int width, int height)
{
  const int x = blockIdx.x * 16 + threadIdx.x;
  const int y = blockIdx.y * 16 + threadIdx.y;
  if (x < width && y < height)
  {
    const unsigned int i = static_cast<unsigned int>(y) * width + x;
    labels[i] = findLabelRoot(labels, i);
  }
}

__global__ void getSegmentSize(unsigned int* sizes, unsigned long count, const unsigned int* labels, int width,
                               int height)
{
  const int x = blockIdx.x * 16 + threadIdx.x;
  const int y = blockIdx.y * 16 + threadIdx.y;
  if (x < width && y < height)
  {
    const unsigned int k = labels[static_cast<size_t>(y) * width + x];
    if (k < count)
    {
      atomicAdd(&sizes[k], 1u);
    }
  }
}

__global__ void invalidateSmallSegments(float* disparity, float* confidence, float* error,
                                        const unsigned int* labels, int width, int height,
                                        const unsigned int* sizes, unsigned long count, int minSize)
{
  const int x = blockIdx.x * 16 + threadIdx.x;
  const int y = blockIdx.y * 16 + threadIdx.y;
  if (x < width && y < height)
  {
    invalidateSmallSegmentPixel(static_cast<size_t>(y) * width + x, disparity, confidence, error, labels, sizes,
                                count, minSize);
  }
}

void segmentGPU(unsigned int* labels, const float* disparity, int width, int height, float maxDiff,
                CUstream_st* stream)
{
  const dim3 grid = gridFor(width, height);
  const dim3 block(16, 16);
  initIndex<<<grid, block, 0, stream>>>(labels, width, height);
  mergePixel<<<grid, block, 0, stream>>>(labels, disparity, width, height, maxDiff);
  getCommonIndex<<<grid, block, 0, stream>>>(labels, width, height);
}

void getSegmentSizeGPU(unsigned int* sizes, unsigned long count, const unsigned int* labels, int width, int height,
                       CUstream_st* stream)
{
  cudaMemsetAsync(sizes, 0, count * sizeof(unsigned int), stream);
  getSegmentSize<<<gridFor(width, height), dim3(16, 16), 0, stream>>>(sizes, count, labels, width, height);
}

void invalidateSmallSegmentsGPU(float* disparity, float* confidence, float* error, const unsigned int* labels,
                                int width, int height, const unsigned int* sizes, unsigned long count, int minSize,
                                CUstream_st* stream)
{
  invalidateSmallSegments<<<gridFor(width, height), dim3(16, 16), 0, stream>>>(disparity, confidence, error, labels,
                                                                               width, height, sizes, count, minSize);
}

}
