/*
 * Computes the sizes and limits of a GPU match and reports violations by exceptions or, in
 * planGpuBuffers, by a plan whose message is left to the caller to throw. The disparity range is
 * counted in words of four disparities, so one large buffer takes 4 * width * height * words
 * bytes, and a match needs gpuBytesPerPixel per pixel plus two such buffers. preallocationBytes,
 * maximumDisparityRangeGPU and planGpuBuffers share this formula and have to change together.
 */
#include <qzstereo/sgmgpu/sgmgpuplan.h>

#include <qzimage/gpu/gpuexception.h>

#include <algorithm>

namespace qzstereo
{

int evaluatedDisparitiesGPU(int disparityCount)
{
  // Adding 3 and clearing the two low bits rounds up: 130 gives 133 & ~3 = 132, while 50 is first
  // raised to 128.
  return (std::max(disparityCount, 128) + 3) & ~3;
}

unsigned char kernelP1(unsigned short P1)
{
  return static_cast<unsigned char>(std::min<unsigned short>(P1, 255));
}

unsigned short kernelP2(unsigned short P2, float meanGradient)
{
  const float x = static_cast<float>(P2) * meanGradient + 0.5f;
  // The comparison comes before the cast because it is false for NaN too, so no undefined
  // conversion happens. With the 0.5 added above, truncation rounds: 10 * 0.25 + 0.5 = 3.
  return x < 65535.0f ? static_cast<unsigned short>(static_cast<int>(x)) : 65535;
}

int pathRowBytes(int words)
{
  return 8 * (words + 2);
}

int aggregationWarps(int sharedMemPerBlock, int maxThreadsPerBlock, int words)
{
  const int v = sharedMemPerBlock / pathRowBytes(words);
  if (v <= 0)
  {
    throw qzimage::GPUException("Disparity range (" + std::to_string(4 * words) +
                                ") too large for available shared memory (" + std::to_string(sharedMemPerBlock) +
                                ")");
  }
  // With 32 words a warp needs 272 bytes, so 49152 bytes hold 180 warps and the limit of 8
  // decides; with 2048 words (16400 bytes) just 2 fit.
  return std::min({v, maxThreadsPerBlock / 32, 8});
}

void checkLeftRightWidthGPU(long width, bool leftRightCheck)
{
  if (leftRightCheck && width < minimumLeftRightWidthGPU)
  {
    throw qzimage::GPUException("Image width " + std::to_string(width) +
                                " is too small for the left-right check on the GPU (at least " +
                                std::to_string(minimumLeftRightWidthGPU) + " pixels)");
  }
}

void checkPreallocationResolution(std::uint64_t maxPixels)
{
  if (maxPixels == 0)
  {
    throw qzimage::GPUMemoryAllocationException("Cannot pre-allocate GPU memory with image resolution 0");
  }
}

std::uint64_t preallocationBytes(std::uint64_t maxPixels, std::uint64_t maxMemory)
{
  const std::uint64_t need = gpuPreallocationBytesPerPixel * maxPixels;
  if (maxMemory < need)
  {
    throw qzimage::GPUMemoryAllocationException("At least " + std::to_string(need) +
                                                " bytes of GPU memory are required, but only " +
                                                std::to_string(maxMemory) + " bytes permitted");
  }
  // The check above uses the larger per-pixel figure, so the subtraction cannot wrap and each
  // buffer gets at least (280 - 24) / 2 = 128 bytes per pixel.
  return (maxMemory - gpuBytesPerPixel * maxPixels) / 2;
}

int maximumDisparityRangeGPU(std::uint64_t maxPixels, std::uint64_t maxMemory, long width, long height)
{
  const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (maxPixels != 0 && maxPixels < n)
  {
    return 0;
  }
  if (maxMemory == 0)
  {
    return 2147483647;
  }
  const std::uint64_t m = std::max(maxPixels, n);
  // Guards the subtraction below against wrapping and the division against zero pixels.
  if (maxMemory < gpuBytesPerPixel * m || n == 0)
  {
    return 0;
  }
  const std::uint64_t words = ((maxMemory - gpuBytesPerPixel * m) / 2) / (4 * n);
  const std::uint64_t d = 4 * words;
  if (d > 2147483647u)
  {
    return 2147483647 & ~3;
  }
  // evaluatedDisparitiesGPU never goes below 128, so a smaller range is of no use and counts as
  // none.
  return d >= 128 ? static_cast<int>(d) : 0;
}

GpuBufferPlan planGpuBuffers(const GpuBufferState& s, long width, long height, int words, bool keepLarger)
{
  const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const std::uint64_t g = 4 * n * static_cast<std::uint64_t>(words);
  if (s.preallocated)
  {
    if (s.allocatedPixels >= n && s.allocatedBytes >= g)
    {
      return {GpuBufferPlan::keep, s.allocatedPixels, s.allocatedBytes, std::string()};
    }
    return {GpuBufferPlan::fail, 0, 0, "Pre-allocated amount of memory is not sufficient"};
  }
  if (s.maxPixels != 0 && s.maxPixels < n)
  {
    return {GpuBufferPlan::releaseFail, 0, 0,
            "Image size " + std::to_string(n) + " pixels is over limit of " + std::to_string(s.maxPixels) +
              " pixels"};
  }
  const std::uint64_t need = gpuBytesPerPixel * n + 2 * g;
  if (s.maxMemory != 0 && s.maxMemory < need)
  {
    return {GpuBufferPlan::releaseFail, 0, 0,
            "Required GPU memory size " + std::to_string(need) + " bytes is over limit of " +
              std::to_string(s.maxMemory) + " bytes"};
  }
  // Reuse is considered after the limits, so buffers that would fit are still released once a
  // lowered limit forbids the match.
  if (s.allocatedBytes >= g && s.allocatedPixels >= n &&
      (keepLarger || (s.allocatedBytes == g && s.allocatedPixels == n)))
  {
    return {GpuBufferPlan::keep, s.allocatedPixels, s.allocatedBytes, std::string()};
  }
  return {GpuBufferPlan::allocate, n, g, std::string()};
}

}
