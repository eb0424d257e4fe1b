/*
 * Lays out an image pyramid in one device allocation and fills it with the reduce and expand
 * kernels. resize() plans the level sizes and gives each level its slice of the buffer. build()
 * then works from fine to coarse, and collapse() goes back from coarse to fine, undoing a
 * Laplacian build up to float rounding.
 */
#include <qzimage/gpu/gpupyramid.h>
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpuexception.h>
#include <qzimage/gpu/gpustream.h>
#include <qzimage/gpu/pyramidkernels.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qzimage
{

GpuPyramid::GpuPyramid(int width, int height, int d) : depth(0), buffer(nullptr)
{
  // If this throws, the destructor does not run; resize() has then already emptied the object, so
  // nothing leaks.
  resize(width, height, d);
}

GpuPyramid::~GpuPyramid()
{
  clear();
}

void GpuPyramid::clear()
{
  depth = 0;
  freeDeviceMemory(buffer);
  buffer = nullptr;
  levels.clear();
}

int getPyramidLevelCount(int width, int height)
{
  const int m = std::min(width, height);
  if (m <= 1)
  {
    return 0;
  }
  // Divides by ln 2 to get log2. For 640 x 480, log2(480) is about 8.9, which gives 8 levels, the
  // last of them 5 x 4.
  return static_cast<int>(std::floor(std::log(static_cast<double>(m)) / 0.6931471805599453));
}

std::vector<GpuPyramid::Level> GpuPyramid::planLevels(int width, int height)
{
  std::vector<Level> plan;
  const int n = getPyramidLevelCount(width, height);
  plan.reserve(n);
  Level level{width, height, nullptr};
  for (int i = 0; i < n; i++)
  {
    plan.push_back(level);
    // Halves are rounded up, as the reduction kernel does: 15 becomes 8.
    level.width = (level.width + 1) / 2;
    level.height = (level.height + 1) / 2;
  }
  return plan;
}

void GpuPyramid::resize(int width, int height, int d)
{
  if (!levels.empty() && levels[0].width == width && levels[0].height == height && depth == d)
  {
    return;
  }

  clear();
  if (width < 1 || height < 1 || d < 1)
  {
    return;
  }

  depth = d;
  std::vector<Level> plan = planLevels(width, height);
  if (plan.empty())
  {
    return;
  }

  // Sizes in 64 bits: a large image with many planes must not wrap into a
  // too small allocation.
  std::size_t total = 0;
  for (const Level& level : plan)
  {
    total += static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) *
             static_cast<std::size_t>(d);
  }

  float* p = static_cast<float*>(allocateDeviceMemory(total * sizeof(float)));
  if (p == nullptr)
  {
    // Also resets depth, which was set above, so that the object is consistently empty before the
    // throw.
    clear();
    throw GPUMemoryAllocationException("Allocation of image pyramid failed");
  }

  buffer = p;
  for (Level& level : plan)
  {
    // For 4 x 4 with one plane, the levels are 4 x 4 and 2 x 2: 20 floats in all, and level 1
    // starts at offset 16.
    level.data = p;
    p += static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) *
         static_cast<std::size_t>(d);
  }
  levels.swap(plan);
}

void GpuPyramid::build(const float* src, int width, int height, int d, bool laplacian, CUstream_st* stream)
{
  // If src is level 0 itself, the size and depth must be the current ones; otherwise this call
  // frees the memory src points to.
  resize(width, height, d);
  if (levels.empty())
  {
    return;
  }

  if (src != levels[0].data)
  {
    copyOnDevice(levels[0].data, src,
                 static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(d) *
                   sizeof(float),
                 stream);
  }

  for (std::size_t i = 1; i < levels.size(); i++)
  {
    const Level& fine = levels[i - 1];
    const Level& coarse = levels[i];
    convolveGaussReduceGPU(coarse.data, fine.data, fine.width, fine.height, depth, stream);
    if (laplacian)
    {
      convolveGaussExpandGPU(fine.data, fine.width, fine.height, coarse.data, coarse.width, coarse.height, depth,
                             gaussExpandSubtract, stream);
    }
  }
}

void GpuPyramid::buildGaussian(const float* src, int width, int height, int d, CUstream_st* stream)
{
  build(src, width, height, d, false, stream);
}

void GpuPyramid::buildLaplacian(const float* src, int width, int height, int d, CUstream_st* stream)
{
  build(src, width, height, d, true, stream);
}

void GpuPyramid::collapse(CUstream_st* stream)
{
  // The test comes before the decrement: 3 levels give i = 2, then 1, and 0 or 1 levels give no
  // pass. Coarsest first, because each level must be reconstructed before it is expanded into the
  // finer one.
  for (std::size_t i = levels.size(); i-- > 1;)
  {
    const Level& fine = levels[i - 1];
    const Level& coarse = levels[i];
    convolveGaussExpandGPU(fine.data, fine.width, fine.height, coarse.data, coarse.width, coarse.height, depth,
                           gaussExpandAdd, stream);
  }
}

}
