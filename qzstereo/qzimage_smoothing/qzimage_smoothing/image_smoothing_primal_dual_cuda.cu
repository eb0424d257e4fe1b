// Kernels and device side of the GPU primal-dual smoother (host model in
// primaldual_gpu_model.cpp).
#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>
#include <qzimage_smoothing/primaldual_gpu_driver.h>

#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpuexception.h>

#include <cuda_runtime.h>

#include <algorithm>
#include <vector>

namespace qzimage_smoothing
{

namespace
{

constexpr const char* sourcePath = "qzstereo/qzstereo/qzimage_smoothing/qzimage_smoothing/image_smoothing_primal_dual";

__device__ bool pixelOf(int width, int height, int& x, int& y, unsigned long& i)
{
  x = blockIdx.x * blockDim.x + threadIdx.x;
  y = blockIdx.y * blockDim.y + threadIdx.y;
  i = static_cast<unsigned long>(y) * width + x;
  return x < width && y < height;
}

__global__ void makeDispValid(float* f, const float* disparity, int width, int height)
{
  int x, y;
  unsigned long i;
  if (pixelOf(width, height, x, y, i))
  {
    f[i] = validDisparityGPU(disparity[i]);
  }
}

__global__ void calcLambda(float* lambda, const float* confidence, const float* error, int width, int height, float a,
                           float minError)
{
  int x, y;
  unsigned long i;
  if (pixelOf(width, height, x, y, i))
  {
    lambda[i] = dataWeightGPU(i, confidence, error, a, minError);
  }
}

__global__ void calcGrad(float* g, const float* f, int width, int height, float threshold)
{
  int x, y;
  unsigned long i;
  if (pixelOf(width, height, x, y, i))
  {
    const unsigned long n = static_cast<unsigned long>(width) * height;
    thresholdedGradientGPU([f](unsigned long j) { return f[j]; }, width, height, x, y, threshold, g[i], g[n + i]);
  }
}

__global__ void updateY(float* yNew, const float* y, const float* xOld, const float* x, int width, int height,
                        PrimalDualKernelParameters k)
{
  int px, py;
  unsigned long i;
  if (pixelOf(width, height, px, py, i))
  {
    updateDualGPU(yNew, y, xOld, x, width, height, px, py, k);
  }
}

__global__ void updateX(float* xNew, const float* x, const float* yNew, const float* f, const float* lambda,
                        int width, int height, float tau)
{
  int px, py;
  unsigned long i;
  if (pixelOf(width, height, px, py, i))
  {
    xNew[i] = updatePrimalGPU(x, yNew, f, lambda, width, height, px, py, tau);
  }
}

__global__ void calcEnergy(float* energy, const float* x, const float* f, const float* lambda, int width, int height,
                           float delta, float threshold)
{
  int px, py;
  unsigned long i;
  if (pixelOf(width, height, px, py, i))
  {
    energy[i] = pixelEnergyGPU(x, f, lambda, width, height, px, py, delta, threshold);
  }
}

__global__ void getValidResult(float* out, const float* x, const float* disparity, int width, int height)
{
  int px, py;
  unsigned long i;
  if (pixelOf(width, height, px, py, i))
  {
    out[i] = validResultGPU(x[i], disparity[i]);
  }
}

__device__ float warpReduceSum(float v)
{
  for (int offset = warpSize / 2; offset > 0; offset /= 2)
  {
    v += __shfl_down_sync(0xFFFFFFFFu, v, offset);
  }
  return v;
}

__device__ float blockReduceSum(float v)
{
  __shared__ float shared[32];
  const int lane = threadIdx.x % warpSize;
  const int warp = threadIdx.x / warpSize;
  v = warpReduceSum(v);
  if (lane == 0)
  {
    shared[warp] = v;
  }
  __syncthreads();
  v = threadIdx.x < blockDim.x / warpSize ? shared[lane] : 0.0f;
  if (warp == 0)
  {
    v = warpReduceSum(v);
  }
  return v;
}

__global__ void deviceReduceKernel(float* in, float* out, int n)
{
  float s = 0.0f;
  for (long i = static_cast<long>(blockIdx.x) * blockDim.x + threadIdx.x; i < n;
       i += static_cast<long>(blockDim.x) * gridDim.x)
  {
    s += in[i];
  }
  s = blockReduceSum(s);
  if (threadIdx.x == 0)
  {
    out[blockIdx.x] = s;
  }
}

struct DeviceExecutor
{
  int width, height;
  unsigned long n;
  PrimalDualKernelParameters k;
  cudaStream_t stream;
  float* partial;
  dim3 grid, block;

  DeviceExecutor(int w, int h, const PrimalDualKernelParameters& parameters, cudaStream_t s, float* reduction) :
    width(w), height(h), n(static_cast<unsigned long>(w) * h), k(parameters), stream(s), partial(reduction),
    grid((w + 31) / 32, (h + 7) / 8), block(32, 8)
  {
  }

  void makeDispValid(float* f, const float* d)
  {
    qzimage_smoothing::makeDispValid<<<grid, block, 0, stream>>>(f, d, width, height);
  }

  void calcLambda(float* lambda, const float* confidence, const float* error)
  {
    qzimage_smoothing::calcLambda<<<grid, block, 0, stream>>>(lambda, confidence, error, width, height, k.a,
                                                              k.minError);
  }

  void copy(float* target, const float* source)
  {
    cudaMemcpyAsync(target, source, sizeof(float) * n, cudaMemcpyDeviceToDevice, stream);
  }

  void calcGrad(float* y, const float* f)
  {
    qzimage_smoothing::calcGrad<<<grid, block, 0, stream>>>(y, f, width, height, k.threshold);
  }

  void calcEnergy(float* energy, const float* x, const float* f, const float* lambda)
  {
    qzimage_smoothing::calcEnergy<<<grid, block, 0, stream>>>(energy, x, f, lambda, width, height, k.delta,
                                                              k.threshold);
  }

  float average(float* values) { return getAverageGPU(values, partial, static_cast<int>(n), stream); }

  void updateY(float* yNew, const float* y, const float* xOld, const float* x)
  {
    qzimage_smoothing::updateY<<<grid, block, 0, stream>>>(yNew, y, xOld, x, width, height, k);
  }

  void updateX(float* xNew, const float* x, const float* yNew, const float* f, const float* lambda)
  {
    qzimage_smoothing::updateX<<<grid, block, 0, stream>>>(xNew, x, yNew, f, lambda, width, height, k.tau);
  }

  void wait() { cudaStreamSynchronize(stream); }

  void getValidResult(float* out, const float* x, const float* d)
  {
    qzimage_smoothing::getValidResult<<<grid, block, 0, stream>>>(out, x, d, width, height);
  }
};

// Owns a stream for the duration of one smooth call.
struct OwnStream
{
  cudaStream_t stream = nullptr;

  OwnStream() { cudaStreamCreateWithPriority(&stream, cudaStreamNonBlocking, 0); }
  ~OwnStream()
  {
    if (stream != nullptr)
    {
      cudaStreamDestroy(stream);
    }
  }
};

}

float getAverageGPU(float* values, float* partial, int n, CUstream_st* stream)
{
  const int blocks = reductionBlocks(n);
  deviceReduceKernel<<<blocks, 512, 0, stream>>>(values, partial, n);
  deviceReduceKernel<<<1, 1024, 0, stream>>>(partial, partial, blocks);
  float total = 0.0f;
  cudaMemcpyAsync(&total, partial, sizeof(float), cudaMemcpyDeviceToHost, stream);
  cudaStreamSynchronize(stream);
  qzimage::checkGPUError(sourcePath, __LINE__);
  return total / static_cast<float>(n);
}

bool ImageSmoothingPrimalDualCUDA::smoothCUDA(const float* disparity, const float* error, const float* confidence,
                                              float* out, int width, int height, void* workspace,
                                              CUstream_st* stream)
{
  const unsigned long n = static_cast<unsigned long>(width) * height;
  const bool energies = minEnergyChange > 0.0f;

  // Everything allocated here is released on every way out.
  qzimage::DeviceBuffer own;
  qzimage::DeviceBuffer reduction;
  float* work = static_cast<float*>(workspace);
  if (work == nullptr)
  {
    own.allocate(sizeof(float) * (energies ? 8 : 7) * n, sourcePath);
    work = own.as<float>();
  }
  if (energies)
  {
    reduction.allocate(primalDualReductionBytes, sourcePath);
  }

  PrimalDualArrays a = splitPrimalDualWorkspace(work, n);
  a.disparity = disparity;
  a.error = error;
  a.confidence = confidence;
  a.out = out;
  if (!energies)
  {
    a.energy = nullptr;
  }

  DeviceExecutor e(width, height, kernelParameters(), stream, reduction.as<float>());
  runPrimalDualGPU(e, a, iterations, minEnergyChange);
  qzimage::checkGPUError(sourcePath, __LINE__);
  return true;
}

bool ImageSmoothingPrimalDualCUDA::smooth(const float* disparity, const float* error, const float* confidence,
                                          float* out, int width, int height, std::vector<int>*)
{
  const size_t bytes = sizeof(float) * static_cast<size_t>(width) * height;
  OwnStream s;
  qzimage::DeviceBuffer dDisparity, dConfidence, dOut, dError;
  dDisparity.allocate(bytes, sourcePath);
  dConfidence.allocate(bytes, sourcePath);
  dOut.allocate(bytes, sourcePath);
  if (error != nullptr)
  {
    dError.allocate(bytes, sourcePath);
  }

  cudaMemcpyAsync(dDisparity.get(), disparity, bytes, cudaMemcpyHostToDevice, s.stream);
  cudaMemcpyAsync(dConfidence.get(), confidence, bytes, cudaMemcpyHostToDevice, s.stream);
  if (error != nullptr)
  {
    cudaMemcpyAsync(dError.get(), error, bytes, cudaMemcpyHostToDevice, s.stream);
  }
  smoothCUDA(dDisparity.as<float>(), dError.as<float>(), dConfidence.as<float>(), dOut.as<float>(), width, height,
             nullptr, s.stream);

  // The result reaches out only when the whole work succeeded.
  std::vector<float> result(static_cast<size_t>(width) * height);
  cudaMemcpyAsync(result.data(), dOut.get(), bytes, cudaMemcpyDeviceToHost, s.stream);
  cudaStreamSynchronize(s.stream);
  qzimage::checkGPUError(sourcePath, __LINE__);
  std::copy(result.begin(), result.end(), out);
  return true;
}

}
