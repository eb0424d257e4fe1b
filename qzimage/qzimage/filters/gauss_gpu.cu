// Gaussian filter kernels (host reference: gaussFilterHost in gauss_model.cpp).
#include <qzimage/filters/gauss.h>
#include <qzimage/filters/gausspixel.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpustream.h>

#include <cuda_runtime.h>

namespace qzimage
{

namespace
{

constexpr const char* sourcePath = "qzimage/qzimage/filters/gauss_gpu.cu";

}

template <class T>
__global__ void convolveHorizontal(T* target, T* source, int width, int height, float* kernel, int radius)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x < width && y < height)
  {
    const long i = static_cast<long>(y) * width + x;
    storeFiltered(target[i], convolveAt<true>(source + (i - x), 1, x, width, kernel, radius));
  }
}

template <class T>
__global__ void convolveVertical(T* target, T* source, int width, int height, float* kernel, int radius)
{
  const int x = blockIdx.x * blockDim.x + threadIdx.x;
  const int y = blockIdx.y * blockDim.y + threadIdx.y;
  if (x < width && y < height)
  {
    const long i = static_cast<long>(y) * width + x;
    storeFiltered(target[i], convolveAt<true>(source + x, width, y, height, kernel, radius));
  }
}

std::unique_ptr<DeviceBuffer> getGaussKernel(float sigma, int& width, CUstream_st* stream)
{
  std::unique_ptr<DeviceBuffer> kernel;
  {
    const std::vector<float> weights = getGaussKernelWeights(sigma);
    width = static_cast<int>(weights.size());
    kernel.reset(new DeviceBuffer(weights.size() * sizeof(float), sourcePath));
    copyToDevice(kernel->get(), weights.data(), weights.size() * sizeof(float), stream);
    synchronizeStream(stream);
  }
  checkGPUError(sourcePath, __LINE__);
  return kernel;
}

namespace
{

template <class T>
void filterOnDevice(T* image, int width, int height, float sigma, T* tmp, CUstream_st* stream)
{
  int w = 0;
  const std::unique_ptr<DeviceBuffer> kernel = getGaussKernel(sigma, w, stream);
  if (width <= 0 || height <= 0)
  {
    return;
  }

  const int radius = w / 2;
  float* centre = kernel->as<float>() + radius;
  const dim3 block(16, 16);
  const dim3 grid((width + 15) / 16, (height + 15) / 16);
  convolveHorizontal<T><<<grid, block, 0, stream>>>(tmp, image, width, height, centre, radius);
  convolveVertical<T><<<grid, block, 0, stream>>>(image, tmp, width, height, centre, radius);

  // The kernel array is freed with the holder; both passes must have read it.
  synchronizeStream(stream);
}

}

void gaussFilterGPU(unsigned char* image, int width, int height, float sigma, unsigned char* tmp,
                    CUstream_st* stream)
{
  filterOnDevice(image, width, height, sigma, tmp, stream);
}

void gaussFilterGPU(unsigned short* image, int width, int height, float sigma, unsigned short* tmp,
                    CUstream_st* stream)
{
  filterOnDevice(image, width, height, sigma, tmp, stream);
}

void gaussFilterGPU(float* image, int width, int height, float sigma, float* tmp, CUstream_st* stream)
{
  filterOnDevice(image, width, height, sigma, tmp, stream);
}

}
