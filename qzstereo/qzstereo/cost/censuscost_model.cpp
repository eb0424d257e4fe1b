// Window arithmetic of the GPU census cost, a host model of its kernels and
// the host executor of its sequence.
#include <qzstereo/cost/censuscost_gpu.h>
#include <qzstereo/cost/censuscost_sequence.h>
#include <qzstereo/cost/censuscostpixel.h>

#include <qzimage/census/census.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/pixels/imageconvert.h>

#include <gutil/exception.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qzstereo
{

namespace
{

// The steps of the cost sequence on host memory, with the host references
// of the kernels.
class HostCostExecutor
{
  public:

    // Rounds up to whole words and adds one, so 5 bytes give 3 words and 0 bytes still give a
    // block. Word elements keep the memory aligned for both the codes and the 16-bit staging
    // image. The contents start uninitialised.
    void* allocate(std::size_t bytes)
    {
      blocks.emplace_back(new unsigned int[(bytes + 3) / 4 + 1]);
      return blocks.back().get();
    }

    void clear(void* target, std::size_t bytes) { std::memset(target, 0, bytes); }

    void upload2D(void* target, std::size_t targetPitch, const void* source, std::size_t sourcePitch,
                  std::size_t widthBytes, long rows)
    {
      copy2D(target, targetPitch, source, sourcePitch, widthBytes, rows);
    }

    // Copies row by row because the pitches may differ, as when one code per row is taken from a
    // wider census window. Source and target rows must not overlap.
    void copy2D(void* target, std::size_t targetPitch, const void* source, std::size_t sourcePitch,
                std::size_t widthBytes, long rows)
    {
      for (long r = 0; r < rows; r++)
      {
        std::memcpy(static_cast<unsigned char*>(target) + r * targetPitch,
                    static_cast<const unsigned char*>(source) + r * sourcePitch, widthBytes);
      }
    }

    void widen(unsigned short* target, const unsigned char* source, int width, int height)
    {
      qzimage::convertImage8To16(target, source, width, height);
    }

    void narrow(unsigned char* target, const unsigned short* source, int width, int height)
    {
      qzimage::convertImage16To8(target, source, width, height);
    }

    // Wraps both buffers as images of depth 1, so the codes land directly in the caller's memory.
    // The const_cast only serves the call of wrap; the image is the input.
    void census(unsigned int* codes, const unsigned short* image, int width, int height)
    {
      gimage::Image<unsigned short> in;
      gimage::Image<unsigned int> out;
      in.wrap(const_cast<unsigned short*>(image), width, height, 1);
      out.wrap(codes, width, height, 1);
      qzimage::censusTransform(out, in);
    }

    void rectCost(int side, unsigned int* cost, const unsigned int* censusLeft, const unsigned int* censusRight,
                  int widthLeft, int widthRight, int height, int words)
    {
      getRectCensusCostHost(side, cost, censusLeft, censusRight, widthLeft, widthRight, height, words);
    }

    // The host steps run synchronously, so there are no deferred failures to collect.
    void check() { }

  private:

    // Keeps the blocks until the executor is destroyed. Growing the vector moves only the owning
    // pointers, so addresses already handed out stay valid.
    std::vector<std::unique_ptr<unsigned int[]>> blocks;
};

}

CostWindows getCostWindows(int side, long x, long width, int disparities, int minDisparity, long imageWidth)
{
  CostWindows w;
  if (side == 0)
  {
    w.leftStart = x;
    w.leftWidth = width;
    // The right window reaches left by the disparity range and is cut at column 0. With x 100,
    // width 64, 32 disparities and minimum 0 it starts at 68 and has 96 columns. With minimum 200
    // both ends clamp to 0, and the resulting width 0 makes runCensusCost fall back to the first
    // right column.
    w.rightStart = std::max(0L, x - disparities - minDisparity);
    w.rightWidth = std::max(0L, x + width - minDisparity) - w.rightStart;
  }
  else
  {
    w.rightStart = x;
    w.rightWidth = width;
    // Stops at the last left column when the range begins beyond the image: x 600 with minimum 50
    // in a 640 column image gives 639, not 650.
    w.leftStart = std::min(x + minDisparity, imageWidth - 1);
    w.leftWidth = std::min(imageWidth, x + imageWidth + disparities + minDisparity) - w.leftStart;
  }
  return w;
}

void checkCostWindow(const CostImage& reference, long x, long y, long width, long height)
{
  // The window may end exactly at the image border: x 600 with width 40 fits a width of 640.
  if (width < 1 || height < 1 || x < 0 || y < 0 || x + width > reference.width || y + height > reference.height)
  {
    throw gutil::InvalidArgumentException("Window (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                                          std::to_string(width) + "x" + std::to_string(height) +
                                          ") is not inside the image of " + std::to_string(reference.width) + "x" +
                                          std::to_string(reference.height));
  }
}

// Works in blocks of 32 reference columns like the kernels, loading a strip of the other row once
// per block and taking all candidates from it. cost needs width * height * words values, with the
// words of one pixel next to each other.
void getRectCensusCostHost(int side, unsigned int* cost, const unsigned int* censusLeft,
                           const unsigned int* censusRight, int widthLeft, int widthRight, int height, int words)
{
  const int d = 4 * words;
  const int width = side == 0 ? widthLeft : widthRight;
  std::vector<unsigned int> strip(costStripLength(d));
  for (int row = 0; row < height; row++)
  {
    for (int x0 = 0; x0 < width; x0 += 32)
    {
      if (side == 0)
      {
        // Entries from limit on keep old values but are not read. With widths 40 and 50, 16
        // disparities and x0 32, the strip starts at right column 27 and limit is 23; the last
        // column, 39, reads entries 7 to 22, which are right columns 34 to 49.
        const int limit = costStripLimitL(x0, d, widthLeft, widthRight);
        for (int j = 0; j < limit; j++)
        {
          strip[j] = censusRight[row * widthRight + costStripColumnL(x0, j, d, widthLeft, widthRight)];
        }
      }
      else
      {
        // The whole strip can be filled here, since columns past the end repeat the last left
        // column.
        for (int j = 0; j < costStripLength(d); j++)
        {
          strip[j] = censusLeft[row * widthLeft + costStripColumnR(x0, j, widthLeft)];
        }
      }

      for (int x = x0; x < std::min(x0 + 32, width); x++)
      {
        const unsigned int c = side == 0 ? censusLeft[row * widthLeft + x] : censusRight[row * widthRight + x];
        for (int w = 0; w < words; w++)
        {
          unsigned int b[4];
          for (int j = 0; j < 4; j++)
          {
            // Rising disparity walks down the strip for a left reference and up for a right one.
            // For side 1, x0 32, x 35 and index 2 give entry 5, which is left column 37 unless
            // clamped.
            const int e = side == 0 ? costStripEntryL(x, x0, d, 4 * w + j) : costStripEntryR(x, x0, 4 * w + j);
            b[j] = censusDistance(c, strip[e]);
          }
          // A distance is at most 32 and fits its byte, so distances 3, 0, 32, 1 pack to
          // 0x01200003. The index is computed as long to hold large volumes.
          cost[(static_cast<long>(row) * width + x) * words + w] = packCosts(b[0], b[1], b[2], b[3]);
        }
      }
    }
  }
}

void computeCensusCostHost(int side, unsigned int* cost, const CostImage& left, const CostImage& right, long x,
                           long y, long width, long height, int words, int minDisparity, unsigned int* scratch,
                           unsigned long scratchWords)
{
  // Buffers allocated when scratch is missing or too small belong to this executor and go with it;
  // the result stays in the caller's cost.
  HostCostExecutor e;
  runCensusCost(e, side, cost, left, right, x, y, width, height, words, minDisparity, scratch, scratchWords);
}

void copyCensusImageHost(unsigned char* target, const CostImage& image, long x, long y, long width, long height)
{
  // Owns the staging image that a 16-bit source needs until the copy is done.
  HostCostExecutor e;
  runCensusImageCopy(e, target, image, x, y, width, height);
}

#ifndef QZ_WITH_CUDA

// Without CUDA the GPU entries keep their signatures, so callers still link, and each goes
// straight to throwNoGPU without touching its arguments.
void getRectCensusCostGPU(int, unsigned int*, const unsigned int*, const unsigned int*, int, int, int, int,
                          CUstream_st*)
{
  qzimage::throwNoGPU();
}

void computeCensusCostGPU(int, unsigned int*, const CostImage&, const CostImage&, long, long, long, long, int, int,
                          unsigned int*, unsigned long, CUstream_st*)
{
  qzimage::throwNoGPU();
}

void copyCensusImageGPU(unsigned char*, const CostImage&, long, long, long, long, CUstream_st*)
{
  qzimage::throwNoGPU();
}

#endif

}
