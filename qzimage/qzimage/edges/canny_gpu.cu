// Canny kernels (host references in canny_model.cpp).
#include <qzimage/edges/cannydetector.h>
#include <qzimage/edges/cannypixel.h>

#include <cuda_runtime.h>

namespace qzimage
{

template <class T>
__global__ void getCannySOKernel(float* so, const T* image, int width, int height)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x >= width || y >= height)
  {
    return;
  }
  const size_t n = static_cast<size_t>(width) * height;
  const size_t i = static_cast<size_t>(y) * width + x;
  if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
  {
    so[i] = cannyBorderStrength;
    so[n + i] = 0.0f;
    return;
  }
  const T* p = image + i;
  getCannyGradientSingle(so[i], so[n + i],
                         [p, width](int dx, int dy) { return static_cast<float>(p[dy * width + dx]); });
}

__global__ void performCannyNonMaxSuppressionKernel(unsigned char* maxima, float* so, int width, int height)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x >= width || y >= height)
  {
    return;
  }
  const size_t n = static_cast<size_t>(width) * height;
  const size_t i = static_cast<size_t>(y) * width + x;
  if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
  {
    maxima[i] = 0;
    return;
  }
  const float* s = so + i;
  maxima[i] = isCannyMaximum(s[0], so[n + i], [s, width](int dx, int dy) { return s[dy * width + dx]; }) ? 1 : 0;
}

namespace
{

dim3 gridFor(int width, int height)
{
  return dim3((width + 15) / 16, (height + 15) / 16);
}

}

void getCannySOGPU(float* so, const unsigned char* image, int width, int height, CUstream_st* stream)
{
  getCannySOKernel<unsigned char><<<gridFor(width, height), dim3(16, 16), 0, stream>>>(so, image, width, height);
}

void getCannySOGPU(float* so, const unsigned short* image, int width, int height, CUstream_st* stream)
{
  getCannySOKernel<unsigned short><<<gridFor(width, height), dim3(16, 16), 0, stream>>>(so, image, width, height);
}

void nonMaxSuppressionGPU(unsigned char* maxima, float* so, int width, int height, CUstream_st* stream)
{
  performCannyNonMaxSuppressionKernel<<<gridFor(width, height), dim3(16, 16), 0, stream>>>(maxima, so, width,
                                                                                           height);
}

}
