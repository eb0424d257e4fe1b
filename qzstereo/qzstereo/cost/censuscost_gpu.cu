// Census cost kernels and the device side of the window cost computation
// (host model in censuscost_model.cpp; the order of work of a window is
// the shared sequence of censuscost_sequence.h).
#include <qzstereo/cost/censuscost_gpu.h>
#include <qzstereo/cost/censuscost_sequence.h>
#include <qzstereo/cost/censuscostpixel.h>

#include <qzimage/census/census.h>
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/pixels/imageconvert.h>

#include <gutil/exception.h>

#include <cuda_runtime.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qzstereo
{

namespace
{

constexpr const char* sourcePath = "qzstereo/qzstereo/cost/censuscost_gpu.cu";

// The steps of the cost sequence on the device, on the caller's stream.
// Buffers it allocates are released when the work is enqueued.
class DeviceCostExecutor
{
  public:

    explicit DeviceCostExecutor(cudaStream_t s) : stream(s)
    { }

    void* allocate(size_t bytes)
    {
      buffers.emplace_back(new qzimage::DeviceBuffer(bytes, sourcePath));
      return buffers.back()->get();
    }

    void clear(void* target, size_t bytes) { cudaMemsetAsync(target, 0, bytes, stream); }

    void upload2D(void* target, size_t targetPitch, const void* source, size_t sourcePitch, size_t widthBytes,
                  long rows)
    {
      cudaMemcpy2DAsync(target, targetPitch, source, sourcePitch, widthBytes, rows, cudaMemcpyHostToDevice, stream);
    }

    void copy2D(void* target, size_t targetPitch, const void* source, size_t sourcePitch, size_t widthBytes,
                long rows)
    {
      cudaMemcpy2DAsync(target, targetPitch, source, sourcePitch, widthBytes, rows, cudaMemcpyDeviceToDevice,
                        stream);
    }

    void widen(unsigned short* target, const unsigned char* source, int width, int height)
    {
      qzimage::image8To16GPU(target, source, width, height, stream);
    }

    void narrow(unsigned char* target, const unsigned short* source, int width, int height)
    {
      qzimage::image16To8GPU(target, source, width, height, stream);
    }

    void census(unsigned int* codes, const unsigned short* image, int width, int height)
    {
      qzimage::censusTransformGPU(codes, image, width, height, stream);
    }

    void rectCost(int side, unsigned int* cost, const unsigned int* censusLeft, const unsigned int* censusRight,
                  int widthLeft, int widthRight, int height, int words)
    {
      getRectCensusCostGPU(side, cost, censusLeft, censusRight, widthLeft, widthRight, height, words, stream);
    }

    void check() { qzimage::checkGPUError(sourcePath, __LINE__); }

  private:

    cudaStream_t stream;
    std::vector<std::unique_ptr<qzimage::DeviceBuffer>> buffers;
};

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
  DeviceCostExecutor e(stream);
  runCensusCost(e, side, cost, left, right, x, y, width, height, words, minDisparity, scratch, scratchWords);
}

void copyCensusImageGPU(unsigned char* target, const CostImage& image, long x, long y, long width, long height,
                        CUstream_st* stream)
{
  DeviceCostExecutor e(stream);
  runCensusImageCopy(e, target, image, x, y, width, height);
}

}
