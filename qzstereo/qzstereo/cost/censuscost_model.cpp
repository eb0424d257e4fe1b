// Window arithmetic of the GPU census cost and a host model of its kernels.
#include <qzstereo/cost/censuscost_gpu.h>
#include <qzstereo/cost/censuscostpixel.h>

#include <qzimage/census/census.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/exception.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qzstereo
{

namespace
{

// Window of the image with columns outside it set to 0, widened to 16 bits.
gimage::Image<unsigned short> windowImage(const CostImage& image, long x0, long width, long y0, long height)
{
  gimage::Image<unsigned short> w(width, height, 1);
  for (long y = 0; y < height; y++)
  {
    for (long x = 0; x < width; x++)
    {
      const long u = x0 + x;
      unsigned short v = 0;
      if (u >= 0 && u < image.width)
      {
        const long i = (y0 + y) * image.width + u;
        v = image.data8 != nullptr ? image.data8[i] : image.data16[i];
      }
      w[0][y][x] = v;
    }
  }
  return w;
}

}

CostWindows getCostWindows(int side, long x, long width, int disparities, int minDisparity, long imageWidth)
{
  CostWindows w;
  if (side == 0)
  {
    w.leftStart = x;
    w.leftWidth = width;
    w.rightStart = std::max(0L, x - disparities - minDisparity);
    w.rightWidth = std::max(0L, x + width - minDisparity) - w.rightStart;
  }
  else
  {
    w.rightStart = x;
    w.rightWidth = width;
    w.leftStart = std::min(x + minDisparity, imageWidth - 1);
    w.leftWidth = std::min(imageWidth, x + imageWidth + disparities + minDisparity) - w.leftStart;
  }
  return w;
}

void checkCostWindow(const CostImage& reference, long x, long y, long width, long height)
{
  if (width < 1 || height < 1 || x < 0 || y < 0 || x + width > reference.width || y + height > reference.height)
  {
    throw gutil::InvalidArgumentException("Window (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                                          std::to_string(width) + "x" + std::to_string(height) +
                                          ") is not inside the image of " + std::to_string(reference.width) + "x" +
                                          std::to_string(reference.height));
  }
}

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
        const int limit = costStripLimitL(x0, d, widthLeft, widthRight);
        for (int j = 0; j < limit; j++)
        {
          strip[j] = censusRight[row * widthRight + costStripColumnL(x0, j, d, widthLeft, widthRight)];
        }
      }
      else
      {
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
            const int e = side == 0 ? costStripEntryL(x, x0, d, 4 * w + j) : costStripEntryR(x, x0, 4 * w + j);
            b[j] = censusDistance(c, strip[e]);
          }
          cost[(static_cast<long>(row) * width + x) * words + w] = packCosts(b[0], b[1], b[2], b[3]);
        }
      }
    }
  }
}

void computeCensusCostHost(int side, unsigned int* cost, const CostImage& left, const CostImage& right, long x,
                           long y, long width, long height, int words, int minDisparity)
{
  checkCostWindow(side == 0 ? left : right, x, y, width, height);
  const CostWindows w = getCostWindows(side, x, width, 4 * words, minDisparity, left.width);
  if (w.leftWidth < 1 || w.rightWidth < 1)
  {
    throw gutil::InvalidArgumentException("The disparity range leaves no candidates in the other image");
  }

  gimage::Image<unsigned int> censusLeft, censusRight;
  qzimage::censusTransform(censusLeft, windowImage(left, w.leftStart, w.leftWidth, y, height));
  qzimage::censusTransform(censusRight, windowImage(right, w.rightStart, w.rightWidth, y, height));
  getRectCensusCostHost(side, cost, &censusLeft[0][0][0], &censusRight[0][0][0], static_cast<int>(w.leftWidth),
                        static_cast<int>(w.rightWidth), static_cast<int>(height), words);
}

#ifndef QZ_WITH_CUDA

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
