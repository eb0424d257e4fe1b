// Image pyramid in device memory: all levels in one allocation of floats,
// each level half the size of the one before, with depth planes per level.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <vector>

namespace qzimage
{

// Number of levels of a pyramid of an image of width x height:
// floor(log2(min(width, height))), none when the shorter side is 1 or less.
int getPyramidLevelCount(int width, int height);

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

    // Makes the pyramid the Gaussian pyramid of the dense image src (device
    // memory; may be level 0 itself): resize, copy into level 0, then each
    // level the reduction of the one before. Enqueued on the stream.
    void buildGaussian(const float* src, int width, int height, int depth, CUstream_st* stream);

    // The same, and every level but the last then has the expansion of the
    // next level subtracted (each level is reduced before it is changed).
    void buildLaplacian(const float* src, int width, int height, int depth, CUstream_st* stream);

    // Adds to every level, from the coarsest upwards, the expansion of the
    // next one, so that level 0 holds the reconstructed image. Nothing with
    // fewer than two levels.
    void collapse(CUstream_st* stream);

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
    void build(const float* src, int width, int height, int depth, bool laplacian, CUstream_st* stream);

    int depth;
    float* buffer;
    std::vector<Level> levels;
};

}
