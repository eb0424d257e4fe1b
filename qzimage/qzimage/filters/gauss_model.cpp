// Host reference of the Gaussian filter kernels, and the GPU entry points of
// a build without CUDA.
#include <qzimage/filters/gauss.h>
#include <qzimage/filters/gausspixel.h>
#include <qzimage/gpu/gpu.h>

namespace qzimage
{

// The row pass reads image and writes tmp, the column pass goes the other way, so no pass reads a
// pixel it has already overwritten. tmp therefore must not overlap image.
template <class T>
void gaussFilterHost(T* image, int width, int height, float sigma, T* tmp)
{
  const std::vector<float> weights = getGaussKernelWeights(sigma);
  // The number of taps is odd: 5 weights give radius 2 and valid indices centre[-2] to centre[2].
  const int radius = static_cast<int>(weights.size()) / 2;
  const float* centre = weights.data() + radius;

  for (int y = 0; y < height; y++)
  {
    for (int x = 0; x < width; x++)
    {
      const long i = static_cast<long>(y) * width + x;
      storeFiltered(tmp[i], convolveAt<true>(image + (i - x), 1, x, width, centre, radius));
    }
  }
  for (int y = 0; y < height; y++)
  {
    for (int x = 0; x < width; x++)
    {
      const long i = static_cast<long>(y) * width + x;
      // Column x starts at tmp + x, and a stride of width steps down one row.
      storeFiltered(image[i], convolveAt<true>(tmp + x, width, y, height, centre, radius));
    }
  }
}

// The template is defined in this file alone, so callers elsewhere link against these
// instantiations; another pixel type needs its own line.
template void gaussFilterHost(unsigned char*, int, int, float, unsigned char*);
template void gaussFilterHost(unsigned short*, int, int, float, unsigned short*);
template void gaussFilterHost(float*, int, int, float, float*);

#ifndef QZ_WITH_CUDA

std::unique_ptr<DeviceBuffer> getGaussKernel(float, int&, CUstream_st*)
{
  throwNoGPU();
}

void gaussFilterGPU(unsigned char*, int, int, float, unsigned char*, CUstream_st*)
{
  throwNoGPU();
}

void gaussFilterGPU(unsigned short*, int, int, float, unsigned short*, CUstream_st*)
{
  throwNoGPU();
}

void gaussFilterGPU(float*, int, int, float, float*, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
