// Host-side rules of the GPU matcher that need no device: evaluated
// disparities, kernel penalties, launch sizes, limits, disparity ranges and
// the plan of its device buffers, with their messages.
#pragma once

#include <cstdint>
#include <string>

namespace qzstereo
{

// Evaluated disparities D': the count, at least 128, rounded up to a
// multiple of 4.
int evaluatedDisparitiesGPU(int disparityCount);

// Penalties as the kernels take them: P1 at most 255; P2 scaled by the mean
// gradient G and rounded, at most 65535 (also when G is not a number).
unsigned char kernelP1(unsigned short P1);
unsigned short kernelP2(unsigned short P2, float meanGradient);

// Warps per aggregation block for W words per pixel; throws
// qzimage::GPUException when one warp's path rows do not fit.
int aggregationWarps(int sharedMemPerBlock, int maxThreadsPerBlock, int words);

// Bytes of one warp's path rows in shared memory.
int pathRowBytes(int words);

// The left-right remap needs images of at least this width.
constexpr long minimumLeftRightWidthGPU = 5;

// Throws qzimage::GPUException for a left-right check on too narrow an image.
void checkLeftRightWidthGPU(long width, bool leftRightCheck);

// Limits and current device buffers of the GPU matcher.
struct GpuBufferState
{
  bool preallocated = false;
  std::uint64_t maxPixels = 0;
  std::uint64_t maxMemory = 0;
  std::uint64_t allocatedPixels = 0;
  std::uint64_t allocatedBytes = 0;
};

// Device memory of a match: 24 bytes per pixel and two large buffers.
constexpr std::uint64_t gpuBytesPerPixel = 24;
constexpr std::uint64_t gpuPreallocationBytesPerPixel = 280;

// setLimits with preallocate: throws qzimage::GPUMemoryAllocationException
// for a resolution of 0.
void checkPreallocationResolution(std::uint64_t maxPixels);

// Bytes of each large buffer when pre-allocating for the limits; throws
// qzimage::GPUMemoryAllocationException when maxMemory is below the need of
// the smallest range.
std::uint64_t preallocationBytes(std::uint64_t maxPixels, std::uint64_t maxMemory);

// Largest disparity count a width x height match may use under the limits.
int maximumDisparityRangeGPU(std::uint64_t maxPixels, std::uint64_t maxMemory, long width, long height);

// What mallocTmp does with the buffers.
struct GpuBufferPlan
{
  enum Action
  {
    keep,        // the current buffers serve
    allocate,    // release and allocate pixels / bytes
    fail,        // throw the message, buffers kept
    releaseFail  // release the buffers, then throw the message
  };

  Action action;
  std::uint64_t pixels;
  std::uint64_t bytes;  // per large buffer
  std::string message;
};

GpuBufferPlan planGpuBuffers(const GpuBufferState& state, long width, long height, int words, bool keepLarger);

}
