// Census transform kernel (host reference: census.cpp).
#include <qzimage/census/census.h>
#include <qzimage/census/censuspixel.h>
#include <qzimage/gpu/gpu.h>

#include <cuda_runtime.h>

namespace qzimage
{

// Each block loads its area plus a three-pixel frame into shared memory
// (65535 outside the image, which never sets a bit); each thread computes
// pixelsPerThread consecutive codes of one row.
__global__ void censusTransformKernel(unsigned int* census, const unsigned short* image, int width, int height,
                                      int pixelsPerThread)
{
  extern __shared__ unsigned short tile[];

  const int bx = blockDim.x;
  const int by = blockDim.y;
  const int tileWidth = bx * pixelsPerThread + 6;
  const int tileHeight = by + 6;
  const int x0 = blockIdx.x * bx * pixelsPerThread;
  const int y0 = blockIdx.y * by;
  const int thread = threadIdx.y * bx + threadIdx.x;
  const int threads = bx * by;

  for (int i = thread; i < tileWidth * tileHeight; i += threads)
  {
    tile[i] = 65535;
  }
  __syncthreads();

  for (int i = thread; i < tileWidth * tileHeight; i += threads)
  {
    const int u = x0 - 3 + i % tileWidth;
    const int v = y0 - 3 + i / tileWidth;
    if (u >= 0 && u < width && v >= 0 && v < height)
    {
      tile[i] = image[static_cast<size_t>(v) * width + u];
    }
  }
  __syncthreads();

  const int y = y0 + threadIdx.y;
  for (int k = 0; k < pixelsPerThread; k++)
  {
    const int x = (blockIdx.x * bx + threadIdx.x) * pixelsPerThread + k;
    if (x < width && y < height)
    {
      const unsigned short* p = tile + (threadIdx.y + 3) * tileWidth + (x - x0 + 3);
      census[static_cast<size_t>(y) * width + x] =
        censusCode([p, tileWidth](int dx, int dy) { return static_cast<unsigned int>(p[dy * tileWidth + dx]); },
                   p[0]);
    }
  }
}

void censusTransformGPU(unsigned int* census, const unsigned short* image, int width, int height, CUstream_st* stream)
{
  constexpr int pixelsPerThread = 4;
  const dim3 block(16, 16);
  const dim3 grid((width + 16 * pixelsPerThread - 1) / (16 * pixelsPerThread), (height + 15) / 16);
  const size_t shared = (16 * pixelsPerThread + 6) * (16 + 6) * sizeof(unsigned short);
  censusTransformKernel<<<grid, block, shared, stream>>>(census, image, width, height, pixelsPerThread);
  checkGPUError("qzimage/qzimage/census/census_gpu.cu", __LINE__);
}

}
