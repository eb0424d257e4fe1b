#include <qzimage/gpu/gpupyramid.h>
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpuexception.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qzimage
{

GpuPyramid::GpuPyramid(int width, int height, int d) : depth(0), buffer(nullptr)
{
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

std::vector<GpuPyramid::Level> GpuPyramid::planLevels(int width, int height)
{
  std::vector<Level> plan;
  const int m = std::min(width, height);
  if (m <= 1)
  {
    return plan;
  }

  const int n = static_cast<int>(std::floor(std::log(static_cast<double>(m)) / 0.6931471805599453));
  plan.reserve(n);
  Level level{width, height, nullptr};
  for (int i = 0; i < n; i++)
  {
    plan.push_back(level);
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
    clear();
    throw GPUMemoryAllocationException("Allocation of image pyramid failed");
  }

  buffer = p;
  for (Level& level : plan)
  {
    level.data = p;
    p += static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) *
         static_cast<std::size_t>(d);
  }
  levels.swap(plan);
}

}
