/*
 * Exercises the CPU building blocks of exposure fusion one by one, from pyramid reduction and
 * expansion through weight measures, normalisation and blending to the conversion back to 8 bit.
 * Expected numbers are worked out by hand or come from a slow double precision reference. Exact
 * comparison is used where a result must come out bit for bit, a tolerance where float rounding
 * may differ. The later tests join the pieces: a Laplacian pyramid is built and collapsed again,
 * and a Gaussian pyramid level is compared with a single reduction.
 */
#include "hdrtestimages.h"

#include <qzimage/hdr/hdrfusioncpubase.h>
#include <qzimage/hdr/pyramidcpu.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using hdrtest::constantImage;
using hdrtest::makeImage;

namespace
{

// Reduction written out as the two-dimensional sum of the binomial kernel
// over clamped taps, in double precision.
double reduceReference(const gimage::Image<float>& in, int p, long x, long y)
{
  // The weights add up to 16/16, so a constant area keeps its value through the reduction.
  static const double k[5] = {1.0 / 16, 4.0 / 16, 6.0 / 16, 4.0 / 16, 1.0 / 16};
  // A tap outside the image reads the nearest border pixel. n must be at least 1.
  auto clamp = [](long i, long n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); };
  double s = 0.0;
  for (int j = -2; j <= 2; j++)
  {
    for (int i = -2; i <= 2; i++)
    {
      // Output pixel (x, y) is centred on input pixel (2x, 2y). With an input width of 5, output
      // column 2 reads columns 2 to 6, of which 5 and 6 are clamped to 4.
      s += k[i + 2] * k[j + 2] * in[p][clamp(2 * y + j, in.getHeight())][clamp(2 * x + i, in.getWidth())];
    }
  }
  return s;
}

gimage::Image<float> randomFloatImage(long w, long h, int planes)
{
  // A fixed function of the position, so each run sees the same pixels. The values go from -60 to
  // about 210 and so include negative ones.
  return makeImage<float>(w, h, planes, [](long x, long y, int p) {
    return static_cast<double>((x * 7919 + y * 104729 + p * 31337) % 1000) / 3.7 - 60.0;
  });
}

// Reaches the inherited records and their count, so that weights can be set and read without
// running a fusion on images.
class WeightState : public qzimage::HighDynamicRangeFusionCPUBase
{
  public:

    // Records with the given level-0 weights of one pixel each.
    void setWeights(const std::vector<float>& w)
    {
      data.clear();
      for (float v : w)
      {
        auto record = std::make_shared<Data>();
        record->weight.resize(1);
        record->weight[0].setSize(1, 1, 1);
        record->weight[0][0][0][0] = v;
        data.push_back(record);
      }
      // The count is held apart from data.size(), which lets setCount() lower it afterwards while
      // the records stay in place.
      count = w.size();
    }

    void setCount(uint64_t n) { count = n; }

    // Not limited by count, so a record that was left out of the normalisation can still be
    // inspected.
    float weight(size_t k) const { return data[k]->weight[0][0][0][0]; }
};

}

TEST(HdrPrimitives, ReductionSizesAndValues)
{
  // Each side n becomes (n + 1) / 2 in integer arithmetic: 5 gives 3, 4 gives 2 and 1 stays 1.
  const struct
  {
    long w, h, ow, oh;
  } cases[] = {{1, 1, 1, 1}, {5, 3, 3, 2}, {4, 2, 2, 1}, {2, 9, 1, 5}, {33, 17, 17, 9}};

  for (const auto& c : cases)
  {
    const gimage::Image<float> in = randomFloatImage(c.w, c.h, 2);
    gimage::Image<float> out;
    qzimage::convolveGaussReduceCPU(out, in);
    ASSERT_EQ(c.ow, out.getWidth()) << c.w << "x" << c.h;
    ASSERT_EQ(c.oh, out.getHeight());
    ASSERT_EQ(2, out.getDepth());
    for (int p = 0; p < 2; p++)
    {
      for (long y = 0; y < c.oh; y++)
      {
        for (long x = 0; x < c.ow; x++)
        {
          EXPECT_NEAR(reduceReference(in, p, x, y), out[p][y][x], 1e-3) << c.w << "x" << c.h << " " << x << "," << y;
        }
      }
    }
  }

  // With a single pixel all 25 clamped taps read the same value, and the result must be exactly
  // 42.5, not just close to it.
  const gimage::Image<float> one = constantImage<float>(1, 1, 1, 42.5);
  gimage::Image<float> out;
  qzimage::convolveGaussReduceCPU(out, one);
  EXPECT_EQ(42.5f, out[0][0][0]);

  const gimage::Image<float> flat = constantImage<float>(13, 7, 3, 100.0);
  qzimage::convolveGaussReduceCPU(out, flat);
  EXPECT_EQ(0.0, hdrtest::maxDifference(out, constantImage<float>(7, 4, 3, 100.0)));
}

TEST(HdrPrimitives, ReductionIntoAWrapperOfAnotherSizeThrows)
{
  float memory[4] = {1, 2, 3, 4};
  gimage::Image<float> out;
  // The 8 x 8 input needs a 4 x 4 output, but the wrapped memory has room for 2 x 2 only, so a
  // resize has to fail before anything is written.
  out.wrap(memory, 2, 2, 1);
  try
  {
    qzimage::convolveGaussReduceCPU(out, randomFloatImage(8, 8, 1));
    FAIL() << "no exception";
  }
  catch (const std::runtime_error& e)
  {
    EXPECT_STREQ("Cannot change size, because image is used as a wrapper", e.what());
  }
  EXPECT_EQ(1.0f, memory[0]);
}

TEST(HdrPrimitives, ExpansionRows)
{
  // The three rows differ by powers of ten, so a tap taken from the wrong row or column changes
  // the result visibly. Row c is the centre row and is passed between a and b.
  const float a[3] = {1, 2, 3}, c[3] = {10, 20, 30}, b[3] = {100, 200, 300};
  const float sentinel = -12345.0f;

  // Odd fine width 2n - 1: column 2n - 1 is never written.
  float row[6];
  for (float& v : row)
  {
    v = sentinel;
  }
  // Three coarse columns could fill six fine ones. A fine width of 5 must leave the sixth alone,
  // as writing it would run past the end of a real row.
  qzimage::convolveGaussExpandRow3CPU(row, 5, a, c, b, 3);
  EXPECT_EQ(sentinel, row[5]);
  qzimage::convolveGaussExpandRow2CPU(row, 5, a, b, 3);
  EXPECT_EQ(sentinel, row[5]);

  // Even/even taps: diagonal 0.0156248, edges 0.09375, centre 0.5625; the
  // odd column between j and j + 1: outer rows 1/16 each, centre 6/16 each.
  qzimage::convolveGaussExpandRow3CPU(row, 6, a, c, b, 3);
  // Fine column 2 lies on coarse column 1 and uses coarse columns 0 to 2: 6.3124 + 22.6875 + 11.25
  // is about 40.25.
  EXPECT_NEAR(0.0156248 * (1 + 3 + 100 + 300) + 0.09375 * (2 + 200 + 10 + 30) + 0.5625 * 20, row[2], 1e-4);
  // 303 / 16 + 180 / 16 = 30.1875.
  EXPECT_NEAR((1 + 2 + 100 + 200) / 16.0 + 6.0 * (10 + 20) / 16.0, row[1], 1e-4);
  // Even width: column 2n - 1 takes both taps from column n - 1.
  EXPECT_NEAR((3 + 3 + 300 + 300) / 16.0 + 6.0 * (30 + 30) / 16.0, row[5], 1e-4);

  // With two rows both count the same, so the expected values use the column sums 101, 202 and
  // 303. Column 2 gives 1616 / 16 = 101 and column 1 gives 303 / 4 = 75.75.
  qzimage::convolveGaussExpandRow2CPU(row, 6, a, b, 3);
  EXPECT_NEAR((101 + 6 * 202 + 303) / 16.0, row[2], 1e-4);
  EXPECT_NEAR((101 + 202) / 4.0, row[1], 1e-4);
  EXPECT_NEAR((303 + 303) / 4.0, row[5], 1e-4);
  // The left border repeats column 0.
  EXPECT_NEAR((101 + 6 * 101 + 202) / 16.0, row[0], 1e-4);
}

TEST(HdrPrimitives, ConstantExpandsToItselfButAtEvenEvenPositions)
{
  const float k[4] = {50, 50, 50, 50};
  float row[8];
  qzimage::convolveGaussExpandRow3CPU(row, 8, k, k, k, 4);
  for (int x = 0; x < 8; x++)
  {
    if (x % 2 == 0)
    {
      // The even/even taps add up to 4 * 0.0156248 + 4 * 0.09375 + 0.5625 = 0.9999992, slightly
      // less than 1. The test pins this down, so rounding the diagonal tap to 1/16 would change
      // results.
      EXPECT_FLOAT_EQ(50.0f * 0.9999992f, row[x]) << x;
    }
    else
    {
      EXPECT_FLOAT_EQ(50.0f, row[x]) << x;
    }
  }
  qzimage::convolveGaussExpandRow2CPU(row, 8, k, k, 4);
  for (int x = 0; x < 8; x++)
  {
    EXPECT_FLOAT_EQ(50.0f, row[x]) << x;
  }
}

TEST(HdrPrimitives, WeightMeasures)
{
  // Well-exposedness: 128 -> 129/128, 0 -> 1/128, 255 -> 2/128; the planes
  // of a pixel multiply.
  gimage::Image<unsigned char> grey(3, 1, 1);
  grey[0][0][0] = 128;
  grey[0][0][1] = 0;
  grey[0][0][2] = 255;
  // The measure multiplies into the existing weight, so the image has to start at 1 to show the
  // factor alone.
  gimage::Image<float> weight = constantImage<float>(3, 1, 1, 1.0);
  qzimage::HighDynamicRangeFusionCPUBase::mulWellExposednessWeightCPU(weight, grey);
  // The three results fit (129 - |v - 128|) / 128, which stays above 0 over the whole 8-bit range,
  // so a black or white pixel does not cancel the other measures.
  EXPECT_EQ(129.0f / 128, weight[0][0][0]);
  EXPECT_EQ(1.0f / 128, weight[0][0][1]);
  EXPECT_EQ(2.0f / 128, weight[0][0][2]);

  gimage::Image<unsigned char> colour(1, 1, 3);
  colour[0][0][0] = 128;
  colour[1][0][0] = 0;
  colour[2][0][0] = 255;
  // Starting from 2 shows that the old weight is kept as a factor.
  weight = constantImage<float>(1, 1, 1, 2.0);
  qzimage::HighDynamicRangeFusionCPUBase::mulWellExposednessWeightCPU(weight, colour);
  EXPECT_FLOAT_EQ(2.0f * 129 * 1 * 2 / (128.0f * 128 * 128), weight[0][0][0]);

  gimage::Image<unsigned short> wide(2, 1, 1);
  wide[0][0][0] = 32768;
  wide[0][0][1] = 0;
  weight = constantImage<float>(2, 1, 1, 1.0);
  qzimage::HighDynamicRangeFusionCPUBase::mulWellExposednessWeight16CPU(weight, wide);
  EXPECT_EQ(32769.0f / 32768, weight[0][0][0]);
  EXPECT_EQ(1.0f / 32768, weight[0][0][1]);

  // Contrast: |-51| / 255 = 0.2 for one plane; the mean of the planes for more.
  gimage::Image<float> lap = constantImage<float>(1, 1, 1, -51.0);
  // Unlike the mul functions this one sets the weight: the 2 x 1 image left from the previous
  // check is replaced by one pixel.
  qzimage::HighDynamicRangeFusionCPUBase::setContrastWeightCPU(weight, lap, 255.0f);
  EXPECT_FLOAT_EQ(0.2f, weight[0][0][0]);
  lap = makeImage<float>(1, 1, 3, [](long, long, int p) { return p == 0 ? 30.0 : -105.0; });
  qzimage::HighDynamicRangeFusionCPUBase::setContrastWeightCPU(weight, lap, 255.0f);
  // The magnitude is taken after summing the planes: |30 - 105 - 105| = 180, hence 60 / 255.
  // Summing magnitudes would give 80 / 255.
  EXPECT_FLOAT_EQ(180.0f / 3 / 255, weight[0][0][0]);

  // Saturation: equal planes 0; planes (0, 255) 0.5.
  gimage::Image<unsigned char> pair(2, 1, 2);
  pair[0][0][0] = 77;
  pair[1][0][0] = 77;
  pair[0][0][1] = 0;
  pair[1][0][1] = 255;
  weight = constantImage<float>(2, 1, 1, 1.0);
  // For (0, 255) the mean is 127.5 and both planes are 127.5 away from it; the factor 1 / 255
  // scales that to 0.5.
  qzimage::HighDynamicRangeFusionCPUBase::mulSaturationWeightCPU(weight, pair, 1.0f / 255);
  EXPECT_EQ(0.0f, weight[0][0][0]);
  EXPECT_FLOAT_EQ(0.5f, weight[0][0][1]);
}

TEST(HdrPrimitives, NormalisationAndBlending)
{
  WeightState s;
  s.setWeights({2.0f, 6.0f});
  s.normalizeWeightsCPU(1.0f);
  EXPECT_FLOAT_EQ(0.25f, s.weight(0));
  EXPECT_FLOAT_EQ(0.75f, s.weight(1));

  // A sum of zero must not be divided by, or the weights would turn into NaN.
  s.setWeights({0.0f, 0.0f, 0.0f});
  s.normalizeWeightsCPU(1.0f);
  for (size_t k = 0; k < 3; k++)
  {
    EXPECT_EQ(0.0f, s.weight(k));
  }

  // Only the first count records take part.
  s.setWeights({1.0f, 3.0f, 5.0f});
  // Has to follow setWeights(), which sets the count to 3. With the third record included the
  // first weight would be 1 / 9 instead of 1 / 4.
  s.setCount(2);
  s.normalizeWeightsCPU(1.0f);
  EXPECT_FLOAT_EQ(0.25f, s.weight(0));
  EXPECT_FLOAT_EQ(0.75f, s.weight(1));
  EXPECT_EQ(5.0f, s.weight(2));

  gimage::Image<float> image = makeImage<float>(2, 1, 2, [](long x, long, int p) { return 1 + x + 10 * p; });
  gimage::Image<float> weight = makeImage<float>(2, 1, 1, [](long x, long, int) { return 0.5 + x; });
  // The single weight plane applies to both image planes: (1, 2) and (11, 12) times (0.5, 1.5).
  qzimage::HighDynamicRangeFusionCPUBase::mulWeightCPU(image, weight);
  EXPECT_EQ(0.5f, image[0][0][0]);
  EXPECT_EQ(3.0f, image[0][0][1]);
  EXPECT_EQ(5.5f, image[1][0][0]);
  EXPECT_EQ(18.0f, image[1][0][1]);

  gimage::Image<float> sum = constantImage<float>(2, 1, 2, 1.0);
  // The image is already weighted from the call before, so the last pixel becomes 1 + 18 * 1.5 =
  // 28.
  qzimage::HighDynamicRangeFusionCPUBase::addMulWeightCPU(sum, image, weight);
  EXPECT_EQ(1.25f, sum[0][0][0]);
  EXPECT_EQ(28.0f, sum[1][0][1]);
}

TEST(HdrPrimitives, FloatTo8Conversion)
{
  // 20 values: the first 16 are a block (ties to even), the last 4 the tail
  // (v + 0.5 truncated).
  std::vector<float> v(20, 7.0f);
  // The same critical values go into block and tail. 2.5 becomes 2 in the block but 3 in the tail,
  // which makes the border between the two visible.
  v[0] = -3.0f;
  v[1] = 300.0f;
  v[2] = 254.6f;
  v[3] = 2.5f;
  v[4] = 3.5f;
  v[5] = std::numeric_limits<float>::quiet_NaN();
  v[16] = 2.5f;
  v[17] = -3.0f;
  v[18] = 300.0f;
  v[19] = 254.6f;
  // Both planes carry the same row and expect the same result, so the split into block and tail
  // has to start afresh in each plane.
  gimage::Image<float> in(20, 1, 2);
  for (int p = 0; p < 2; p++)
  {
    for (int x = 0; x < 20; x++)
    {
      in[p][0][x] = v[x];
    }
  }

  gimage::Image<unsigned char> out;
  qzimage::imageFloatTo8CPU(out, in);
  ASSERT_EQ(20, out.getWidth());
  ASSERT_EQ(2, out.getDepth());
  const int expected[20] = {0, 255, 255, 2, 4, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 3, 0, 255, 255};
  for (int p = 0; p < 2; p++)
  {
    for (int x = 0; x < 20; x++)
    {
      EXPECT_EQ(expected[x], out[p][0][x]) << p << " " << x;
    }
  }

  // A plane of 16 values or fewer is all tail.
  gimage::Image<float> small = constantImage<float>(4, 4, 1, 2.5);
  qzimage::imageFloatTo8CPU(out, small);
  EXPECT_EQ(3, out[0][0][0]);
  EXPECT_EQ(3, out[0][3][3]);
}

TEST(HdrPrimitives, PyramidLevels)
{
  // The level counts follow the shorter side as the whole part of its base 2 logarithm: 960 gives
  // 9, 7 gives 2 and 1 gives no level at all. The size of the last level comes from halving with
  // rounding up, as in 7 x 300 to 4 x 150.
  const struct
  {
    long w, h;
    size_t levels;
    long cw, ch;
  } cases[] = {{1280, 960, 9, 5, 4}, {1024, 1024, 10, 2, 2}, {2, 2, 1, 2, 2}, {3, 3, 1, 3, 3},
               {7, 300, 2, 4, 150}, {1, 5, 0, 0, 0},  {5, 1, 0, 0, 0}};

  for (const auto& c : cases)
  {
    // Starts with three levels, so the call has to grow the vector in some cases and shrink it,
    // even to nothing, in others.
    std::vector<gimage::Image<float>> pyramid(3);
    qzimage::buildLaplacianPyramidCPU(pyramid, constantImage<unsigned char>(c.w, c.h, 1, 9));
    ASSERT_EQ(c.levels, pyramid.size()) << c.w << "x" << c.h;
    // back() must not be called on an empty vector.
    if (c.levels > 0)
    {
      EXPECT_EQ(c.cw, pyramid.back().getWidth());
      EXPECT_EQ(c.ch, pyramid.back().getHeight());
    }
  }
}

TEST(HdrPrimitives, LaplacianPyramidCollapsesToTheImage)
{
  for (int planes : {1, 3})
  {
    const gimage::Image<unsigned char> image = hdrtest::exposure(75, 41, planes, 0.4);
    std::vector<gimage::Image<float>> pyramid;
    qzimage::buildLaplacianPyramidCPU(pyramid, image);
    ASSERT_EQ(5u, pyramid.size());

    gimage::Image<unsigned char> out;
    qzimage::collapseLaplacianPyramidCPU(out, pyramid);
    // The round trip must be exact: expansion errors cancel, since the same expansion is
    // subtracted and added, and the rest disappears in rounding to 8 bit.
    EXPECT_TRUE(hdrtest::sameImage(image, out)) << planes;
  }

  // Gaussian pyramid built in place from its own level 0.
  std::vector<gimage::Image<float>> g(1);
  g[0] = randomFloatImage(20, 12, 1);
  const gimage::Image<float> level0 = g[0];
  // The source is an element of the vector being filled, and growing that vector to three levels
  // can move its elements. The copy level0 shows whether the source survived.
  qzimage::buildGaussianPyramidCPU(g, g[0]);
  ASSERT_EQ(3u, g.size());
  EXPECT_TRUE(hdrtest::sameImage(level0, g[0]));
  gimage::Image<float> reduced;
  qzimage::convolveGaussReduceCPU(reduced, level0);
  EXPECT_TRUE(hdrtest::sameImage(reduced, g[1]));

  // An empty pyramid leaves the output alone.
  std::vector<gimage::Image<float>> none;
  gimage::Image<unsigned char> out = constantImage<unsigned char>(2, 2, 1, 5);
  qzimage::collapseLaplacianPyramidCPU(out, none);
  EXPECT_EQ(5, out[0][1][1]);
}
