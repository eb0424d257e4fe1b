// Pyramid kernels (host references in pyramid_model.cpp).
#include <qzimage/gpu/pyramidkernels.h>
#include <qzimage/gpu/pyramidpixel.h>

#include <cuda_runtime.h>

namespace qzimage
{

__global__ void convolveGaussReduce(float* out, int outWidth, int outHeight, const float* in, int inWidth,
                                    int inHeight)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x < outWidth && y < outHeight)
  {
    out[static_cast<long>(y) * outWidth + x] = gaussReduceAt(in, inWidth, inHeight, x, y);
  }
}

template <int Type>
__device__ void expandStore(float* fine, int fineWidth, int fineHeight, const float* coarse, int coarseWidth,
                            int coarseHeight)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x >= coarseWidth || y >= coarseHeight)
  {
    return;
  }

  float v[4];
  gaussExpandAt<true>(v, coarse, coarseWidth, coarseHeight, x, y);
  for (int k = 0; k < 4; k++)
  {
    const int fx = 2 * x + (k & 1);
    const int fy = 2 * y + (k >> 1);
    if (fx < fineWidth && fy < fineHeight)
    {
      float& f = fine[static_cast<long>(fy) * fineWidth + fx];
      f = Type == gaussExpandWrite ? v[k] : (Type == gaussExpandAdd ? f + v[k] : f - v[k]);
    }
  }
}

__global__ void convolveGaussExpand(float* fine, int fineWidth, int fineHeight, const float* coarse, int coarseWidth,
                                    int coarseHeight)
{
  expandStore<gaussExpandWrite>(fine, fineWidth, fineHeight, coarse, coarseWidth, coarseHeight);
}

__global__ void convolveGaussExpandAdd(float* fine, int fineWidth, int fineHeight, const float* coarse,
                                       int coarseWidth, int coarseHeight)
{
  expandStore<gaussExpandAdd>(fine, fineWidth, fineHeight, coarse, coarseWidth, coarseHeight);
}

__global__ void convolveGaussExpandSub(float* fine, int fineWidth, int fineHeight, const float* coarse,
                                       int coarseWidth, int coarseHeight)
{
  expandStore<gaussExpandSubtract>(fine, fineWidth, fineHeight, coarse, coarseWidth, coarseHeight);
}

void convolveGaussReduceGPU(float* out, const float* in, int inWidth, int inHeight, int planes, CUstream_st* stream)
{
  const int outWidth = (inWidth + 1) / 2;
  const int outHeight = (inHeight + 1) / 2;
  const dim3 block(16, 16);
  const dim3 grid((inWidth + 15) / 16, (inHeight + 15) / 16);
  if (inWidth <= 0 || inHeight <= 0)
  {
    return;
  }
  for (int p = 0; p < planes; p++)
  {
    convolveGaussReduce<<<grid, block, 0, stream>>>(out + static_cast<long>(p) * outWidth * outHeight, outWidth,
                                                    outHeight, in + static_cast<long>(p) * inWidth * inHeight,
                                                    inWidth, inHeight);
  }
}

void convolveGaussExpandGPU(float* fine, int fineWidth, int fineHeight, const float* coarse, int coarseWidth,
                            int coarseHeight, int planes, int type, CUstream_st* stream)
{
  if (coarseWidth <= 0 || coarseHeight <= 0)
  {
    return;
  }
  const dim3 block(16, 16);
  const dim3 grid((coarseWidth + 15) / 16, (coarseHeight + 15) / 16);
  for (int p = 0; p < planes; p++)
  {
    float* f = fine + static_cast<long>(p) * fineWidth * fineHeight;
    const float* c = coarse + static_cast<long>(p) * coarseWidth * coarseHeight;
    if (type == gaussExpandWrite)
    {
      convolveGaussExpand<<<grid, block, 0, stream>>>(f, fineWidth, fineHeight, c, coarseWidth, coarseHeight);
    }
    else if (type == gaussExpandAdd)
    {
      convolveGaussExpandAdd<<<grid, block, 0, stream>>>(f, fineWidth, fineHeight, c, coarseWidth, coarseHeight);
    }
    else if (type == gaussExpandSubtract)
    {
      convolveGaussExpandSub<<<grid, block, 0, stream>>>(f, fineWidth, fineHeight, c, coarseWidth, coarseHeight);
    }
  }
}

}
