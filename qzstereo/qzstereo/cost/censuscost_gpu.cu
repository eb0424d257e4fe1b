// Census cost kernels and the device side of the window cost computation
// (host model in censuscost_model.cpp).
#include <qzstereo/cost/censuscost_gpu.h>
#include <qzstereo/cost/censuscostpixel.h>

#include <qzimage/census/census.h>
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/pixels/imageconvert.h>

#include <gutil/exception.h>

#include <cuda_runtime.h>

#include <algorithm>

namespace qzstereo
{

namespace
{

constexpr const char* sourcePath = "qzstereo/qzstereo/censuscost_gpu.cu";

// Copies the window columns start ... start + width - 1 of rows y ... y +
// height - 1 into target (pitch width), columns outside the image set to 0.
template <class T>
void copyWindow(T* target, const T* image, long imageWidth, long start, long width, long y, long height,
                cudaStream_t stream)
{
  const long first = std::max(0L, start);
  const long last = std::min(imageWidth, start + width);
  if (first > start || last < start + width)
  {
    cudaMemsetAsync(target, 0, sizeof(T) * width * height, stream);
  }
  if (last > first)
  {
    cudaMemcpy2DAsync(target + (first - start), sizeof(T) * width, image + y * imageWidth + first,
                      sizeof(T) * imageWidth, sizeof(T) * (last - first), height, cudaMemcpyHostToDevice, stream);
  }
}

// Census codes of one window; bytes (at least width * height) is scratch for
// 8-bit images.
void windowCensus(unsigned int* census, unsigned short* staging, const CostImage& image, long start, long width, long y,
                  long height, cudaStream_t stream)
{
  if (image.data16 != nullptr)
  {
    copyWindow(staging, image.data16, image.width, start, width, y, height, stream);
  }
  else
  {
    // The census area serves as byte area: it is written only after the widening.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(census);
    copyWindow(bytes, image.data8, image.width, start, width, y, height, stream);
    qzimage::image8To16GPU(staging, bytes, static_cast<int>(width), static_cast<int>(height), stream);
  }
  qzimage::censusTransformGPU(census, staging, static_cast<int>(width), static_cast<int>(height), stream);
}

// Writes the packed costs of reference column x (code c); entry(k) is the
// strip entry of disparity index k.
template <class Entry>
__device__ void writePixelCosts(unsigned int* out, unsigned int c, const unsigned int* strip, int words, Entry entry)
{
  for (int w = threadIdx.x; w < words; w += blockDim.x)
  {
    out[w] = packCosts(censusDistance(c, strip[entry(4 * w)]), censusDistance(c, strip[entry(4 * w + 1)]),
                       censusDistance(c, strip[entry(4 * w + 2)]), censusDistance(c, strip[entry(4 * w + 3)]));
  }
}

}

__global__ void getRectCensusCostL(unsigned int* cost, const unsigned int* censusLeft, const unsigned int* censusRight,
                                   int widthLeft, int widthRight, int height, int words)
{
  extern __shared__ unsigned int strip[];
  const int d = 4 * words;
  const int row = blockIdx.z;
  const int x0 = blockIdx.y * 32;
  const int thread = threadIdx.y * blockDim.x + threadIdx.x;

  const int limit = costStripLimitL(x0, d, widthLeft, widthRight);
  for (int j = thread; j < limit; j += blockDim.x * blockDim.y)
  {
    strip[j] = censusRight[static_cast<size_t>(row) * widthRight + costStripColumnL(x0, j, d, widthLeft, widthRight)];
  }
  __syncthreads();

  const int x = x0 + threadIdx.y;
  if (x < widthLeft && row < height)
  {
    const unsigned int c = censusLeft[static_cast<size_t>(row) * widthLeft + x];
    writePixelCosts(cost + (static_cast<size_t>(row) * widthLeft + x) * words, c, strip, words,
                    [x, x0, d](int k) { return costStripEntryL(x, x0, d, k); });
  }
}

__global__ void getRectCensusCostR(unsigned int* cost, const unsigned int* censusLeft, const unsigned int* censusRight,
                                   int widthLeft, int widthRight, int height, int words)
{
  extern __shared__ unsigned int strip[];
  const int d = 4 * words;
  const int row = blockIdx.z;
  const int x0 = blockIdx.y * 32;
  const int thread = threadIdx.y * blockDim.x + threadIdx.x;

  for (int j = thread; j < costStripLength(d); j += blockDim.x * blockDim.y)
  {
    strip[j] = censusLeft[static_cast<size_t>(row) * widthLeft + costStripColumnR(x0, j, widthLeft)];
  }
  __syncthreads();

  const int x = x0 + threadIdx.y;
  if (x < widthRight && row < height)
  {
    const unsigned int c = censusRight[static_cast<size_t>(row) * widthRight + x];
    writePixelCosts(cost + (static_cast<size_t>(row) * widthRight + x) * words, c, strip, words,
                    [x, x0](int k) { return costStripEntryR(x, x0, k); });
  }
}

void getRectCensusCostGPU(int side, unsigned int* cost, const unsigned int* censusLeft,
                          const unsigned int* censusRight, int widthLeft, int widthRight, int height, int words,
                          CUstream_st* stream)
{
  const int w = side == 0 ? widthLeft : widthRight;
  const dim3 block(8, 32, 1);
  const dim3 grid(1, (w + 31) / 32, height);
  const size_t shared = static_cast<size_t>(4 * words + 31) * sizeof(unsigned int);
  if (side == 0)
  {
    getRectCensusCostL<<<grid, block, shared, stream>>>(cost, censusLeft, censusRight, widthLeft, widthRight, height,
                                                        words);
  }
  else
  {
    getRectCensusCostR<<<grid, block, shared, stream>>>(cost, censusLeft, censusRight, widthLeft, widthRight, height,
                                                        words);
  }
  qzimage::checkGPUError(sourcePath, __LINE__);
}

void computeCensusCostGPU(int side, unsigned int* cost, const CostImage& left, const CostImage& right, long x, long y,
                          long width, long height, int words, int minDisparity, unsigned int* scratch,
                          unsigned long scratchWords, CUstream_st* stream)
{
  checkCostWindow(side == 0 ? left : right, x, y, width, height);
  const CostWindows w = getCostWindows(side, x, width, 4 * words, minDisparity, left.width);
  if (w.leftWidth < 1 || w.rightWidth < 1)
  {
    throw gutil::InvalidArgumentException("The disparity range leaves no candidates in the other image");
  }

  const size_t censusBytes = 4 * static_cast<size_t>(height) * static_cast<size_t>(w.leftWidth + w.rightWidth);
  const size_t stagingBytes = 2 * static_cast<size_t>(height) * static_cast<size_t>(std::max(w.leftWidth, w.rightWidth));

  qzimage::DeviceBuffer ownCensus, ownStaging;
  unsigned int* census = scratch;
  unsigned short* staging = nullptr;
  if (scratch == nullptr || 4 * static_cast<size_t>(scratchWords) < censusBytes + stagingBytes)
  {
    ownCensus.allocate(censusBytes, sourcePath);
    ownStaging.allocate(stagingBytes, sourcePath);
    census = ownCensus.as<unsigned int>();
    staging = ownStaging.as<unsigned short>();
  }
  else
  {
    staging = reinterpret_cast<unsigned short*>(reinterpret_cast<unsigned char*>(scratch) + censusBytes);
  }

  unsigned int* censusLeft = census;
  unsigned int* censusRight = census + static_cast<size_t>(height) * w.leftWidth;
  windowCensus(censusLeft, staging, left, w.leftStart, w.leftWidth, y, height, stream);
  windowCensus(censusRight, staging, right, w.rightStart, w.rightWidth, y, height, stream);
  getRectCensusCostGPU(side, cost, censusLeft, censusRight, static_cast<int>(w.leftWidth),
                       static_cast<int>(w.rightWidth), static_cast<int>(height), words, stream);
  qzimage::checkGPUError(sourcePath, __LINE__);
}

void copyCensusImageGPU(unsigned char* target, const CostImage& image, long x, long y, long width, long height,
                        CUstream_st* stream)
{
  checkCostWindow(image, x, y, width, height);
  if (image.data8 != nullptr)
  {
    copyWindow(target, image.data8, image.width, x, width, y, height, stream);
  }
  else
  {
    qzimage::DeviceBuffer buffer(sizeof(unsigned short) * width * height, sourcePath);
    copyWindow(buffer.as<unsigned short>(), image.data16, image.width, x, width, y, height, stream);
    qzimage::image16To8GPU(target, buffer.as<unsigned short>(), static_cast<int>(width), static_cast<int>(height),
                           stream);
  }
  qzimage::checkGPUError(sourcePath, __LINE__);
}

}
