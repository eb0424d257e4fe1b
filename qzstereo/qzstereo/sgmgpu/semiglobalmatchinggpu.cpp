// Host side of the GPU matcher: limits, device buffers and the order of
// work on its stream (kernels in sgmgpu_aggregate.cu and sgmgpu_refine.cu).
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/sgmgpu/semiglobalmatchinggpu.h>
#include <qzstereo/sgmgpu/sgmgpu_kernels.h>
#include <qzstereo/sgmgpu/sgmgpupixel.h>

#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>

#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpuexception.h>
#include <qzimage/segmentation/segmentation_gpu.h>

#include <gutil/exception.h>

#include <cuda_runtime_api.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qzstereo
{

namespace
{

constexpr const char* sourcePath = "qzstereo/qzstereo/semiglobalmatchinggpu";
constexpr int constructionCheckLine = 77;
constexpr int matchCheckLine = 347;

float* floatPlane(void* buffer, unsigned long n, int plane)
{
  return static_cast<float*>(buffer) + plane * n;
}

// Copies n floats from the device into a new host array and waits.
std::vector<float> download(const float* device, unsigned long n, CUstream_st* stream)
{
  std::vector<float> host(n);
  cudaMemcpyAsync(host.data(), device, sizeof(float) * n, cudaMemcpyDeviceToHost, stream);
  cudaStreamSynchronize(stream);
  return host;
}

}

SemiGlobalMatchingGPU::SemiGlobalMatchingGPU(unsigned short p1, unsigned short p2) :
  stream(nullptr), sharedMemPerBlock(0), maxThreadsPerBlock(0), P1(0), P2(0), costBuffer(nullptr),
  sumBuffer(nullptr), winnerBuffer(nullptr), imageBuffer(nullptr)
{
  architecture[0] = '\0';
  cudaStreamCreateWithPriority(&stream, cudaStreamNonBlocking, 0);

  int device = 0;
  cudaDeviceProp prop{};
  if (cudaGetDevice(&device) == cudaSuccess && cudaGetDeviceProperties(&prop, device) == cudaSuccess)
  {
    std::snprintf(architecture, sizeof(architecture), "GPU (%s, %d MB)", prop.name,
                  static_cast<int>(prop.totalGlobalMem >> 20));
    sharedMemPerBlock = static_cast<int>(prop.sharedMemPerBlock);
    maxThreadsPerBlock = prop.maxThreadsPerBlock;
  }
  setParameter(p1, p2);

  smoother.reset(new qzimage_smoothing::ImageSmoothingPrimalDualCUDA());
  smoother->init();
  smoother->setIterations(0);
  smoother->setMinEnergyChange(0.0f);
  smoother->setGamma(0.7f);
  smoother->setDelta(0.4f);

  try
  {
    qzimage::checkGPUError(sourcePath, constructionCheckLine);
  }
  catch (...)
  {
    if (stream != nullptr)
    {
      cudaStreamDestroy(stream);
    }
    throw;
  }
}

SemiGlobalMatchingGPU::~SemiGlobalMatchingGPU()
{
  smoother.reset();
  releaseBuffers();
  if (stream != nullptr)
  {
    cudaStreamDestroy(stream);
  }
}

void SemiGlobalMatchingGPU::releaseBuffers()
{
  qzimage::freeDeviceMemory(costBuffer);
  qzimage::freeDeviceMemory(sumBuffer);
  qzimage::freeDeviceMemory(winnerBuffer);
  qzimage::freeDeviceMemory(imageBuffer);
  costBuffer = sumBuffer = winnerBuffer = imageBuffer = nullptr;
  state.allocatedPixels = 0;
  state.allocatedBytes = 0;
}

void SemiGlobalMatchingGPU::allocateBuffers(std::uint64_t pixels, std::uint64_t bytes)
{
  costBuffer = qzimage::allocateDeviceMemory(bytes);
  sumBuffer = qzimage::allocateDeviceMemory(bytes);
  winnerBuffer = qzimage::allocateDeviceMemory(16 * pixels);
  imageBuffer = qzimage::allocateDeviceMemory(8 * pixels);
  if (costBuffer == nullptr || sumBuffer == nullptr || winnerBuffer == nullptr || imageBuffer == nullptr)
  {
    releaseBuffers();
    throw qzimage::GPUMemoryAllocationException(sourcePath);
  }
  state.allocatedPixels = pixels;
  state.allocatedBytes = bytes;
}

void SemiGlobalMatchingGPU::setLimits(unsigned long maxPixels, unsigned long maxMemory, bool preallocate)
{
  state.preallocated = preallocate;
  state.maxPixels = maxPixels;
  state.maxMemory = maxMemory;
  if (!preallocate)
  {
    return;
  }
  checkPreallocationResolution(maxPixels);
  releaseBuffers();
  allocateBuffers(maxPixels, preallocationBytes(maxPixels, maxMemory));
}

int SemiGlobalMatchingGPU::getMaximumDisparityRange(long width, long height)
{
  return maximumDisparityRangeGPU(state.maxPixels, state.maxMemory, width, height);
}

void SemiGlobalMatchingGPU::freeTmp()
{
  if (!state.preallocated)
  {
    releaseBuffers();
  }
}

void SemiGlobalMatchingGPU::mallocTmp(long width, long height, int words, bool keepLarger)
{
  const GpuBufferPlan plan = planGpuBuffers(state, width, height, words, keepLarger);
  switch (plan.action)
  {
    case GpuBufferPlan::keep:
      return;
    case GpuBufferPlan::fail:
      throw qzimage::GPUMemoryAllocationException(plan.message);
    case GpuBufferPlan::releaseFail:
      freeTmp();
      throw qzimage::GPUMemoryAllocationException(plan.message);
    case GpuBufferPlan::allocate:
      freeTmp();
      allocateBuffers(plan.pixels, plan.bytes);
      return;
  }
}

void SemiGlobalMatchingGPU::match(gimage::Image<float>& result, MatchingCost& cost, int minDisparity,
                                  int disparityCount, bool leftRightCheck, int minSegmentSize, int keepBuffersArg,
                                  int smoothIterations)
{
  const int D = evaluatedDisparitiesGPU(disparityCount);
  const int W = D / 4;
  const long w = cost.getWidth();
  const long h = cost.getHeight();
  const unsigned long n = static_cast<unsigned long>(w) * static_cast<unsigned long>(h);
  const int wi = static_cast<int>(w);
  const int hi = static_cast<int>(h);

  if (n == 0)
  {
    result.setSize(w, h, 3);
    return;
  }
  checkLeftRightWidthGPU(w, leftRightCheck);
  mallocTmp(w, h, W, (keepBuffersArg & keepBuffers) != 0);

  CUstream_st* s = stream;
  unsigned char* image = static_cast<unsigned char*>(imageBuffer);
  float* confidence = floatPlane(imageBuffer, n, 0);
  float* disparity = floatPlane(imageBuffer, n, 1);
  unsigned int* costs = static_cast<unsigned int*>(costBuffer);
  unsigned int* sums = static_cast<unsigned int*>(sumBuffer);
  unsigned short* winners = static_cast<unsigned short*>(winnerBuffer);

  cost.copyImageGPU(0, image, 0, 0, w, h, &s);

  cudaMemsetAsync(sumBuffer, 0, sizeof(float), stream);
  meanGradientGPU(static_cast<float*>(sumBuffer), image, wi, hi, stream);
  float G = 0.0f;
  cudaMemcpyAsync(&G, sumBuffer, sizeof(float), cudaMemcpyDeviceToHost, stream);
  cudaStreamSynchronize(stream);
  const unsigned char P1k = kernelP1(P1);
  const unsigned short P2k = kernelP2(P2, G);

  cost.computeCostGPU(0, costs, 0, 0, w, h, W, minDisparity, sums, n * W, &s);

  const int warps = aggregationWarps(sharedMemPerBlock, maxThreadsPerBlock, W);
  aggregatePathsGPU(sums, winners, disparity, costs, image, wi, hi, W, P1k, P2k, warps, stream);
  getConfGPU(confidence, disparity, winners, wi, hi, warps, stream);
  if (leftRightCheck)
  {
    checkLeftRightGPU(confidence, disparity, costs, wi, hi, D, minDisparity + 16, warps, stream);
  }
  getSubPixelDispGPU(disparity, static_cast<const unsigned char*>(sumBuffer), wi, hi, D,
                     static_cast<float>(minDisparity), warps, stream);

  float* outDisparity = floatPlane(sumBuffer, n, 0);
  float* outConfidence = floatPlane(sumBuffer, n, 1);
  fillDispGPU(outConfidence, outDisparity, confidence, disparity, wi, hi, warps, stream);

  if (minSegmentSize > 0)
  {
    unsigned int* labels = reinterpret_cast<unsigned int*>(floatPlane(sumBuffer, n, 2));
    unsigned int* sizes = reinterpret_cast<unsigned int*>(floatPlane(sumBuffer, n, 3));
    qzimage::segmentGPU(labels, outDisparity, wi, hi, 1.0f, stream);
    qzimage::getSegmentSizeGPU(sizes, n, labels, wi, hi, stream);
    qzimage::invalidateSmallSegmentsGPU(outDisparity, outConfidence, nullptr, labels, wi, hi, sizes, n,
                                        minSegmentSize, stream);
  }

  if (smoothIterations > 0)
  {
    smoother->setIterations(smoothIterations);
    smoother->smoothCUDA(outDisparity, nullptr, outConfidence, floatPlane(sumBuffer, n, 2), wi, hi,
                         floatPlane(sumBuffer, n, 3), stream);
    outDisparity = floatPlane(sumBuffer, n, 2);
  }
  qzimage::checkGPUError(sourcePath, matchCheckLine);

  // The copies are checked too, so that a failure never reaches the result.
  const std::vector<float> d = download(outDisparity, n, stream);
  const std::vector<float> c = download(outConfidence, n, stream);
  qzimage::checkGPUError(sourcePath, __LINE__);

  result.setSize(w, h, 3);
  float* r0 = &result[0][0][0];
  float* r1 = r0 + n;
  float* r2 = r1 + n;
  for (unsigned long p = 0; p < n; p++)
  {
    r0[p] = d[p];
    r1[p] = c[p];
    r2[p] = resultError(d[p]);
  }
}

void SemiGlobalMatchingGPU::smoothDisparity(gimage::Image<float>& result, int iterations)
{
  requireMatchResult(result, "SemiGlobalMatchingGPU::smoothDisparity()");
  if (iterations < 1)
  {
    return;
  }
  const long w = result.getWidth();
  const long h = result.getHeight();
  const unsigned long n = static_cast<unsigned long>(w) * static_cast<unsigned long>(h);
  if (n == 0)
  {
    return;
  }
  mallocTmp(w, h, 8, true);

  cudaMemcpyAsync(floatPlane(sumBuffer, n, 0), &result[0][0][0], sizeof(float) * n, cudaMemcpyHostToDevice, stream);
  cudaMemcpyAsync(floatPlane(sumBuffer, n, 1), &result[1][0][0], sizeof(float) * n, cudaMemcpyHostToDevice, stream);
  smoother->setIterations(iterations);
  smoother->smoothCUDA(floatPlane(sumBuffer, n, 0), nullptr, floatPlane(sumBuffer, n, 1),
                       floatPlane(sumBuffer, n, 2), static_cast<int>(w), static_cast<int>(h), costBuffer, stream);
  const std::vector<float> d = download(floatPlane(sumBuffer, n, 2), n, stream);
  qzimage::checkGPUError(sourcePath, __LINE__);
  std::copy(d.begin(), d.end(), &result[0][0][0]);
}

void SemiGlobalMatchingGPU::setParameter(unsigned short p1, unsigned short p2)
{
  P1 = p1;
  P2 = p2;
}

void SemiGlobalMatchingGPU::setSmoothingThreshold(float threshold)
{
  smoother->setSmoothingThreshold(threshold);
}

}
