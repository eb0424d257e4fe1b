// Table warping kernel (host reference: warpImageHost in
// bufferedimagewarping_model.cpp).
#include <qzimage/warping/bufferedimagewarping.h>
#include <qzimage/warping/warpingpixel.h>

#include <cuda_runtime.h>

namespace qzimage
{

template <class T>
__global__ void warpImageKernel(T* target, const ushort2* xy, const uchar4* weights, int targetWidth,
                                int targetHeight, const T* source, int sourceWidth, int sourceHeight)
{
  (void) sourceHeight;
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x < targetWidth && y < targetHeight)
  {
    const size_t i = static_cast<size_t>(y) * targetWidth + x;
    const ushort2 p = xy[i];
    const uchar4 q = weights[i];
    const unsigned char w[4] = {q.x, q.y, q.z, q.w};
    target[i] = warpKernelAt(source, sourceWidth, p.x, p.y, w);
  }
}

namespace
{

template <class T>
void launchWarp(T* target, const unsigned short* xy, const unsigned char* weights, int targetWidth, int targetHeight,
                const T* source, int sourceWidth, int sourceHeight, CUstream_st* stream)
{
  if (targetWidth <= 0 || targetHeight <= 0)
  {
    return;
  }
  const dim3 block(16, 16);
  const dim3 grid((targetWidth + 15) / 16, (targetHeight + 15) / 16);
  warpImageKernel<T><<<grid, block, 0, stream>>>(target, reinterpret_cast<const ushort2*>(xy),
                                                 reinterpret_cast<const uchar4*>(weights), targetWidth, targetHeight,
                                                 source, sourceWidth, sourceHeight);
}

}

void warpImageGPU(unsigned char* target, const unsigned short* xy, const unsigned char* weights, int targetWidth,
                  int targetHeight, const unsigned char* source, int sourceWidth, int sourceHeight,
                  CUstream_st* stream)
{
  launchWarp(target, xy, weights, targetWidth, targetHeight, source, sourceWidth, sourceHeight, stream);
}

void warpImageGPU(unsigned short* target, const unsigned short* xy, const unsigned char* weights, int targetWidth,
                  int targetHeight, const unsigned short* source, int sourceWidth, int sourceHeight,
                  CUstream_st* stream)
{
  launchWarp(target, xy, weights, targetWidth, targetHeight, source, sourceWidth, sourceHeight, stream);
}

void warpImageGPU(float* target, const unsigned short* xy, const unsigned char* weights, int targetWidth,
                  int targetHeight, const float* source, int sourceWidth, int sourceHeight, CUstream_st* stream)
{
  launchWarp(target, xy, weights, targetWidth, targetHeight, source, sourceWidth, sourceHeight, stream);
}

}
