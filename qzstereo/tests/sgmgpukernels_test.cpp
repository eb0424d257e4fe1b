// Per-element rules of the GPU matcher and the host model of its kernels
// (the 32 lanes of a warp in lockstep).
#include <qzstereo/sgmgpu/sgmgpu_kernels.h>
#include <qzstereo/sgmgpu/sgmgpupath.h>
#include <qzstereo/sgmgpu/sgmgpupixel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{

using namespace qzstereo;

constexpr float inf = INFINITY;

TEST(SgmGpuBytes, SaturationAndPacking)
{
  EXPECT_EQ(setPackedU8(7), 0x07070707u);
  EXPECT_EQ(addPackedU8(0x01FF80C8u, 0x01016464u), 0x02FFE4FFu);
  EXPECT_EQ(minPackedU8(0x10203040u, 0x40302010u), 0x10202010u);
  EXPECT_EQ(subPackedU8(0x05050505u, 0x06020502u), 0x00030003u);
  EXPECT_EQ(minByte(0x09070805u), 5u);
  EXPECT_EQ(lastZeroIndex(0x00010000u, 2), 11u);
  EXPECT_EQ(lastZeroIndex(0x01010101u, 2), noDisparityIndex);
}

TEST(SgmGpuBytes, AdaptiveP2AndStep)
{
  EXPECT_EQ(adaptP2GPU(100, 50, 50), 100u);  // no difference: divided by 1
  EXPECT_EQ(adaptP2GPU(100, 50, 53), 33u);
  EXPECT_EQ(adaptP2GPU(100, 53, 50), 33u);
  EXPECT_EQ(adaptP2GPU(1000, 0, 1), 255u);   // at most 255

  // Predecessor bytes 0, 5, 40, 2 in word 0 (guards 255 around): P1 3, P2' 10.
  const unsigned int previous = 0x02280500u;
  EXPECT_EQ(stepPathWord(pathGuardWord, previous, pathGuardWord, 0, setPackedU8(3), setPackedU8(10)), 0x02050300u);
  // Neighbours across word boundaries come from the adjacent words.
  EXPECT_EQ(stepPathWord(0x00FFFFFFu, 0xFFFFFFFFu, 0xFFFFFF00u, 0, setPackedU8(1), setPackedU8(200)), 0x01C8C801u);
  // Saturation: 250 + cost 10 stays 255.
  EXPECT_EQ(stepPathWord(pathGuardWord, setPackedU8(250), pathGuardWord, setPackedU8(10), setPackedU8(20),
                         setPackedU8(255)),
            0xFFFFFFFFu);
}

// Path winner (winner plane 0) and selected disparity of a single pixel
// whose cost vector has zeros exactly at the given indices (5 elsewhere).
struct OnePixel
{
  unsigned short winner;
  float disparity;
};

OnePixel matchOnePixel(const std::vector<int>& zeros, int words = 32, int fill = 5)
{
  std::vector<unsigned char> bytes(4 * words, static_cast<unsigned char>(fill));
  for (int z : zeros)
  {
    bytes[z] = 0;
  }
  std::vector<unsigned int> cost(words), sum(words);
  for (int i = 0; i < words; i++)
  {
    cost[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 | static_cast<unsigned>(bytes[4 * i + 3]) << 24;
  }
  std::vector<unsigned short> winners(8);
  float disparity = -1.0f;
  const unsigned char image = 0;
  aggregatePathsHost(sum.data(), winners.data(), &disparity, cost.data(), &image, 1, 1, words, 3, 10);
  for (int r = 1; r < 8; r++)
  {
    EXPECT_EQ(winners[r], winners[0]);
  }
  return {winners[0], disparity};
}

TEST(SgmGpuSelection, TieRulesOfPathAndSelection)
{
  struct Case
  {
    std::vector<int> zeros;
    unsigned short winner;
    float selected;
  };
  const Case cases[] = {
    {{0, 1}, 1, 0.0f},
    {{4, 64}, 4, 64.0f},
    {{1, 2}, 2, 2.0f},
    {{3}, 3, 3.0f},
    {{0, 2}, 2, 0.0f},
    {{1, 3}, 3, 1.0f},
    {{5, 37}, 5, 5.0f},      // two lanes
    {{127}, 127, inf},       // the largest index is invalid
    {{126, 127}, 127, 126.0f},
  };
  for (const Case& c : cases)
  {
    const OnePixel r = matchOnePixel(c.zeros);
    EXPECT_EQ(r.winner, c.winner) << c.zeros[0];
    EXPECT_EQ(r.disparity, c.selected) << c.zeros[0];
  }
  // Lane 1 holds words 1 and 33 of 64: the path takes the later word, the
  // selection the first word reaching the minimum.
  const OnePixel r = matchOnePixel({5, 133}, 64);
  EXPECT_EQ(r.winner, 133);
  EXPECT_EQ(r.disparity, 5.0f);
}

TEST(SgmGpuSelection, SaturatedSumsAreInvalid)
{
  EXPECT_EQ(selectedDisparity({255, 3}, 128), inf);
  EXPECT_EQ(selectedDisparity({0, 127}, 128), inf);
  EXPECT_EQ(selectedDisparity({254, 126}, 128), 126.0f);
  // Eight paths of 40 each saturate at 255 but keep their zero.
  const OnePixel r = matchOnePixel({9}, 32, 40);
  EXPECT_EQ(r.disparity, 9.0f);
}

// A small random volume on a few rows: the eight directions cover every
// pixel once each, and the sum stays the saturated total of the paths.
TEST(SgmGpuAggregation, DirectionsCoverEveryPixel)
{
  const int w = 7, h = 5;
  for (int r = 0; r < pathDirections; r++)
  {
    std::vector<int> seen(w * h, 0);
    for (int k = 0; k < pathCount(r, w, h); k++)
    {
      const PathStart s = pathStart(r, k, w, h);
      EXPECT_TRUE(s.x >= 0 && s.x < w && s.y >= 0 && s.y < h) << r << " " << k;
      // The pixel before the start lies outside the image.
      const int bx = s.x - s.dx, by = s.y - s.dy;
      EXPECT_FALSE(bx >= 0 && bx < w && by >= 0 && by < h) << r << " " << k;
      for (int x = s.x, y = s.y; x >= 0 && x < w && y >= 0 && y < h; x += s.dx, y += s.dy)
      {
        seen[y * w + x]++;
      }
    }
    for (int c : seen)
    {
      EXPECT_EQ(c, 1) << "direction " << r;
    }
  }
}

TEST(SgmGpuAggregation, UniformImageKeepsEachPixelsCost)
{
  // P2 of 0 makes every step 0: each path cost is the pixel's own normalised cost.
  const int w = 4, h = 3, W = 32;
  std::vector<unsigned int> cost(w * h * W), sum(w * h * W);
  for (size_t i = 0; i < cost.size(); i++)
  {
    cost[i] = setPackedU8(static_cast<unsigned int>((i * 7) % 20 + 1));
  }
  cost[5 * W + 3] = 0x00000001u;
  std::vector<unsigned char> image(w * h, 77);
  std::vector<unsigned short> winners(8 * w * h);
  std::vector<float> disparity(w * h);
  aggregatePathsHost(sum.data(), winners.data(), disparity.data(), cost.data(), image.data(), w, h, W, 5, 0);
  for (int p = 0; p < w * h; p++)
  {
    unsigned int m = 255;
    for (int i = 0; i < W; i++)
    {
      m = std::min(m, minByte(cost[p * W + i]));
    }
    for (int i = 0; i < W; i++)
    {
      const unsigned int L = subPackedU8(cost[p * W + i], setPackedU8(m));
      unsigned int expected = 0;
      for (int r = 0; r < 8; r++)
      {
        expected = addPackedU8(expected, L);
      }
      ASSERT_EQ(sum[p * W + i], expected) << p << " " << i;
    }
  }
  EXPECT_EQ(winners[5], 15);   // word 3, bytes 1 ... 3 zero: the highest
  EXPECT_EQ(disparity[5], 14.0f);  // positions 0 and 2 before 1 and 3 on equal sums
}

TEST(SgmGpuGradient, MeanGradient)
{
  std::vector<unsigned char> uniform(40 * 3, 9);
  EXPECT_EQ(meanGradientHost(uniform.data(), 40, 3), 0.0f);
  EXPECT_TRUE(std::isnan(meanGradientHost(uniform.data(), 40, 1)));
  EXPECT_TRUE(std::isnan(meanGradientHost(uniform.data(), 1, 40)));

  // A step between columns 31 and 32 is not seen; one between 30 and 31 is.
  std::vector<unsigned char> image(40 * 2);
  for (int y = 0; y < 2; y++)
  {
    for (int x = 0; x < 40; x++)
    {
      image[y * 40 + x] = x >= 32 ? 100 : 0;
    }
  }
  EXPECT_EQ(meanGradientHost(image.data(), 40, 2), 0.0f);
  for (int y = 0; y < 2; y++)
  {
    for (int x = 0; x < 40; x++)
    {
      image[y * 40 + x] = x >= 31 ? 100 : 0;
    }
  }
  EXPECT_FLOAT_EQ(meanGradientHost(image.data(), 40, 2), 100.0f / 39.0f);
}

TEST(SgmGpuRefine, Confidence)
{
  const unsigned long n = 3;
  std::vector<unsigned short> winners(8 * n);
  for (int r = 0; r < 8; r++)
  {
    winners[r * n + 0] = static_cast<unsigned short>(10 + (r % 3) - 1);  // 9, 10, 11
    winners[r * n + 1] = static_cast<unsigned short>(r < 3 ? 20 : 30);
    winners[r * n + 2] = 0;
  }
  EXPECT_EQ(pathConfidence(10.0f, winners.data(), n, 0), 1.0f);
  EXPECT_EQ(pathConfidence(20.0f, winners.data(), n, 1), 0.5f + 3 * 0.0625f);
  EXPECT_EQ(pathConfidence(50.0f, winners.data(), n, 1), 0.5f);
  EXPECT_EQ(pathConfidence(inf, winners.data(), n, 2), 0.5f);
}

TEST(SgmGpuRefine, SubPixel)
{
  struct Case
  {
    int i;
    unsigned char below, centre, above;
    float expected;
  };
  const Case cases[] = {
    {5, 9, 5, 5, 5.5f},
    {5, 5, 5, 9, 4.5f},
    {5, 7, 5, 7, 5.0f},
    {5, 6, 5, 9, 4.53125f},   // q = 1/4: q^2/2 = 1/32 above i - 0.5
  };
  for (const Case& c : cases)
  {
    std::vector<unsigned char> sums(128, 50);
    sums[c.i - 1] = c.below;
    sums[c.i] = c.centre;
    sums[c.i + 1] = c.above;
    EXPECT_EQ(subPixelDisparity(static_cast<float>(c.i), sums.data(), 128, 0.0f), c.expected);
    EXPECT_EQ(subPixelDisparity(static_cast<float>(c.i), sums.data(), 128, -3.0f), c.expected - 3.0f);
  }
  std::vector<unsigned char> sums(128, 50);
  EXPECT_EQ(subPixelDisparity(0.0f, sums.data(), 128, 7.0f), 7.0f);  // index 0 is not refined
  EXPECT_EQ(subPixelDisparity(inf, sums.data(), 128, 7.0f), inf);
  EXPECT_EQ(subPixelDisparity(128.0f, sums.data(), 128, 7.0f), 128.0f);
}

// Remap check on one row: disparities and confidences per column.
struct Row
{
  std::vector<float> d, c;
};

Row checkRow(Row row, int D, int border)
{
  const int w = static_cast<int>(row.d.size());
  std::vector<unsigned int> remap((w + D) * 1);
  checkLeftRightHost(row.c.data(), row.d.data(), remap.data(), w, 1, D, border);
  return row;
}

TEST(SgmGpuRefine, LeftRightRemap)
{
  const int D = 128;
  // Constant disparity 2: consistent beyond the border only.
  Row r = checkRow({std::vector<float>(30, 2.0f), std::vector<float>(30, 0.75f)}, D, 16);
  for (int x = 0; x < 30; x++)
  {
    EXPECT_EQ(r.d[x], x <= 16 ? inf : 2.0f) << x;
    EXPECT_EQ(r.c[x], x <= 16 ? 0.0f : 0.75f) << x;
  }

  // Columns 20 and 21 map to one right column (disparities 0 and 1); the
  // higher confidence defines the cell, so the other fails when they differ
  // by more than 1.5.
  std::vector<unsigned int> remap(2 * (24 + D));
  std::vector<float> d(48, inf), c(48, 0.5f);
  d[20] = 1.0f; c[20] = 0.6f;  // right column 19
  d[22] = 3.0f; c[22] = 0.9f;  // right column 19
  d[24 + 20] = 1.0f; c[24 + 20] = 0.9f;  // equal confidence: the larger disparity
  d[24 + 22] = 3.0f; c[24 + 22] = 0.9f;
  checkLeftRightHost(c.data(), d.data(), remap.data(), 24, 2, D, 0);
  EXPECT_EQ(remap[20 + D - 1] & 0xFFFF, 3u);
  EXPECT_EQ(remap[20 + D - 1] >> 16, 230u);  // nearest(0.9 * 256)
  EXPECT_EQ(d[20], inf);
  EXPECT_EQ(d[22], 3.0f);
  EXPECT_EQ(remap[(24 + D) + 20 + D - 1] & 0xFFFF, 3u);
  EXPECT_EQ(d[24 + 20], inf);
  EXPECT_EQ(d[24 + 22], 3.0f);
}

TEST(SgmGpuRefine, ConsistencyBoundAndGapClosing)
{
  const int D = 128, w = 8;
  std::vector<unsigned int> remap(w + D, 0);
  // The cell of right column 5 - 2 = 3.
  remap[5 + D - 2] = 2u;
  EXPECT_TRUE(isConsistent(2.0f, remap.data(), w, D, 5, 0, 0));
  remap[5 + D - 2] = 3u;
  EXPECT_TRUE(isConsistent(2.0f, remap.data(), w, D, 5, 0, 0));
  remap[5 + D - 2] = 4u;  // nearest(2.4) = 2, |2.4 - 4| = 1.6
  EXPECT_FALSE(isConsistent(2.4f, remap.data(), w, D, 5, 0, 0));
  remap[5 + D - 2] = 0u;  // an empty cell reads 0: |1.5 - 0| keeps, the next float fails
  EXPECT_TRUE(isConsistent(1.5f, remap.data(), w, D, 5, 0, 0));
  EXPECT_FALSE(isConsistent(std::nextafter(1.5f, 2.0f), remap.data(), w, D, 5, 0, 0));
  EXPECT_FALSE(isConsistent(inf, remap.data(), w, D, 5, 0, 0));
  EXPECT_FALSE(isConsistent(std::nanf(""), remap.data(), w, D, 5, 0, 0));
  EXPECT_FALSE(isConsistent(2.0f, remap.data(), w, D, 5, 0, 5));  // border column

  // Left neighbour one disparity higher: the unmapped right column between
  // them gets nearest(d + 0.5) (the even one) with the mean confidence.
  std::vector<unsigned int> cells(w + D, 0);
  std::vector<float> d = {inf, inf, inf, 4.0f, 3.0f, inf, inf, inf};
  std::vector<float> c = {0, 0, 0, 1.0f, 0.5f, 0, 0, 0};
  for (int x = 0; x < w; x++)
  {
    remapPixel(c.data(), d.data(), w, D, x, 0,
               [&](unsigned long cell, unsigned int v) { cells[cell] = std::max(cells[cell], v); });
  }
  EXPECT_EQ(cells[4 + D - 3], (128u << 16) | 3u);  // right column 1
  EXPECT_EQ(cells[4 + D - 3 - 1], (192u << 16) | 4u);  // right column 0: nearest(3.5) = 4
  EXPECT_EQ(cells[3 + D - 4], (256u << 16) | 4u);  // right column -1
}

TEST(SgmGpuRefine, FillSinglePixels)
{
  struct Case
  {
    float left, right, up, down;
    float cl, cr, cu, cd;
    float d, c;
  };
  const Case cases[] = {
    {10, 12, inf, inf, 0.5f, 1.0f, 0, 0, 11.0f, 0.75f},
    {10, 12.5f, inf, inf, 0.5f, 1.0f, 0, 0, inf, 0.0f},
    {10, 12.5f, 20, 21, 0.5f, 1.0f, 0.5f, 0.5f, 20.5f, 0.5f},
    {10, 12, 14, 16, 0.5f, 1.0f, 1.0f, 0.5f, 13.0f, 0.75f},
    {10, 12, inf, inf, 0.5f, 0.0f, 0, 0, inf, 0.0f},
  };
  for (const Case& k : cases)
  {
    std::vector<float> d(9, inf), c(9, 0.0f), rd(9), rc(9);
    d[3] = k.left; d[5] = k.right; d[1] = k.up; d[7] = k.down;
    c[3] = k.cl; c[5] = k.cr; c[1] = k.cu; c[7] = k.cd;
    fillDispHost(rc.data(), rd.data(), c.data(), d.data(), 3, 3);
    EXPECT_EQ(rd[4], k.d) << k.left << " " << k.right;
    EXPECT_EQ(rc[4], k.c) << k.left << " " << k.right;
  }

  // Border pixels are never filled, and filled values do not feed others.
  std::vector<float> d = {inf, 5, inf, 5, inf, 5, inf, 5, inf, 5};
  std::vector<float> c = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  std::vector<float> rd(10), rc(10);
  fillDispHost(rc.data(), rd.data(), c.data(), d.data(), 10, 1);
  EXPECT_EQ(rd, d);
  EXPECT_EQ(rc, c);
}

TEST(SgmGpuRefine, ErrorPlane)
{
  EXPECT_EQ(resultError(3.0f), 0.5f);
  EXPECT_EQ(resultError(-FLT_MAX), 0.5f);
  EXPECT_EQ(resultError(inf), 0.0f);
  EXPECT_EQ(resultError(-inf), 0.0f);
  EXPECT_EQ(resultError(std::nanf("")), 0.0f);
}

}
