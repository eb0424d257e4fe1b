// Kernels of the pixel format conversions (host references in imageconvert.cpp).
#include <qzimage/pixels/imageconvert.h>
#include <qzimage/gpu/gpu.h>

#include <cuda_runtime.h>

namespace qzimage
{

namespace
{

constexpr const char* sourcePath = "qzimage/qzimage/pixels/imageconvert_gpu.cu";

dim3 gridFor(int width, int rows)
{
  return dim3((width + 31) / 32, (rows + 7) / 8);
}

}

__global__ void image8To16(unsigned short* target, const unsigned char* source, int width, int height)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x < width && y < height)
  {
    const size_t i = static_cast<size_t>(y) * width + x;
    target[i] = source[i];
  }
}

// One thread per column; the warp combines its columns and one atomic
// maximum per 32 columns updates the result.
__global__ void imageMaxValue(unsigned int* result, const unsigned short* source, int width, int height)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  unsigned int m = 0;
  if (x < width)
  {
    for (int y = 0; y < height; y++)
    {
      m = max(m, static_cast<unsigned int>(source[static_cast<size_t>(y) * width + x]));
    }
  }
  for (int d = 16; d >= 1; d /= 2)
  {
    m = max(m, __shfl_xor_sync(0xffffffffu, m, d));
  }
  if (threadIdx.x == 0)
  {
    atomicMax(result, m);
  }
}

__global__ void image16To8(unsigned char* target, const unsigned short* source, int shift, int width, int height)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x < width && y < height)
  {
    const size_t i = static_cast<size_t>(y) * width + x;
    target[i] = static_cast<unsigned char>(source[i] >> shift);
  }
}

__global__ void image8ToFloat(float* target, const unsigned char* source, int width, int height)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x < width && y < height)
  {
    const size_t i = static_cast<size_t>(y) * width + x;
    target[i] = static_cast<float>(source[i]);
  }
}

__global__ void imageFloatTo8(unsigned char* target, const float* source, int width, int height)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x < width && y < height)
  {
    const size_t i = static_cast<size_t>(y) * width + x;
    target[i] = convertFloatTo8(source[i]);
  }
}

void image8To16GPU(unsigned short* target, const unsigned char* source, int width, int height, CUstream_st* stream)
{
  image8To16<<<gridFor(width, height), dim3(32, 8), 0, stream>>>(target, source, width, height);
  checkGPUError(sourcePath, __LINE__);
}

int image16To8GPU(unsigned char* target, const unsigned short* source, int width, int height, CUstream_st* stream)
{
  requireShiftableImage(width, height);

  unsigned int* maximum = reinterpret_cast<unsigned int*>(target);
  cudaMemsetAsync(maximum, 0, sizeof(unsigned int), stream);
  imageMaxValue<<<dim3((width + 31) / 32, 1), dim3(32, 1), 0, stream>>>(maximum, source, width, height);

  unsigned int hostMaximum = 0;
  cudaMemcpyAsync(&hostMaximum, maximum, sizeof(unsigned int), cudaMemcpyDeviceToHost, stream);
  cudaStreamSynchronize(stream);
  checkGPUError(sourcePath, __LINE__);

  const int shift = getShiftTo8(hostMaximum);
  image16To8<<<gridFor(width, height), dim3(32, 8), 0, stream>>>(target, source, shift, width, height);
  checkGPUError(sourcePath, __LINE__);
  return shift;
}

void image8ToFloatGPU(float* target, const unsigned char* source, int width, int height, int depth,
                      CUstream_st* stream)
{
  const int rows = height * depth;
  image8ToFloat<<<gridFor(width, rows), dim3(32, 8), 0, stream>>>(target, source, width, rows);
  checkGPUError(sourcePath, __LINE__);
}

void imageFloatTo8GPU(unsigned char* target, const float* source, int width, int height, int depth,
                      CUstream_st* stream)
{
  const int rows = height * depth;
  imageFloatTo8<<<gridFor(width, rows), dim3(32, 8), 0, stream>>>(target, source, width, rows);
  checkGPUError(sourcePath, __LINE__);
}

}
