// Host model of the GPU matcher's kernels: the same per-element rules and
// the same path code, with the 32 lanes of a warp run in lockstep.
#include <qzstereo/sgmgpu/sgmgpu_kernels.h>
#include <qzstereo/sgmgpu/sgmgpupath.h>
#include <qzstereo/sgmgpu/sgmgpuwarp.h>

#include <qzimage/gpu/gpu.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qzstereo
{

// Computes on the CPU what the matcher's kernels compute, pixel by pixel or path by path.
// Aggregation leaves sums, path winners and a disparity index per pixel; confidence, left-right
// check and sub-pixel refinement then work on these in that order, since the check weighs matches
// by confidence and needs indices to which minDisparity has not been added. Filling writes to
// separate planes. Builds without CUDA also get launchers that only throw.
float meanGradientHost(const unsigned char* image, int w, int h)
{
  // Blocks of 32 columns; horizontal differences only inside a block.
  float mean = 0.0f;
  for (int x0 = 0; x0 < w; x0 += 32)
  {
    unsigned int s = 0;
    // The last column is left out: for w = 40 the second block covers columns 32 to 38, and column
    // 32 adds vertical differences only.
    for (int x = x0; x < x0 + 32 && x + 1 < w; x++)
    {
      for (int y = 1; y < h; y++)
      {
        const int v = image[static_cast<long>(y) * w + x];
        s += static_cast<unsigned int>(std::abs(image[static_cast<long>(y - 1) * w + x] - v));
        if (x > x0)
        {
          s += static_cast<unsigned int>(std::abs(image[static_cast<long>(y) * w + x - 1] - v));
        }
      }
    }
    // The divisor belongs to the whole image, not the block, so the block values add up to the
    // image mean.
    mean += static_cast<float>(s) / static_cast<float>((h - 1) * (w - 1));
  }
  return mean;
}

void aggregatePathsHost(unsigned int* sum, unsigned short* winners, float* disparity, const unsigned int* cost,
                        const unsigned char* image, int w, int h, int words, unsigned char P1, unsigned short P2)
{
  HostWarp warp;
  std::vector<unsigned int> rows(pathRowWords(words));
  const unsigned long n = static_cast<unsigned long>(w) * h;
  for (int r = 0; r < pathDirections; r++)
  {
    const PathArguments a = makePathArguments(sum, winners + r * n, disparity, cost, image, w, h, words, P1, P2);
    // Down is direction 0 and stores, so the sums need no clearing; Up is the last and selects
    // once all eight directions are in.
    const PathSumMode mode = r == pathDown ? pathStore : r == pathUp ? pathAddSelect : pathAdd;
    const int paths = pathCount(r, w, h);
    for (int k = 0; k < paths; k++)
    {
      aggregatePath(warp, rows.data(), a, r, k, mode);
    }
  }
}

void getConfHost(float* confidence, const float* disparity, const unsigned short* winners, int w, int h)
{
  const unsigned long n = static_cast<unsigned long>(w) * h;
  for (unsigned long p = 0; p < n; p++)
  {
    confidence[p] = pathConfidence(disparity[p], winners, n, p);
  }
}

void checkLeftRightHost(float* confidence, float* disparity, unsigned int* remap, int w, int h, int disparities,
                        int leftBorder)
{
  // The buffer still holds matching costs, which would win the maximum below; 0 loses to every
  // real entry.
  std::fill(remap, remap + (static_cast<unsigned long>(w) + disparities) * h, 0u);
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      // Confidence sits in the high bits, so the maximum keeps the most confident match: 0.75 with
      // index 10 gives 192 * 65536 + 10. All entries have to be in before the first pixel is
      // tested.
      remapPixel(confidence, disparity, w, disparities, x, y,
                 [remap](unsigned long cell, unsigned int value) { remap[cell] = std::max(remap[cell], value); });
    }
  }
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      const unsigned long p = static_cast<unsigned long>(y) * w + x;
      // For index 10 a cell holding 11 passes and one holding 12 fails, being more than 1.5 away.
      if (!isConsistent(disparity[p], remap, w, disparities, x, y, leftBorder))
      {
        disparity[p] = INFINITY;
        // Confidence 0 is what marks a pixel for fillPixel.
        confidence[p] = 0.0f;
      }
    }
  }
}

void getSubPixelDispHost(float* disparity, const unsigned char* sum, int w, int h, int disparities,
                         float minDisparity)
{
  const unsigned long n = static_cast<unsigned long>(w) * h;
  for (unsigned long p = 0; p < n; p++)
  {
    // Infinity passes through unchanged. Index 10 with sums 20, 10, 30 at 9, 10, 11 becomes 9.625
    // before minDisparity is added.
    disparity[p] = subPixelDisparity(disparity[p], sum + p * disparities, disparities, minDisparity);
  }
}

void fillDispHost(float* resultConfidence, float* resultDisparity, const float* confidence, const float* disparity,
                  int w, int h)
{
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      const unsigned long p = static_cast<unsigned long>(y) * w + x;
      // Reads only the input planes, so a filled pixel never serves as a neighbour for the next
      // one.
      const FilledPixel f = fillPixel(confidence, disparity, w, h, x, y);
      resultDisparity[p] = f.disparity;
      resultConfidence[p] = f.confidence;
    }
  }
}

#ifndef QZ_WITH_CUDA

void meanGradientGPU(float*, const unsigned char*, int, int, CUstream_st*)
{
  qzimage::throwNoGPU();
}

void aggregatePathsGPU(unsigned int*, unsigned short*, float*, const unsigned int*, const unsigned char*, int, int,
                       int, unsigned char, unsigned short, int, CUstream_st*)
{
  qzimage::throwNoGPU();
}

void getConfGPU(float*, const float*, const unsigned short*, int, int, int, CUstream_st*)
{
  qzimage::throwNoGPU();
}

void checkLeftRightGPU(float*, float*, unsigned int*, int, int, int, int, int, CUstream_st*)
{
  qzimage::throwNoGPU();
}

void getSubPixelDispGPU(float*, const unsigned char*, int, int, int, float, int, CUstream_st*)
{
  qzimage::throwNoGPU();
}

void fillDispGPU(float*, float*, const float*, const float*, int, int, int, CUstream_st*)
{
  qzimage::throwNoGPU();
}

#endif

}
