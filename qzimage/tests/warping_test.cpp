/*
 * Tests image warping in two forms: the generic warp(), which asks a mapping for each source
 * position, and BufferedImageWarping, which stores the positions once as a table of integer
 * corners and weights. A FunctionWarping built from a lambda supplies the positions, the table is
 * made from it, and warp() then resamples a source image. The tests look at the table entries
 * first, then at warped pixels, errors, and the agreement between thread counts, host code and
 * GPU. Whether a table uses the GPU is settled when it is constructed, so the environment variable
 * has to be set before that.
 */
#include "functionwarping.h"

#include <support/thrown_message.h>

#include <qzimage/warping/bufferedimagewarping.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/warping/warpingpixel.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace
{

using qztest::FunctionWarping;

// Every target pixel maps to the same position.
FunctionWarping constantWarping(long sw, long sh, float x, float y)
{
  return FunctionWarping(sw, sh, 3, 2, [x, y](float& u, float& v, long, long) {
    u = x;
    v = y;
  });
}

// Scaled and shifted positions that also leave the source on every side.
FunctionWarping wildWarping(long sw, long sh, long tw, long th)
{
  // Both coordinates depend on column i and row k, so swapping the two changes the result.
  return FunctionWarping(sw, sh, tw, th, [](float& u, float& v, long i, long k) {
    u = 1.37f * i - 4.3f + 0.11f * k;
    v = 0.83f * k - 2.6f + 0.07f * i;
  });
}

template <class T>
gimage::Image<T> randomImage(long w, long h, int depth, unsigned int seed, double range)
{
  // The upper end of the range is exclusive, and integer types cut off the fraction: a range of
  // 256 gives bytes from 0 to 255.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(0, range);
  gimage::Image<T> image(w, h, depth);
  for (long i = 0; i < w * h * depth; i++)
  {
    (&image[0][0][0])[i] = static_cast<T>(value(random));
  }
  return image;
}

template <class T>
bool sameImage(const gimage::Image<T>& a, const gimage::Image<T>& b)
{
  // Sizes are compared first, since std::equal reads as many pixels from b as a has.
  if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getDepth() != b.getDepth())
  {
    return false;
  }
  const long n = a.getWidth() * a.getHeight() * a.getDepth();
  return n == 0 || std::equal(&a[0][0][0], &a[0][0][0] + n, &b[0][0][0]);
}

std::vector<int> weightsOf(const qzimage::BufferedImageWarping& table, long i, long k)
{
  // The order is upper left, upper right, lower left, lower right. Widening to int makes a failed
  // comparison print numbers instead of characters.
  const unsigned char* w = table.getWeights(i, k);
  return {w[0], w[1], w[2], w[3]};
}

class ThreadCount : public ::testing::Test
{
  protected:

    // Runs even if an ASSERT ends the test early, so a changed thread limit does not leak into
    // later tests.
    void TearDown() override { gutil::Thread::setMaxThreads(0); }
};

}

TEST(BufferedImageWarping, WeightsOfFractions)
{
  struct Case
  {
    float fx;
    float fy;
    std::vector<int> weights;
  };
  // Weights are in units of 1/128. For (0.3, 0.3) the products are 62.72, 26.88, 26.88 and 11.52,
  // rounded 63, 27, 27 and 12. The last was rounded up the most, by 0.48, so it drops to 11 and
  // the sum is 128 again.
  const Case cases[] = {
    {0.5f, 0.5f, {32, 32, 32, 32}},
    {1.0f / 3, 0.0f, {85, 43, 0, 0}},
    {0.3f, 0.3f, {63, 27, 27, 11}},  // rounded sum 129: the smallest residual gives way
    {0.0f, 0.0f, {128, 0, 0, 0}},
  };

  for (const Case& c : cases)
  {
    // Through a table of a 10 x 10 source at x' = 2 + fx, y' = 4 + fy.
    const FunctionWarping mapping = constantWarping(10, 10, 2.5f + c.fx, 4.5f + c.fy);
    // Pixel centres lie at half positions, so the table subtracts 0.5: a position of 2.8 becomes
    // column 2 with the fraction 0.3.
    const qzimage::BufferedImageWarping table(mapping);
    EXPECT_EQ(c.weights, weightsOf(table, 1, 1)) << c.fx << " " << c.fy;
    EXPECT_EQ(2, table.getXY(1, 1)[0]);
    EXPECT_EQ(4, table.getXY(1, 1)[1]);
  }
}

TEST(BufferedImageWarping, WeightsAlwaysSumTo128)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
  for (int n = 0; n < 20000; n++)
  {
    unsigned char w[4];
    qzimage::getWarpWeights(w, fraction(random), fraction(random));
    // Warping divides by shifting right by 7, which keeps brightness only if the four weights make
    // exactly 128.
    ASSERT_EQ(128, w[0] + w[1] + w[2] + w[3]);
  }
}

TEST(BufferedImageWarping, PositionsOutsideAreClamped)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The expected corner is at most the last column or row but one, so that its right and lower
  // neighbours exist. For x = 7.9 the shifted position 7.4 is clamped to 7, stored as column 6
  // with the full weight on the right neighbour. Large values must be clamped before they are cut
  // to an integer, and NaN goes to 0.
  struct Case
  {
    float x;
    float y;
    int x0;
    int y0;
    std::vector<int> weights;
  };
  // Source 8 x 6: clamping to the first or last column or row.
  const Case cases[] = {
    {-3.0f, 2.5f, 0, 2, {128, 0, 0, 0}},
    {0.2f, -1e9f, 0, 0, {128, 0, 0, 0}},
    {7.9f, 2.5f, 6, 2, {0, 128, 0, 0}},
    {3.5f, 6.0f, 3, 4, {0, 0, 128, 0}},
    {1e9f, 1e9f, 6, 4, {0, 0, 0, 128}},
    {70000.0f, 2.5f, 6, 2, {0, 128, 0, 0}},
    {nan, nan, 0, 0, {128, 0, 0, 0}},
    {inf, -inf, 6, 0, {0, 128, 0, 0}},
  };

  for (const Case& c : cases)
  {
    const FunctionWarping mapping = constantWarping(8, 6, c.x, c.y);
    const qzimage::BufferedImageWarping table(mapping);
    EXPECT_EQ(c.x0, table.getXY(0, 0)[0]) << c.x << " " << c.y;
    EXPECT_EQ(c.y0, table.getXY(0, 0)[1]) << c.x << " " << c.y;
    EXPECT_EQ(c.weights, weightsOf(table, 0, 0)) << c.x << " " << c.y;
  }
}

TEST(BufferedImageWarping, ConstantSourceStaysConstant)
{
  const FunctionWarping mapping = wildWarping(37, 23, 41, 29);
  const qzimage::BufferedImageWarping table(mapping);

  for (int value : {0, 1, 77, 255})
  {
    gimage::Image<unsigned char> source(37, 23, 1);
    std::fill(&source[0][0][0], &source[0][0][0] + 37 * 23, static_cast<unsigned char>(value));
    gimage::Image<unsigned char> target;
    // As the weights sum to 128, a constant v gives (128 * v + 64) >> 7 = v, also where the
    // mapping leaves the source and is clamped.
    table.warp(target, source);
    for (long i = 0; i < 41 * 29; i++)
    {
      ASSERT_EQ(value, (&target[0][0][0])[i]);
    }
  }

  // At 65535 the weighted sum is about 8.4 million, far beyond 16 bits, so it needs a wider type.
  for (int value : {1, 1000, 65535})
  {
    gimage::Image<unsigned short> source(37, 23, 1);
    std::fill(&source[0][0][0], &source[0][0][0] + 37 * 23, static_cast<unsigned short>(value));
    gimage::Image<unsigned short> target;
    table.warp(target, source);
    for (long i = 0; i < 41 * 29; i++)
    {
      ASSERT_EQ(value, (&target[0][0][0])[i]);
    }
  }
}

TEST(BufferedImageWarping, InterpolatesWithRounding)
{
  // Half way between 10 and 13 in x, a quarter between rows in y.
  const FunctionWarping mapping = constantWarping(4, 4, 1.0f, 0.75f);
  // Less the half pixel the position is (0.5, 0.25), which makes the upper weights 128 * 0.5 *
  // 0.75 = 48 and the lower ones 16.
  const qzimage::BufferedImageWarping table(mapping);

  gimage::Image<unsigned char> source(4, 4, 2);
  for (int d = 0; d < 2; d++)
  {
    for (long y = 0; y < 4; y++)
    {
      for (long x = 0; x < 4; x++)
      {
        // The largest value is 10 + 9 + 120 + 100 = 239, so nothing wraps in a byte.
        source[d][y][x] = static_cast<unsigned char>(10 + 3 * x + 40 * y + 100 * d);
      }
    }
  }
  gimage::Image<unsigned char> target;
  table.warp(target, source);
  ASSERT_EQ(2, target.getDepth());
  // Weights 48, 48, 16, 16.
  EXPECT_EQ((48 * 10 + 48 * 13 + 16 * 50 + 16 * 53 + 64) >> 7, target[0][1][2]);
  // The same fractions apply to each plane. Plane 0 gives 21.5, which the added 64 rounds up to
  // 22; plane 1 is 100 higher and gives 122.
  EXPECT_EQ((48 * 110 + 48 * 113 + 16 * 150 + 16 * 153 + 64) >> 7, target[1][1][2]);

  gimage::Image<float> fsource(4, 4, 1);
  for (long i = 0; i < 16; i++)
  {
    (&fsource[0][0][0])[i] = 0.5f * i;
  }
  gimage::Image<float> ftarget;
  table.warp(ftarget, fsource);
  // Float images are divided by 128 without rounding: 96 / 128 = 0.75.
  EXPECT_FLOAT_EQ((48 * 0.0f + 48 * 0.5f + 16 * 2.0f + 16 * 2.5f) / 128, ftarget[0][0][0]);
}

TEST(BufferedImageWarping, SourcePixelIsTablePosition)
{
  const FunctionWarping mapping = constantWarping(20, 10, 10.75f, 3.25f);
  const qzimage::BufferedImageWarping table(mapping);
  float x = 0;
  float y = 0;
  // The position comes back with the half pixel already subtracted. Both fractions are quarters,
  // so the weights 24, 8, 72 and 24 are whole numbers and lose nothing by rounding.
  table.getSourcePixel(x, y, 2, 1);
  EXPECT_FLOAT_EQ(10.25f, x);
  EXPECT_FLOAT_EQ(2.75f, y);
  EXPECT_EQ(20, table.getSourceWidth());
  EXPECT_EQ(10, table.getSourceHeight());
  EXPECT_EQ(3, table.getTargetWidth());
  EXPECT_EQ(2, table.getTargetHeight());
}

TEST(BufferedImageWarping, RejectsUnsupportedSources)
{
  // Interpolation needs two columns and two rows, and a side may have at most 65535 pixels. Both
  // limits are tried in each direction.
  const long sizes[][2] = {{1, 5}, {5, 1}, {0, 0}, {65536, 4}, {4, 65536}};
  for (const auto& s : sizes)
  {
    const FunctionWarping mapping = constantWarping(s[0], s[1], 0, 0);
    EXPECT_THROW(qzimage::BufferedImageWarping table(mapping), gutil::InvalidArgumentException) << s[0] << " " << s[1];
  }
  const FunctionWarping largest = FunctionWarping(65535, 2, 1, 1, [](float& x, float& y, long, long) {
    x = 1e9f;
    y = 0;
  });
  const qzimage::BufferedImageWarping table(largest);
  // The last column is 65534, and the corner lies one before it, so that the neighbour is still
  // inside.
  EXPECT_EQ(65533, table.getXY(0, 0)[0]);
  const FunctionWarping tallest = FunctionWarping(2, 65535, 1, 1, [](float& x, float& y, long, long) {
    x = 0;
    y = 1e9f;
  });
  const qzimage::BufferedImageWarping tall(tallest);
  EXPECT_EQ(65533, tall.getXY(0, 0)[1]);
}

TEST(BufferedImageWarping, SizeMessages)
{
  const FunctionWarping mapping = wildWarping(5, 6, 4, 4);
  const qzimage::BufferedImageWarping table(mapping);
  gimage::Image<unsigned char> source(3, 4, 1);
  gimage::Image<unsigned char> target(2, 2, 1);
  target[0][0][0] = 9;

  // The table may run on either device, and the message names the function that rejected the
  // source.
  const std::string prefix = table.usesGPU() ? "warpGPU()" : "BufferedImageWarping::warp()";
  EXPECT_EQ("Invalid argument: " + prefix + ": Image size (3x4) is not as expected (5x6)",
            qztest::thrownMessage([&] { table.warp(target, source); }));
  EXPECT_EQ("Invalid argument: ImageWarping::warp(): Image size (3x4) is not as expected (5x6)",
            qztest::thrownMessage([&] { mapping.warp(target, source); }));
  // The source size is checked before the target is resized, so a failed call leaves the target as
  // it was.
  EXPECT_EQ(2, target.getWidth());
  EXPECT_EQ(9, target[0][0][0]);

  // The generic form has the same lower limit of two columns.
  const FunctionWarping tiny = constantWarping(1, 3, 0, 0);
  gimage::Image<float> column(1, 3, 1);
  gimage::Image<float> out;
  EXPECT_THROW(tiny.warp(out, column), gutil::InvalidArgumentException);
}

TEST(BufferedImageWarping, WrapperTargetOfOtherSize)
{
  const FunctionWarping mapping = wildWarping(5, 6, 4, 4);
  const qzimage::BufferedImageWarping table(mapping);
  unsigned char memory[6];
  gimage::Image<unsigned char> target;
  // The table produces 4 x 4 pixels, but the wrapper is fixed at 3 x 2 and cannot grow. The source
  // pixels are left unset, as the exception comes first.
  target.wrap(memory, 3, 2, 1);
  const gimage::Image<unsigned char> source(5, 6, 1);
  EXPECT_EQ("Cannot change size, because image is used as a wrapper",
            qztest::thrownMessage([&] { table.warp(target, source); }));
}

TEST(BufferedImageWarping, ForceCpuOnlyForOne)
{
  struct Case
  {
    const char* value;
    bool forced;
  };
  // Just the exact string "1" counts; a null pointer stands for an unset variable.
  const Case cases[] = {{nullptr, false}, {"1", true}, {"true", false}, {"01", false},
                        {"", false},      {"0", false}, {"1 ", false}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.forced, qzimage::isWarpingForcedToCPU(c.value)) << (c.value ? c.value : "(unset)");
  }
}

// The variable is read when a table is made: "1" keeps it on the CPU, other
// values leave it on the GPU.
TEST(BufferedImageWarping, ForcedCpuOnAMachineWithGpu)
{
  if (!qzimage::checkGPU())
  {
    GTEST_SKIP() << "no GPU";
  }
  setenv("QZ_WARPING_FORCE_CPU", "1", 1);
  const FunctionWarping mapping = wildWarping(5, 6, 4, 4);
  const qzimage::BufferedImageWarping cpu(mapping);
  EXPECT_FALSE(cpu.usesGPU());
  setenv("QZ_WARPING_FORCE_CPU", "true", 1);
  // A second table is needed, as the first keeps the choice made at its construction.
  const qzimage::BufferedImageWarping other(mapping);
  EXPECT_TRUE(other.usesGPU());
  // Later tests in this process would otherwise inherit the value. The checks above are EXPECT,
  // which do not leave the test before this line.
  unsetenv("QZ_WARPING_FORCE_CPU");
}

TEST(ImageWarping, GenericWarpClampsAndTruncates)
{
  // Right of the last column of a 1280-pixel row: clamped to 1278.999, so
  // the last two values 100 and 200 give 199.
  const FunctionWarping mapping(1280, 2, 1, 1, [](float& x, float& y, long, long) {
    x = 2000.0f;
    y = 0.5f;
  });
  gimage::Image<unsigned char> source(1280, 2, 1);
  // The remaining pixels are 0, so reading a wrong column or row would pull the result far below
  // 199.
  std::fill(&source[0][0][0], &source[0][0][0] + 2560, 0);
  source[0][0][1278] = 100;
  source[0][0][1279] = 200;
  gimage::Image<unsigned char> target;
  // The exact value is 100 * 0.001 + 200 * 0.999 = 199.9. The generic form cuts off the fraction,
  // whereas the table form rounds.
  mapping.warp(target, source);
  EXPECT_EQ(199, target[0][0][0]);

  // A constant source loses a level only by truncation of the float sum.
  const FunctionWarping wild = wildWarping(20, 15, 17, 13);
  gimage::Image<unsigned short> flat(20, 15, 1);
  std::fill(&flat[0][0][0], &flat[0][0][0] + 300, 1000);
  gimage::Image<unsigned short> out;
  wild.warp(out, flat);
  for (long i = 0; i < 17 * 13; i++)
  {
    // One level below is accepted because the float weights may add up to slightly less than 1
    // before the cut.
    ASSERT_GE((&out[0][0][0])[i], 999);
    ASSERT_LE((&out[0][0][0])[i], 1000);
  }

  // NaN positions sample the first pixel.
  const FunctionWarping nan(3, 3, 1, 1, [](float& x, float& y, long, long) {
    x = std::numeric_limits<float>::quiet_NaN();
    y = std::numeric_limits<float>::quiet_NaN();
  });
  gimage::Image<float> small(3, 3, 1);
  for (long i = 0; i < 9; i++)
  {
    (&small[0][0][0])[i] = 5.0f + i;
  }
  gimage::Image<float> one;
  nan.warp(one, small);
  EXPECT_FLOAT_EQ(5.0f, one[0][0][0]);
}

TEST_F(ThreadCount, ResultsDoNotDependOnThreads)
{
  const FunctionWarping mapping = wildWarping(64, 48, 70, 50);
  const gimage::Image<unsigned char> source = randomImage<unsigned char>(64, 48, 3, 3, 256);
  const gimage::Image<float> fsource = randomImage<float>(64, 48, 1, 4, 1000);

  gimage::Image<unsigned char> generic[2];
  gimage::Image<unsigned char> buffered[2];
  gimage::Image<float> floats[2];
  const int threads[2] = {1, 8};
  for (int n = 0; n < 2; n++)
  {
    gutil::Thread::setMaxThreads(threads[n]);
    // Built inside the loop, so that making the table is covered by the thread limit as well as
    // the warping.
    const qzimage::BufferedImageWarping table(mapping);
    mapping.warp(generic[n], source);
    table.warp(buffered[n], source);
    table.warp(floats[n], fsource);
  }
  EXPECT_TRUE(sameImage(generic[0], generic[1]));
  EXPECT_TRUE(sameImage(buffered[0], buffered[1]));
  EXPECT_TRUE(sameImage(floats[0], floats[1]));
}

TEST(BufferedImageWarping, HostReferenceOfKernel)
{
  setenv("QZ_WARPING_FORCE_CPU", "1", 1);
  const FunctionWarping mapping = wildWarping(33, 21, 30, 25);
  const qzimage::BufferedImageWarping table(mapping);
  // Can be removed at once, since the table has already been made for the CPU.
  unsetenv("QZ_WARPING_FORCE_CPU");
  const int tw = 30;
  const int th = 25;

  const gimage::Image<unsigned char> s8 = randomImage<unsigned char>(33, 21, 1, 5, 256);
  const gimage::Image<unsigned short> s16 = randomImage<unsigned short>(33, 21, 1, 6, 65536);
  const gimage::Image<float> sf = randomImage<float>(33, 21, 1, 7, 4000);

  gimage::Image<unsigned char> c8;
  gimage::Image<unsigned short> c16;
  gimage::Image<float> cf;
  table.warp(c8, s8);
  table.warp(c16, s16);
  table.warp(cf, sf);

  // The host function gets bare pointers and cannot resize anything, so its targets are allocated
  // at full size beforehand.
  gimage::Image<unsigned char> h8(tw, th, 1);
  gimage::Image<unsigned short> h16(tw, th, 1);
  gimage::Image<float> hf(tw, th, 1);
  // The pointers for pixel (0, 0) serve as the start of the whole table, which relies on the
  // entries lying row after row without gaps.
  qzimage::warpImageHost(&h8[0][0][0], table.getXY(0, 0), table.getWeights(0, 0), tw, th, &s8[0][0][0], 33, 21);
  qzimage::warpImageHost(&h16[0][0][0], table.getXY(0, 0), table.getWeights(0, 0), tw, th, &s16[0][0][0], 33, 21);
  qzimage::warpImageHost(&hf[0][0][0], table.getXY(0, 0), table.getWeights(0, 0), tw, th, &sf[0][0][0], 33, 21);

  EXPECT_TRUE(sameImage(c8, h8));
  EXPECT_TRUE(sameImage(c16, h16));
  for (long i = 0; i < tw * th; i++)
  {
    // Integer results must agree exactly, but float sums may be rounded differently, so a small
    // difference is allowed here.
    ASSERT_NEAR((&cf[0][0][0])[i], (&hf[0][0][0])[i], 1e-3f);
  }

  if (qzimage::checkGPU())
  {
    // A new table, made after the variable was removed, can use the GPU. Its results are compared
    // with the host function exactly, float included.
    const qzimage::BufferedImageWarping gpu(mapping);
    ASSERT_TRUE(gpu.usesGPU());
    gimage::Image<unsigned char> g8;
    gimage::Image<unsigned short> g16;
    gimage::Image<float> gf;
    gpu.warp(g8, s8);
    gpu.warp(g16, s16);
    gpu.warp(gf, sf);
    EXPECT_TRUE(sameImage(g8, h8));
    EXPECT_TRUE(sameImage(g16, h16));
    EXPECT_TRUE(sameImage(gf, hf));
  }
}
