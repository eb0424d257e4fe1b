// Image pyramid in device memory: all levels in one allocation of floats,
// each level half the size of the one before, with depth planes per level.
#pragma once

#include <vector>

namespace qzimage
{

class GpuPyramid
{
  public:

    struct Level
    {
      int width;
      int height;
      float* data;  // width * height * depth floats, planes one after another
    };

    // Throws GPUMemoryAllocationException when the device memory cannot be
    // allocated; nothing is left allocated then.
    GpuPyramid(int width, int height, int depth);
    ~GpuPyramid();

    GpuPyramid(const GpuPyramid&) = delete;
    GpuPyramid& operator=(const GpuPyramid&) = delete;

    // Makes the pyramid fit the size. The same size keeps buffer and
    // contents; another size leaves the contents undefined. A failed
    // allocation leaves the pyramid empty and throws
    // GPUMemoryAllocationException.
    void resize(int width, int height, int depth);

    int getDepth() const { return depth; }
    float* getBuffer() const { return buffer; }
    int getLevelCount() const { return static_cast<int>(levels.size()); }
    const Level& getLevel(int i) const { return levels[i]; }

    // Level sizes for an image of width x height (data pointers null):
    // floor(log2(min(width, height))) levels, none when the shorter side is
    // 1 or less.
    static std::vector<Level> planLevels(int width, int height);

  private:

    void clear();

    int depth;
    float* buffer;
    std::vector<Level> levels;
};

}
