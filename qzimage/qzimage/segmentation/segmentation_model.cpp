// Host model of the segmentation kernels: the same per-pixel rules, run one
// pixel after another (one of the orders the device may take).
#include <qzimage/segmentation/segmentation_gpu.h>
#include <qzimage/segmentation/segmentationpixel.h>
#include <qzimage/gpu/gpu.h>

#include <cstddef>

namespace qzimage
{

namespace
{

// Separate read and write suffice in a single thread. The old value must be returned:
// uniteLabels() is done when it equals the root just linked, and otherwise goes on from it.
struct HostAtomicMin
{
  unsigned int operator()(unsigned int* address, unsigned int value) const
  {
    const unsigned int old = *address;
    if (value < old)
    {
      *address = value;
    }
    return old;
  }
};

std::size_t pixelCount(int width, int height)
{
  // Widening before multiplying matters: 50000 x 50000 is 2500000000, more than a 32-bit int
  // holds.
  return width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
}

}

void segmentHost(unsigned int* labels, const float* disparity, int width, int height, float maxDiff)
{
  const std::size_t n = pixelCount(width, height);
  // uniteLabels() follows links from both pixels, so entries must be valid roots before the first
  // merge.
  for (std::size_t i = 0; i < n; i++)
  {
    labels[i] = static_cast<unsigned int>(i);
  }
  for (int y = 0; y < height; y++)
  {
    for (int x = 0; x < width; x++)
    {
      mergePixelAt(labels, disparity, width, x, y, maxDiff, HostAtomicMin());
    }
  }
  // In rising order the entry that labels[i] links to is already flattened, which keeps searches
  // short. With maxDiff 0 the rows 1 1 and 7 7 end as 0 0 and 2 2.
  for (std::size_t i = 0; i < n; i++)
  {
    labels[i] = findLabelRoot(labels, static_cast<unsigned int>(i));
  }
}

void getSegmentSizeHost(unsigned int* sizes, unsigned long count, const unsigned int* labels, int width, int height)
{
  for (unsigned long k = 0; k < count; k++)
  {
    sizes[k] = 0;
  }
  const std::size_t n = pixelCount(width, height);
  for (std::size_t i = 0; i < n; i++)
  {
    // Labels can reach width * height - 1. Those not below count are left out here, and
    // invalidateSmallSegmentPixel() leaves their pixels unchanged.
    if (labels[i] < count)
    {
      sizes[labels[i]]++;
    }
  }
}

void invalidateSmallSegmentsHost(float* disparity, float* confidence, float* error, const unsigned int* labels,
                                 int width, int height, const unsigned int* sizes, unsigned long count, int minSize)
{
  const std::size_t n = pixelCount(width, height);
  for (std::size_t i = 0; i < n; i++)
  {
    invalidateSmallSegmentPixel(i, disparity, confidence, error, labels, sizes, count, minSize);
  }
}

#ifndef QZ_WITH_CUDA

// Without QZ_WITH_CUDA the launchers are still defined, so callers link; their arguments are not
// used.
void segmentGPU(unsigned int*, const float*, int, int, float, CUstream_st*)
{
  throwNoGPU();
}

void getSegmentSizeGPU(unsigned int*, unsigned long, const unsigned int*, int, int, CUstream_st*)
{
  throwNoGPU();
}

void invalidateSmallSegmentsGPU(float*, float*, float*, const unsigned int*, int, int, const unsigned int*,
                                unsigned long, int, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
