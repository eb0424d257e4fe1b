// Host side of the GPU matcher: limits, device buffers and the steps of the
// shared match sequence on its stream (order of work in sgmgpu_sequence.h,
// kernels in sgmgpu_aggregate.cu and sgmgpu_refine.cu).
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/sgmgpu/semiglobalmatchinggpu.h>
#include <qzstereo/sgmgpu/sgmgpu_kernels.h>
#include <qzstereo/sgmgpu/sgmgpu_sequence.h>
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

// Runs stereo matching and disparity smoothing on a CUDA device. match wraps the object and the
// cost in a DeviceExecutor and hands it to runGpuMatch, which drives the steps through it. The
// steps share one stream, so queued work runs in order and the host waits only where it needs a
// value. Four device buffers are reused between calls; mallocTmp asks planGpuBuffers whether to
// keep, replace or refuse them, and state records their size and the limits.
constexpr const char* sourcePath = "qzstereo/qzstereo/semiglobalmatchinggpu";
// These fixed numbers are passed to checkGPUError in place of __LINE__, so they stay the same when
// the code around them moves.
constexpr int constructionCheckLine = 77;
constexpr int matchCheckLine = 347;

// Copies n floats from the device into a new host array and waits.
std::vector<float> downloadFloats(const float* device, unsigned long n, CUstream_st* stream)
{
  std::vector<float> host(n);
  cudaMemcpyAsync(host.data(), device, sizeof(float) * n, cudaMemcpyDeviceToHost, stream);
  // The copy is only queued above. Without this wait the vector could be returned before its
  // values have arrived.
  cudaStreamSynchronize(stream);
  return host;
}

}

// Allocates no match buffers; they come from setLimits with preallocation or from the first
// mallocTmp.
SemiGlobalMatchingGPU::SemiGlobalMatchingGPU(unsigned short p1, unsigned short p2) :
  stream(nullptr), sharedMemPerBlock(0), maxThreadsPerBlock(0), P1(0), P2(0), costBuffer(nullptr),
  sumBuffer(nullptr), winnerBuffer(nullptr), imageBuffer(nullptr)
{
  architecture[0] = '\0';
  cudaStreamCreateWithPriority(&stream, cudaStreamNonBlocking, 0);

  int device = 0;
  cudaDeviceProp prop{};
  // If either query fails, architecture stays an empty string and both block limits stay 0.
  if (cudaGetDevice(&device) == cudaSuccess && cudaGetDeviceProperties(&prop, device) == cudaSuccess)
  {
    // The shift turns bytes into units of 2^20: 8589934592 becomes 8192.
    std::snprintf(architecture, sizeof(architecture), "GPU (%s, %d MB)", prop.name,
                  static_cast<int>(prop.totalGlobalMem >> 20));
    sharedMemPerBlock = static_cast<int>(prop.sharedMemPerBlock);
    maxThreadsPerBlock = prop.maxThreadsPerBlock;
  }
  setParameter(p1, p2);

  smoother.reset(new qzimage_smoothing::ImageSmoothingPrimalDualCUDA());
  smoother->init();
  // Only an initial value: smoothDisparity and the executor's smooth set their own iteration count
  // before each run.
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
    // A constructor that throws gets no destructor call, so the raw stream handle must be
    // destroyed here.
    if (stream != nullptr)
    {
      cudaStreamDestroy(stream);
    }
    throw;
  }
}

SemiGlobalMatchingGPU::~SemiGlobalMatchingGPU()
{
  // The smoother and the buffers go first, while the stream they were used with still exists.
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
  // Pointers and recorded sizes are reset together, because planGpuBuffers decides from state
  // whether buffers can be kept.
  costBuffer = sumBuffer = winnerBuffer = imageBuffer = nullptr;
  state.allocatedPixels = 0;
  state.allocatedBytes = 0;
}

// Overwrites the four pointers without freeing them, so earlier buffers must be released
// beforehand. Costs and sums take the given bytes each; winners take 16 and the image buffer 8
// bytes per pixel, so 640 x 480 needs 4915200 and 2457600 bytes for those two.
void SemiGlobalMatchingGPU::allocateBuffers(std::uint64_t pixels, std::uint64_t bytes)
{
  costBuffer = qzimage::allocateDeviceMemory(bytes);
  sumBuffer = qzimage::allocateDeviceMemory(bytes);
  winnerBuffer = qzimage::allocateDeviceMemory(16 * pixels);
  imageBuffer = qzimage::allocateDeviceMemory(8 * pixels);
  // All or nothing: one failed allocation gives back the others, and the sizes are recorded only
  // when all four exist.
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
  // Without preallocation only the limits change here; buffers already held stay until a later
  // plan or release.
  if (!preallocate)
  {
    return;
  }
  // Comes before the release, so if this check throws, the present buffers are still held,
  // although the limits in state are already the new ones.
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
  // Preallocated buffers outlive single matches; only setLimits, a failed allocation or the
  // destructor gives them up.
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
      // Frees before allocating, so that old and new buffers need not fit in device memory
      // together.
      freeTmp();
      allocateBuffers(plan.pixels, plan.bytes);
      return;
  }
}

// The device side of the match sequence: each step forwards to a kernel, the cost object or the
// smoother on the matcher's stream. It refers to the matcher and the cost without owning them and
// lives for one match call.
class SemiGlobalMatchingGPU::DeviceExecutor
{
  public:

    DeviceExecutor(SemiGlobalMatchingGPU& m, MatchingCost& c, bool k) :
      matcher(m), cost(c), keepLarger(k), stream(m.stream), warps(0)
    { }

    // The returned pointers belong to the matcher and hold only until its buffers are next
    // released or replaced.
    GpuMatchBuffers buffers(long w, long h, int words)
    {
      matcher.mallocTmp(w, h, words, keepLarger);
      return GpuMatchBuffers{matcher.costBuffer, matcher.sumBuffer, matcher.winnerBuffer, matcher.imageBuffer};
    }

    void copyImage(unsigned char* image, long w, long h)
    {
      cost.copyImageGPU(0, image, 0, 0, w, h, &stream);
    }

    // Uses one float of scratch as the accumulator on the device, so it is zeroed first. The wait
    // is needed because G is a local that the queued copy writes to.
    float meanGradient(float* scratch, const unsigned char* image, int w, int h)
    {
      cudaMemsetAsync(scratch, 0, sizeof(float), stream);
      meanGradientGPU(scratch, image, w, h, stream);
      float G = 0.0f;
      cudaMemcpyAsync(&G, scratch, sizeof(float), cudaMemcpyDeviceToHost, stream);
      cudaStreamSynchronize(stream);
      return G;
    }

    void computeCost(unsigned int* costs, long w, long h, int words, int minDisparity, unsigned int* scratch,
                     unsigned long scratchWords)
    {
      cost.computeCostGPU(0, costs, 0, 0, w, h, words, minDisparity, scratch, scratchWords, &stream);
    }

    void aggregatePaths(unsigned int* sum, unsigned short* winners, float* disparity, const unsigned int* costs,
                        const unsigned char* image, int w, int h, int words, unsigned char P1, unsigned short P2)
    {
      // Chosen here from the device limits and the word count, then reused by getConf,
      // checkLeftRight, getSubPixelDisp and fillDisp. This step must therefore run before them;
      // until then warps is 0.
      warps = aggregationWarps(matcher.sharedMemPerBlock, matcher.maxThreadsPerBlock, words);
      aggregatePathsGPU(sum, winners, disparity, costs, image, w, h, words, P1, P2, warps, stream);
    }

    void getConf(float* confidence, const float* disparity, const unsigned short* winners, int w, int h)
    {
      getConfGPU(confidence, disparity, winners, w, h, warps, stream);
    }

    void checkLeftRight(float* confidence, float* disparity, unsigned int* remap, int w, int h, int disparities,
                        int leftBorder)
    {
      checkLeftRightGPU(confidence, disparity, remap, w, h, disparities, leftBorder, warps, stream);
    }

    void getSubPixelDisp(float* disparity, const unsigned char* sum, int w, int h, int disparities,
                         float minDisparity)
    {
      getSubPixelDispGPU(disparity, sum, w, h, disparities, minDisparity, warps, stream);
    }

    void fillDisp(float* outConfidence, float* outDisparity, const float* confidence, const float* disparity, int w,
                  int h)
    {
      fillDispGPU(outConfidence, outDisparity, confidence, disparity, w, h, warps, stream);
    }

    void segment(unsigned int* labels, const float* disparity, int w, int h, float maxDiff)
    {
      qzimage::segmentGPU(labels, disparity, w, h, maxDiff, stream);
    }

    void getSegmentSize(unsigned int* sizes, unsigned long count, const unsigned int* labels, int w, int h)
    {
      qzimage::getSegmentSizeGPU(sizes, count, labels, w, h, stream);
    }

    void invalidateSmallSegments(float* disparity, float* confidence, const unsigned int* labels, int w, int h,
                                 const unsigned int* sizes, unsigned long count, int minSize)
    {
      qzimage::invalidateSmallSegmentsGPU(disparity, confidence, nullptr, labels, w, h, sizes, count, minSize, stream);
    }

    void smooth(int iterations, const float* disparity, const float* confidence, float* out, int w, int h,
                float* workspace)
    {
      // The smoother is shared with smoothDisparity, so the count left by an earlier call must be
      // replaced.
      matcher.smoother->setIterations(iterations);
      matcher.smoother->smoothCUDA(disparity, nullptr, confidence, out, w, h, workspace, stream);
    }

    void checkWork() { qzimage::checkGPUError(sourcePath, matchCheckLine); }

    std::vector<float> download(const float* values, unsigned long n) { return downloadFloats(values, n, stream); }

    void checkDownload() { qzimage::checkGPUError(sourcePath, __LINE__); }

  private:

    SemiGlobalMatchingGPU& matcher;
    MatchingCost& cost;
    bool keepLarger;
    CUstream_st* stream;
    int warps;
};

void SemiGlobalMatchingGPU::match(gimage::Image<float>& result, MatchingCost& cost, int minDisparity,
                                  int disparityCount, bool leftRightCheck, int minSegmentSize, int keepBuffersArg,
                                  int smoothIterations)
{
  // Only the keepBuffers bit counts; it becomes keepLarger in the buffer plan.
  DeviceExecutor e(*this, cost, (keepBuffersArg & keepBuffers) != 0);
  // The penalties are copied into the request, so setParameter takes effect with the next match.
  const GpuMatchRequest request{minDisparity, disparityCount, leftRightCheck, minSegmentSize, smoothIterations, P1, P2};
  runGpuMatch(e, result, cost.getWidth(), cost.getHeight(), request);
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
  // An empty image has no element [0][0][0] whose address could be taken below.
  if (n == 0)
  {
    return;
  }
  // Reuses the match buffers, so whatever an earlier match left in the sum and cost buffers is
  // overwritten.
  mallocTmp(w, h, 8, true);

  // Planes 0 and 1 of sumBuffer take disparity and confidence, plane 2 receives the smoothed
  // disparity, and costBuffer is the workspace. Each copy reads n floats in one run, so an image
  // plane must be contiguous.
  cudaMemcpyAsync(gpuFloatPlane(sumBuffer, n, 0), &result[0][0][0], sizeof(float) * n, cudaMemcpyHostToDevice, stream);
  cudaMemcpyAsync(gpuFloatPlane(sumBuffer, n, 1), &result[1][0][0], sizeof(float) * n, cudaMemcpyHostToDevice, stream);
  smoother->setIterations(iterations);
  smoother->smoothCUDA(gpuFloatPlane(sumBuffer, n, 0), nullptr, gpuFloatPlane(sumBuffer, n, 1),
                       gpuFloatPlane(sumBuffer, n, 2), static_cast<int>(w), static_cast<int>(h), costBuffer, stream);
  const std::vector<float> d = downloadFloats(gpuFloatPlane(sumBuffer, n, 2), n, stream);
  // Checked before the copy back, so an error thrown here leaves result unchanged. Afterwards only
  // the disparity plane differs; confidence and error keep their values.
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
