// Host model of the GPU primal-dual smoother's kernels and reduction.
#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>
#include <qzimage_smoothing/primaldual_gpu_driver.h>

#include <qzimage/gpu/gpu.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qzimage_smoothing
{

namespace
{

// Each block has 512 threads, which is 16 warps of 32 lanes.
constexpr int reductionThreads = 512;
// The second pass gives each partial sum its own thread in a single block, so there may be no more
// blocks than that block has threads. 1024 threads are also 32 warps, the most that the 32 slots
// in blockReduceSumHost hold.
constexpr int maxReductionBlocks = 1024;

// Sum of a block of `threads` threads after each has summed its values, as
// blockReduceSum computes it: shuffle-down trees per warp, then over the
// warps' sums in the first warp.
float blockReduceSumHost(std::vector<float> v)
{
  // Only lane 0 ends with the full sum. With 32 ones it grows 2, 4, 8, 16, 32 as the offset
  // halves. A lane whose partner lies past 31 adds its own value, so the upper lanes hold sums
  // that count values twice and must not be used.
  auto warpReduce = [](float* lanes) {
    for (int offset = 16; offset >= 1; offset /= 2)
    {
      // All lanes exchange at once, so the new values go to a separate array; writing in place
      // would let later lanes read sums of this step.
      float next[32];
      for (int l = 0; l < 32; l++)
      {
        next[l] = lanes[l] + (l + offset < 32 ? lanes[l + offset] : lanes[l]);
      }
      std::memcpy(lanes, next, sizeof(next));
    }
  };
  // The thread count must be a multiple of 32, since a remainder would be dropped from the sum.
  const int warps = static_cast<int>(v.size()) / 32;
  float shared[32] = {};
  for (int w = 0; w < warps; w++)
  {
    warpReduce(&v[32 * w]);
    shared[w] = v[32 * w];
  }
  float first[32];
  for (int l = 0; l < 32; l++)
  {
    first[l] = l < warps ? shared[l] : 0.0f;
  }
  warpReduce(first);
  return first[0];
}

// One pass of deviceReduceKernel: the sum of every block.
std::vector<float> reducePassHost(const float* in, long n, int blocks, int threads)
{
  // Distance between two values of the same thread. For 1,000,000 values there are 1024 blocks,
  // total is 524288, and thread 0 of block 0 adds values 0 and 524288. This order matters because
  // float addition rounds differently in another order.
  const long total = static_cast<long>(blocks) * threads;
  std::vector<float> out(blocks);
  for (int b = 0; b < blocks; b++)
  {
    std::vector<float> sums(threads, 0.0f);
    for (int t = 0; t < threads; t++)
    {
      float s = 0.0f;
      for (long i = static_cast<long>(b) * threads + t; i < n; i += total)
      {
        s += in[i];
      }
      sums[t] = s;
    }
    out[b] = blockReduceSumHost(sums);
  }
  return out;
}

// Supplies the steps that runPrimalDualGPU calls. Each step finishes its loop over the image
// before it returns.
struct HostExecutor
{
  int width, height;
  unsigned long n;
  PrimalDualKernelParameters k;

  template <class F>
  void pixels(F f)
  {
    for (int y = 0; y < height; y++)
    {
      for (int x = 0; x < width; x++)
      {
        f(x, y, static_cast<unsigned long>(y) * width + x);
      }
    }
  }

  void makeDispValid(float* f, const float* d)
  {
    pixels([&](int, int, unsigned long i) { f[i] = validDisparityGPU(d[i]); });
  }

  void calcLambda(float* lambda, const float* confidence, const float* error)
  {
    pixels([&](int, int, unsigned long i) { lambda[i] = dataWeightGPU(i, confidence, error, k.a, k.minError); });
  }

  void copy(float* target, const float* source) { std::copy(source, source + n, target); }

  // y holds 2 * n values: the horizontal components first, then the vertical ones from y + n.
  void calcGrad(float* y, const float* f)
  {
    pixels([&](int x, int yy, unsigned long i) {
      thresholdedGradientGPU([f](unsigned long j) { return f[j]; }, width, height, x, yy, k.threshold, y[i],
                             y[n + i]);
    });
  }

  void calcEnergy(float* energy, const float* x, const float* f, const float* lambda)
  {
    pixels([&](int px, int py, unsigned long i) {
      energy[i] = pixelEnergyGPU(x, f, lambda, width, height, px, py, k.delta, k.threshold);
    });
  }

  float average(const float* values) { return getAverageHost(values, static_cast<int>(n)); }

  void updateY(float* yNew, const float* y, const float* xOld, const float* x)
  {
    pixels([&](int px, int py, unsigned long) { updateDualGPU(yNew, y, xOld, x, width, height, px, py, k); });
  }

  // Reads the dual values of the left and upper neighbours as well, so updateY must have filled
  // yNew for the whole image first.
  void updateX(float* xNew, const float* x, const float* yNew, const float* f, const float* lambda)
  {
    pixels([&](int px, int py, unsigned long i) {
      xNew[i] = updatePrimalGPU(x, yNew, f, lambda, width, height, px, py, k.tau);
    });
  }

  // No step leaves work pending on the host.
  void wait() { }

  void getValidResult(float* out, const float* x, const float* d)
  {
    pixels([&](int, int, unsigned long i) { out[i] = validResultGPU(x[i], d[i]); });
  }
};

}

// Rounds up so that a partly filled block counts: 1200 values give 1711 / 512 = 3 blocks.
int reductionBlocks(long n)
{
  const long blocks = (n + reductionThreads - 1) / reductionThreads;
  return static_cast<int>(std::min<long>(blocks, maxReductionBlocks));
}

// The first pass leaves one sum per block and the second adds those in one block. n must be above
// 0, as the sum is divided by it.
float getAverageHost(const float* values, int n)
{
  const int blocks = reductionBlocks(n);
  const std::vector<float> partial = reducePassHost(values, n, blocks, reductionThreads);
  const std::vector<float> total = reducePassHost(partial.data(), blocks, 1, maxReductionBlocks);
  return total[0] / static_cast<float>(n);
}

int smoothPrimalDualGPUHost(const PrimalDualKernelParameters& k, int iterations, float minEnergyChange,
                            const float* disparity, const float* error, const float* confidence, float* out,
                            int width, int height)
{
  const unsigned long n = static_cast<unsigned long>(width) * height;
  // One allocation backs the intermediate arrays that splitPrimalDualWorkspace hands out, so it
  // must live until the run returns. The caller's inputs and output are attached separately.
  std::vector<float> work(8 * n);
  PrimalDualArrays a = splitPrimalDualWorkspace(work.data(), n);
  a.disparity = disparity;
  a.error = error;
  a.confidence = confidence;
  a.out = out;
  HostExecutor e{width, height, n, k};
  return runPrimalDualGPU(e, a, iterations, minEnergyChange);
}

#ifndef QZ_WITH_CUDA

float getAverageGPU(float*, float*, int, CUstream_st*)
{
  qzimage::throwNoGPU();
}

#endif

}
